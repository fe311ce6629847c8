/*
 * Builds the music level by copying the first level's folder under a new name and writing three
 * music stream files into the audio folder. stereoTone makes one mono tone channel and passes it
 * twice, as a pair. writeSampleMusic builds the twelve channels of the level music in the same
 * way, pushing each tone twice.
 */
#include "tests/support/sample_music.h"

#include "tests/support/ima_adpcm_writer.h"
#include "tests/support/temp_dir.h"

#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace TestSupport {

namespace {

std::vector<uint8_t> stereoTone(double hertz, int32_t rate, uint32_t blockSize) {
    const std::vector<uint8_t> channel = toneChannel(hertz, rate, blockSize, 1);
    return writeStreamFile({channel, channel}, blockSize);
}

} // namespace

const char* sampleMusicLevelName() {
    return "estate_ext";
}

void writeSampleMusic(const fs::path& root, const char* firstLevel) {
    const fs::path level = root / "levels" / sampleMusicLevelName();
    fs::remove_all(level); // a root written again over an older one starts this copy afresh
    fs::copy(root / "levels" / firstLevel, level, fs::copy_options::recursive);
    // Only a video named after the first level is renamed, so that its name follows the new
    // level's; without one the copy is left as it is.
    const fs::path video = level / (std::string(firstLevel) + ".bik");
    if (fs::exists(video))
        fs::rename(video, level / (std::string(sampleMusicLevelName()) + ".bik"));

    std::vector<std::vector<uint8_t>> channels;
    // Four tones, then silence, then 660 Hz, each pushed twice, fill channels 0 to 11 in pairs:
    // for example 220 Hz on 0 and 1, and silence on 8 and 9.
    for (double hertz : {220.0, 277.0, 330.0, 440.0}) {
        channels.push_back(toneChannel(hertz, 22050, 512, 1));
        channels.push_back(channels.back());
    }
    channels.push_back(toneChannel(0.0, 22050, 512, 1));
    channels.push_back(channels.back());
    channels.push_back(toneChannel(660.0, 22050, 512, 1));
    channels.push_back(channels.back());
    const fs::path music = root / "audio/PC/MUSIC/ESTATE_E";
    writeBytes(music / "ESTATE_M.RIB", writeStreamFile(channels, 512));
    writeBytes(music / "ESTATE_D.RIB", stereoTone(550.0, 44100, 1024));
    writeBytes(music / "ESTATE_L.RIB", stereoTone(880.0, 22050, 512));
}

} // namespace TestSupport
