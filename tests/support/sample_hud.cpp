/*
 * Builds the HUD's flat-colour test pictures and a one-colour Bink intro movie for the sample
 * level. plain makes each 2 x 2 opaque picture, and sampleHudArt lists the HUD icons before
 * handing the list to addSampleHudFrameArt. writeSampleIntro writes sampleIntroMovie's bytes as
 * the level's .bik file.
 */
#include "tests/support/sample_hud.h"

#include "tests/support/bink_video_writer.h"
#include "tests/support/bink_writer.h"

#include <array>
#include <fstream>

namespace TestSupport {

RwWriter::NativeTexture plain(const char* name, std::array<uint8_t, 3> rgb) {
    RwWriter::NativeTexture t;
    t.name = name;
    t.width = t.height = 2;
    RwWriter::Bytes pixels;
    // Four pixels fill the 2 x 2 picture, with the channels reversed: {200, 90, 90} is written as
    // 90, 90, 200, 255.
    for (int i = 0; i < 4; ++i) // stored as B, G, R, A
        pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0], 255});
    t.levels = {pixels};
    return t;
}

std::vector<RwWriter::NativeTexture> sampleHudArt() {
    std::vector<RwWriter::NativeTexture> art{
        plain("mansneak", {90, 90, 200}),   plain("manrun", {200, 90, 90}),  plain("radar", {20, 60, 20}),
        plain("mappos", {240, 240, 240}),   plain("mapdir", {200, 0, 0}),    plain("maptri", {200, 200, 0}),
        plain("invstrap", {255, 255, 255}), plain("swap", {255, 255, 255}),  plain("fists", {255, 255, 255}),
        plain("glock", {255, 255, 255}),    plain("knife", {255, 255, 255}), plain("brick", {255, 255, 255})};
    // Runs after the flat list is built, so its replacement of "radar" finds the flat one there to
    // remove.
    addSampleHudFrameArt(art);
    return art;
}

std::vector<uint8_t> sampleIntroMovie() {
    return singleColourMovie({105, 212, 234}, 90); // magenta
}

std::vector<uint8_t> singleColourMovie(std::array<int, 3> yCbCr, int frames) {
    constexpr int kWidth = 160, kHeight = 120;
    BinkMovie movie;
    movie.revision = 'i';
    movie.width = kWidth;
    movie.height = kHeight;
    movie.rateNumerator = 30;
    movie.tracks = {BinkTrack{22050, 0x1000, 0, 0}};
    // Plane sizes are counted in blocks, and the chroma planes pass the chroma flag.
    const int luma = binkBlocksWide(kWidth, false) * binkBlocksHigh(kHeight, false);
    const int chroma = binkBlocksWide(kWidth, true) * binkBlocksHigh(kHeight, true);
    const BinkVideoPicture picture{
        {binkFillPlane(luma, yCbCr[0]), binkFillPlane(chroma, yCbCr[1]), binkFillPlane(chroma, yCbCr[2])}};
    // One video packet and one audio packet are encoded once, and every frame gets a copy of each.
    const std::vector<uint8_t> video = writeBinkVideoPacket('i', kWidth, kHeight, picture);
    const std::vector<uint8_t> sound = writeBinkAudioPacket({{constantBinkAudioChannel(0.0, 1024, 23)}}, 960);
    for (int f = 0; f < frames; ++f) {
        BinkFrame frame;
        // Only the first frame is a key frame; the later frames repeat the same picture.
        frame.keyFrame = f == 0;
        frame.video = video;
        frame.audio = {sound};
        movie.frames.push_back(std::move(frame));
    }
    return writeBinkFile(movie);
}

void writeSampleIntro(const std::filesystem::path& levelDir, const std::string& levelName) {
    const std::vector<uint8_t> bytes = sampleIntroMovie();
    std::ofstream(levelDir / (levelName + ".bik"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace TestSupport
