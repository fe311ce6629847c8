#pragma once

#include <cstdint>
#include <string>

// The reward words that a story scene finished with the best grade shows under its bonus picture.
// Two consecutive scenes (2k and 2k + 1) share one reward: the even scene shows the first word, the
// odd one the second; scenes 13, 15 and 19 share theirs.
namespace Game {

// Placeholder words until the real ones are known: four times the letter 'A' + scene index, with
// scenes 15 and 19 taking scene 13's word.
inline constexpr const char* kRewardWords[20] = {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF", "GGGG",
                                                 "HHHH", "IIII", "JJJJ", "KKKK", "LLLL", "MMMM", "NNNN",
                                                 "OOOO", "NNNN", "QQQQ", "RRRR", "SSSS", "NNNN"};

// The reward line of a story scene: its word spelt letter by letter with ", " between the letters,
// " ..." after an even scene's word and "... " before an odd scene's; empty outside scenes 0 to 19.
inline std::string rewardLine(int32_t sceneIndex) {
    if (sceneIndex < 0 || sceneIndex >= 20)
        return {};
    std::string spelt;
    for (const char* c = kRewardWords[sceneIndex]; *c; ++c) {
        if (!spelt.empty())
            spelt += ", ";
        spelt += *c;
    }
    return sceneIndex % 2 == 0 ? spelt + " ..." : "... " + spelt;
}

} // namespace Game
