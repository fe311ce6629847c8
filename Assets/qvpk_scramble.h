#pragma once

#include <cstdint>
#include <vector>

namespace Assets {

// Bytes [offset, offset + size) of a pack file holding one entry's data.
struct PackByteRange {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// The value a pack's entry data was XOR-scrambled with, recovered from the data itself: the pack
// holds RECORD text, so the value under which the data spells the word RECORD (any case) most often
// wins; a tie goes to the value that makes more bytes printable text, then to the lower value. With no
// RECORD under any value, the base game's fixed value. Overlapping entries count their shared bytes
// once, so the work stays linear in the file's size. Every range must lie inside `file`.
uint8_t recoverScrambleByte(const std::vector<uint8_t>& file, std::vector<PackByteRange> ranges);

} // namespace Assets
