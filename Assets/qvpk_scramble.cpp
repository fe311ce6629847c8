#include "Assets/qvpk_scramble.h"

#include "Assets/base_game_constants.h"

#include <algorithm>
#include <array>

namespace Assets {

namespace {

constexpr char kWord[] = "record";
constexpr size_t kWordLength = 6;

// The ranges' union as sorted, disjoint ranges; entries that only touch stay apart, so a word never
// counts across two entries that merely lie next to each other.
std::vector<PackByteRange> disjoint(std::vector<PackByteRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const PackByteRange& a, const PackByteRange& b) { return a.offset < b.offset; });
    std::vector<PackByteRange> merged;
    for (const PackByteRange& range : ranges) {
        if (range.size == 0)
            continue;
        if (!merged.empty() && range.offset < merged.back().offset + merged.back().size) {
            PackByteRange& last = merged.back();
            last.size = std::max(last.offset + last.size, range.offset + range.size) - last.offset;
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

bool printable(uint8_t c) {
    return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

uint8_t recoverScrambleByte(const std::vector<uint8_t>& file, std::vector<PackByteRange> ranges) {
    std::array<uint64_t, 256> words{};     // RECORD occurrences under each value
    std::array<uint64_t, 256> histogram{}; // stored byte values
    for (const PackByteRange& range : disjoint(std::move(ranges))) {
        const uint8_t* data = file.data() + range.offset;
        for (uint64_t i = 0; i < range.size; ++i)
            ++histogram[data[i]];
        for (uint64_t i = 0; i + kWordLength <= range.size; ++i) {
            // The value that turns this byte into 'r'; the one that makes it 'R' differs only in bit
            // 0x20 and flips the case of the whole word, so both match or neither does.
            const uint8_t value = static_cast<uint8_t>(data[i] ^ 'r');
            size_t k = 1;
            while (k < kWordLength && ((data[i + k] ^ value) | 0x20) == kWord[k])
                ++k;
            if (k == kWordLength) {
                ++words[value];
                ++words[value ^ 0x20];
            }
        }
    }
    const uint64_t most = *std::max_element(words.begin(), words.end());
    if (most == 0)
        return BaseGame::kQvpkScrambleByte;

    int best = -1;
    uint64_t bestPrintable = 0;
    for (int value = 0; value < 256; ++value) {
        if (words[value] != most)
            continue;
        uint64_t text = 0;
        for (int stored = 0; stored < 256; ++stored)
            if (printable(static_cast<uint8_t>(stored ^ value)))
                text += histogram[stored];
        if (best < 0 || text > bestPrintable) {
            best = value;
            bestPrintable = text;
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace Assets
