#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game {

// The hunters' speech table, read from the hunter_speech.txt that start-up writes: per voice and
// speech slot the samples that can be played, the voices' bank prefixes and the specific speeches.
// Picks avoid repeating a sample.
class HunterSpeech {
public:
    static constexpr int kSlotsPerVoice = 59;

    struct Entry {
        std::vector<std::string> names;
        uint16_t usedMask = 0; // bit i: names[i] picked since the last reset
    };

    struct Recent {
        std::string name;
        float expiry = 0.0f; // seconds of the caller's clock
    };

    struct Pick {
        std::string name;
        bool found = false;
    };

    std::unordered_map<int, Entry> entries; // key: voice * 59 + slot
    std::unordered_map<std::string, int> lineNames;
    std::unordered_map<std::string, int> voices; // bank prefix -> voice
    std::unordered_map<int, int> specific;       // specific speech id -> 0..7
    std::array<Recent, 10> recent;
    int recentNext = 0;

    // Adds the file's lines to the tables; true when the tables hold an entry afterwards.
    bool load(const std::string& path);

    int voiceIndex(const std::string& prefix) const;
    // The speech slot of a speech context 0..66, or -1.
    static int contextSlot(int context);
    int specificSlot(int id) const;
    bool findLine(const std::string& name, int& voice, int& slot) const;
    // A sample of the voice's slot; not found when the slot is empty or the sample was played
    // within the last 60 s of `now`.
    Pick pickLine(int voice, int slot, float now, std::mt19937& generator);
};

} // namespace Game
