#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Assets {

// The container of a Bink cut-scene: header, the first audio track's parameters and an index that
// splits every frame's packet into its audio and video parts. The file's bytes are held with 32 zero
// bytes after them, which count as held bytes, and 8 more, so the decoders' bit readers may fetch
// whole words past the last packet wherever it ends.
class BinkFile {
public:
    struct FrameEntry {
        uint64_t videoOffset = 0; // into data
        uint64_t videoSize = 0;
        uint64_t audioOffset = 0; // the first track's packet; 0 without audio tracks
        uint64_t audioSize = 0;
        bool keyFrame = false;
    };

    static constexpr size_t kPadding = 32;
    static constexpr uint32_t kMaxFrames = 1000000;
    static constexpr int32_t kMaxAudioTracks = 256;
    static constexpr uint32_t kAlphaPlaneFlag = 0x00100000;

    // Copies the bytes and checks and reads the header and the frame index. False on any check that
    // fails; the fields read before it stay set, and the object must not be played then.
    bool parse(const uint8_t* bytes, size_t size);

    // False for an index out of range; the video size may be 0.
    bool videoPacket(int64_t frame, const uint8_t*& packet, uint32_t& size) const;
    // False for an index out of range, without audio tracks or when the packet is empty.
    bool audioPacket(int64_t frame, const uint8_t*& packet, uint32_t& size) const;

    std::vector<uint8_t> data;
    uint64_t fileSize = 0; // the header's size field + 8
    int32_t width = 0;
    int32_t height = 0;
    uint8_t revision = 0;
    uint32_t videoFlags = 0;
    uint32_t rateNumerator = 0;
    uint32_t rateDenominator = 1;
    uint32_t frameCount = 0;
    int32_t audioTracks = 0;
    uint32_t sampleRate = 0;
    uint16_t audioFlags = 0;
    std::vector<FrameEntry> frames;
};

} // namespace Assets
