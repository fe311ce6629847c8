/*
 * Tests parsing of speech codes written as a voice prefix, an '@' and a context number, and the
 * loudness lookup that turns an AI sound's level into a hearing distance.
 */
#include "Game/Runtime/speech_code.h"

#include "Game/Tables/type_data.h"

#include <gtest/gtest.h>

namespace {

TEST(SpeechCode, VoiceAndContextReadLikeAtoiButClamped) {
    // The text splits at the first '@'. The number skips leading spaces, takes an optional sign
    // and stops at the first non-digit, so "a@1@2" gives 1. No digits give 0, and values past the
    // 32-bit range clamp to its ends. Text without '@' gives no code.
    struct Case {
        const char* text;
        bool found;
        const char* voice;
        int context;
    } cases[] = {
        {"SFX_H1V1_@41", true, "SFX_H1V1_", 41},
        {"v@ -7x", true, "v", -7},
        {"v@+12", true, "v", 12},
        {"v@", true, "v", 0},
        {"v@abc", true, "v", 0},
        {"@41", true, "", 41},
        {"a@1@2", true, "a", 1},
        {"v@99999999999999999999", true, "v", 2147483647},
        {"v@-99999999999999999999", true, "v", -2147483647 - 1},
        {"v@2147483648", true, "v", 2147483647},
        {"HUNTER_SAYS_HI", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        const std::optional<Game::SpeechCode> code = Game::parseSpeechCode(c.text);
        ASSERT_EQ(code.has_value(), c.found) << c.text;
        if (!code)
            continue;
        EXPECT_EQ(code->voice, c.voice) << c.text;
        EXPECT_EQ(code->context, c.context) << c.text;
    }
}

TEST(SpeechCode, LoudnessIsTheHearingDistanceOfTheNoisesLevel) {
    Game::TypeData types;
    types.volumeDistances = {4, 12, 25, 50, 150};
    types.aiSounds["BOTTLE_SMASH"] = {2, 4, true};
    types.aiSounds["ODD"] = {7, 2, true};
    types.aiSounds["QUIET"] = {-1, 2, true};
    // Each sound's first field indexes volumeDistances, so BOTTLE_SMASH's 2 picks 25. The 7 and
    // the −1 fall outside the five entries and give 0, as do unknown and null names. Names match
    // regardless of case.
    struct Case {
        const char* name;
        float loudness;
    } cases[] = {
        {nullptr, 0}, {"bottle_smash", 25}, {"BOTTLE_SMASH", 25}, {"ODD", 0}, {"QUIET", 0}, {"NO_SUCH", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::aiSoundLoudness(types, c.name), c.loudness) << (c.name ? c.name : "null");
}

} // namespace
