// Decodes one file and nothing else, so that a benchmark can time a whole process that decodes beside
// a whole process of the reference decoder on the same file:
//   decode_driver bink-video <file>                         every video frame of the movie
//   decode_driver bink-audio <file>                         every audio packet, float samples to /dev/null
//   decode_driver ima-adpcm <file> <channels> <block size> [<output>]
//                                                          the whole stream, 16-bit samples to /dev/null
//                                                          (or to <output>), one interleave unit at a time
// The audio modes write what they decode to /dev/null as the references are asked to. Exit status 0
// when the file decodes whole; otherwise the error is printed and the status is 1 (2 for bad usage or
// a file that cannot be read).
#include "Assets/bink_audio.h"
#include "Assets/bink_file.h"
#include "Assets/bink_video.h"
#include "Assets/ima_adpcm.h"
#include "Assets/read_file.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s bink-video <file>\n"
                 "       %s bink-audio <file>\n"
                 "       %s ima-adpcm <file> <channels> <block size> [<output>]\n",
                 program, program, program);
    return 2;
}

std::optional<uint32_t> positive(std::string_view text) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0)
        return std::nullopt;
    return value;
}

bool writeAll(std::FILE* out, const void* data, size_t bytes) {
    return std::fwrite(data, 1, bytes, out) == bytes;
}

int decodeBinkVideo(const Assets::BinkFile& bink) {
    Assets::BinkVideoDecoder decoder;
    if (!decoder.init(int32_t(bink.width), int32_t(bink.height), bink.revision, bink.videoFlags)) {
        std::fprintf(stderr, "no video track the decoder takes\n");
        return 1;
    }
    Assets::BinkVideoFrame frame;
    for (uint32_t i = 0; i < bink.frameCount; ++i) {
        const uint8_t* packet = nullptr;
        uint32_t size = 0;
        if (!bink.videoPacket(i, packet, size) || !decoder.decode(packet, size, frame)) {
            std::fprintf(stderr, "video frame %u does not decode\n", i);
            return 1;
        }
    }
    return 0;
}

int decodeBinkAudio(const Assets::BinkFile& bink, std::FILE* out) {
    Assets::BinkAudioDecoder decoder;
    if (!decoder.init(int32_t(bink.sampleRate), bink.audioFlags)) {
        std::fprintf(stderr, "no audio track the decoder takes\n");
        return 1;
    }
    std::vector<float> block;
    for (uint32_t i = 0; i < bink.frameCount; ++i) {
        const uint8_t* packet = nullptr;
        uint32_t size = 0;
        block.clear();
        if (!bink.audioPacket(i, packet, size))
            continue; // a frame without sound
        if (!decoder.decode(packet, size, block) ||
            !writeAll(out, block.data(), block.size() * sizeof(float))) {
            std::fprintf(stderr, "audio of frame %u does not decode\n", i);
            return 1;
        }
    }
    return 0;
}

// Reads, decodes and writes one interleave unit at a time, so that memory stays at one unit of the
// file and one of samples however long the stream is.
int decodeImaAdpcmStream(const std::string& path, uint32_t channels, uint32_t blockSize, std::FILE* out) {
    bool written = true;
    const Engine::Status read =
        Assets::streamImaAdpcmFile(path, channels, blockSize, [&](std::span<const int16_t> samples) {
            written = writeAll(out, samples.data(), samples.size_bytes());
            return written;
        });
    if (!read.ok()) {
        std::fprintf(stderr, "%s: cannot read (%s)\n", path.c_str(), read.message.c_str());
        return 2;
    }
    if (!written) {
        std::fprintf(stderr, "cannot write the samples\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage(argv[0]);
    const std::string_view mode = argv[1];
    const std::string path = argv[2];
    std::FILE* null = std::fopen("/dev/null", "wb");
    if (!null) {
        std::fprintf(stderr, "cannot open /dev/null\n");
        return 2;
    }
    int status = 2;
    if ((mode == "bink-video" || mode == "bink-audio") && argc == 3) {
        const Assets::FileBytesResult bytes = Assets::readFileBytes(path);
        Assets::BinkFile bink;
        if (!bytes) {
            std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        } else if (!bink.parse(bytes.value().data(), bytes.value().size())) {
            std::fprintf(stderr, "%s: not a movie\n", path.c_str());
            status = 1;
        } else {
            status = mode == "bink-video" ? decodeBinkVideo(bink) : decodeBinkAudio(bink, null);
        }
    } else if (mode == "ima-adpcm" && (argc == 5 || argc == 6)) {
        const std::optional<uint32_t> channels = positive(argv[3]), blockSize = positive(argv[4]);
        if (!channels || !blockSize) {
            status = usage(argv[0]);
        } else if (argc == 5) {
            status = decodeImaAdpcmStream(path, *channels, *blockSize, null);
        } else if (std::FILE* out = std::fopen(argv[5], "wb")) {
            status = decodeImaAdpcmStream(path, *channels, *blockSize, out);
            if (std::fclose(out) != 0 && status == 0) {
                std::fprintf(stderr, "%s: cannot write\n", argv[5]);
                status = 1;
            }
        } else {
            std::fprintf(stderr, "%s: cannot write\n", argv[5]);
        }
    } else {
        status = usage(argv[0]);
    }
    std::fclose(null);
    return status;
}
