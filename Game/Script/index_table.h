#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Game::Script {

// A hash table of entry numbers whose keys live in a list of the caller's (the constants or the
// native names of a program being compiled). Finding or adding an entry hashes the key once and
// allocates nothing but the table itself: 8 bytes a slot, at most half of them taken.
class IndexTable {
public:
    // The entry whose key has `hash` and for which `matches(entry)` holds; when there is none,
    // `added` is recorded as that key's entry. The second member tells whether it was added.
    template <class Matches>
    std::pair<uint32_t, bool> findOrAdd(uint64_t hash, uint32_t added, Matches&& matches) {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const auto tag = static_cast<uint32_t>(hash);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.entry == kEmpty) {
                slot = {added, tag};
                ++m_count;
                return {added, true};
            }
            if (slot.tag == tag && matches(slot.entry))
                return {slot.entry, false};
        }
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        uint32_t entry = kEmpty;
        uint32_t tag = 0; // the key's hash, low half
    };

    void grow() {
        std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.entry == kEmpty)
                continue;
            size_t i = slot.tag & mask;
            while (m_slots[i].entry != kEmpty)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// Mixes more bits into a hash (the finaliser of a well-known 64-bit generator).
constexpr uint64_t mixHash(uint64_t hash, uint64_t more) {
    uint64_t z = hash ^ (more + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// A hash of text, byte by byte (short names and literals are the usual keys).
inline uint64_t hashText(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return mixHash(hash, text.size());
}

} // namespace Game::Script
