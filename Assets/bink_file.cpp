/*
 * Reads a Bink container held in memory. parse copies the bytes with zero padding, checks each
 * header field against fixed limits and takes the first audio track's rate and flags. It then
 * walks the frame offset table, splitting each frame's bytes into the first track's audio packet
 * and the video packet that follows all tracks. videoPacket and audioPacket only hand out pointers
 * into data from that index, so they need a successful parse first.
 */
#include "Assets/bink_file.h"

#include "Assets/bink_limits.h"
#include "Assets/bit_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Assets {

namespace {

// Little-endian reads. Callers keep at + 3 below data's size, which the header size check and the
// held-length checks below ensure.
uint32_t u32At(const std::vector<uint8_t>& d, uint64_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

uint16_t u16At(const std::vector<uint8_t>& d, uint64_t at) {
    return uint16_t(d[at] | d[at + 1] << 8);
}

// Offsets into the header.
constexpr uint64_t kSizeField = 4;
constexpr uint64_t kFrameCountField = 8;
constexpr uint64_t kLargestFrameField = 12;
constexpr uint64_t kWidthField = 20;
constexpr uint64_t kHeightField = 24;
constexpr uint64_t kRateNumeratorField = 28;
constexpr uint64_t kRateDenominatorField = 32;
constexpr uint64_t kFlagsField = 36;
constexpr uint64_t kTrackCountField = 40;
constexpr uint64_t kTrackTable = 44;
constexpr uint64_t kTrackTableRevisionK = 48; // revision 'k' has one more word before the tracks
constexpr size_t kMinimumSize = 44;

} // namespace

bool BinkFile::parse(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kMinimumSize)
        return false;
    // The length checks count the file and its kPadding zeros, so a packet may end at the last of
    // them (a size field that claims more than the file holds); a bit reader fetches up to
    // kBitReaderPadding bytes past a packet's end, so as many more zeros follow.
    data.reserve(size + kPadding + kBitReaderPadding); // one copy: the padding does not move the bytes
    data.assign(bytes, bytes + size);
    data.insert(data.end(), kPadding + kBitReaderPadding, 0);
    const uint64_t held = uint64_t(size) + kPadding;

    if (std::memcmp(data.data(), "BIK", 3) != 0)
        return false;
    revision = data[3];
    // fileSize, together with the held length, caps where the last frame may end.
    fileSize = uint64_t(u32At(data, kSizeField)) + 8;
    frameCount = u32At(data, kFrameCountField);
    if (frameCount < 1 || frameCount > kMaxFrames)
        return false;
    if (u32At(data, kLargestFrameField) > fileSize)
        return false;
    width = static_cast<int32_t>(u32At(data, kWidthField));
    height = static_cast<int32_t>(u32At(data, kHeightField));
    if (width <= 0 || height <= 0 || width > kBinkMaxDimension || height > kBinkMaxDimension)
        return false;
    rateNumerator = u32At(data, kRateNumeratorField);
    rateDenominator = u32At(data, kRateDenominatorField);
    if (rateNumerator == 0 || rateDenominator == 0)
        return false;
    videoFlags = u32At(data, kFlagsField);
    audioTracks = static_cast<int32_t>(u32At(data, kTrackCountField));
    // A count of 2^31 or more turns negative in the cast and is refused here with the rest.
    if (audioTracks < 0 || audioTracks > kMaxAudioTracks)
        return false;

    const uint64_t tracks = static_cast<uint64_t>(audioTracks);
    // The track table holds 12 bytes per track: a 4-byte word each, then a 16-bit rate and 16-bit
    // flags each, then 4 more bytes each. Only the first track's rate and flags are read. Example:
    // two tracks in revision 'k' put the rate at 56, the flags at 58 and the offset table at 72.
    const uint64_t trackTable = revision == 'k' ? kTrackTableRevisionK : kTrackTable;
    if (held < trackTable + 12 * tracks)
        return false;
    if (tracks > 0) {
        sampleRate = u16At(data, trackTable + 4 * tracks);
        audioFlags = u16At(data, trackTable + 4 * tracks + 2);
    }
    const uint64_t offsetTable = trackTable + 12 * tracks;
    // One 32-bit offset per frame; the last frame's end is limit, not a further table word.
    if (held < offsetTable + 4 * uint64_t(frameCount))
        return false;

    frames.assign(frameCount, FrameEntry{});
    const uint64_t limit = std::min(fileSize, held);
    for (uint32_t i = 0; i < frameCount; ++i) {
        const uint32_t offset = u32At(data, offsetTable + 4 * uint64_t(i));
        // Bit 0 of an offset flags a key frame and is masked off for the byte position.
        const uint64_t start = offset & ~1u;
        const uint64_t end =
            i + 1 < frameCount ? u32At(data, offsetTable + 4 * uint64_t(i + 1)) & ~1u : limit;
        // Refuses frames that are empty, run backwards, or reach past the size field's length or
        // the held bytes.
        if (end > limit || start >= end)
            return false;
        FrameEntry& frame = frames[i];
        uint64_t position = start;
        // Each track's packet is a 32-bit length and that many bytes; only the first is recorded.
        // Example: start 100 with one track of length 20 gives audio at 104, size 20, and video
        // from 124 to end.
        for (uint64_t track = 0; track < tracks; ++track) {
            if (position + 4 > end)
                return false;
            const uint64_t count = u32At(data, position);
            if (track == 0) {
                frame.audioOffset = position + 4;
                frame.audioSize = count;
            }
            position += 4 + count;
        }
        if (position > end)
            return false;
        frame.videoOffset = position;
        frame.videoSize = end - position;
        frame.keyFrame = i == 0 || (offset & 1) != 0;
    }
    return true;
}

bool BinkFile::videoPacket(int64_t frame, const uint8_t*& packet, uint32_t& size) const {
    if (frame < 0 || frame >= static_cast<int64_t>(frames.size()))
        return false;
    const FrameEntry& entry = frames[static_cast<size_t>(frame)];
    if (entry.videoSize > std::numeric_limits<uint32_t>::max())
        return false;
    packet = data.data() + entry.videoOffset;
    size = static_cast<uint32_t>(entry.videoSize);
    return true;
}

bool BinkFile::audioPacket(int64_t frame, const uint8_t*& packet, uint32_t& size) const {
    if (frame < 0 || frame >= static_cast<int64_t>(frames.size()) || audioTracks <= 0)
        return false;
    const FrameEntry& entry = frames[static_cast<size_t>(frame)];
    packet = data.data() + entry.audioOffset;
    size = static_cast<uint32_t>(entry.audioSize);
    // packet and size are set even for an empty packet; the result alone reports it.
    return entry.audioSize != 0;
}

} // namespace Assets
