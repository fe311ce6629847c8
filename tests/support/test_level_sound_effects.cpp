/*
 * Appends the sound and effect natives' data to files the level may already hold: three effects to
 * the effect file and one speech line to the hunter speech file, both inserted at the end so
 * earlier content stays.
 */
#include "tests/support/test_level_sound_effects.h"

#include "tests/support/fxp_writer.h"

#include <string>

namespace TestSupport {

namespace {

constexpr const char* kEffectFile = "levels/GLOBAL/SFX/qv_fx_pc.fxp";
// Specific speech n of a voice lives in slot 51 + n; the sample executable maps id 5 to n = 0.
constexpr int kSpecificSlot = 51;

// Builds an fx_spark emitter whose rate and life tracks each hold a single key, {0, 20} and {0,
// 0.5}.
FxpEmitter steadyEmitter(const char* name) {
    FxpEmitter emitter{name, "fx_spark", 2, {}, {}};
    emitter.tracks = {{"EMRATE", "RATE", false, {{0, 20}}}, {"EMLIFE", "LIFE", false, {{0, 0.5f}}}};
    return emitter;
}

} // namespace

void addSoundAndEffectNativeFiles(TestLevelFiles& files) {
    const std::string effects = writeEffectFile({{"FLM001", 1.0f, 2, 50.0f, {steadyEmitter("flame")}},
                                                 {"slowburn", 1.0f, 2, 50.0f, {steadyEmitter("embers")}},
                                                 {"Empty", 1.0f, 1, 50.0f, {}}});
    std::vector<uint8_t>& effectFile = files.rootFiles[kEffectFile];
    effectFile.insert(effectFile.end(), effects.begin(), effects.end());

    const std::string line = "line " + std::to_string(kSpeechVoice) + " " + std::to_string(kSpecificSlot) +
                             " " + kSpecificSpeechSample + "\n";
    std::vector<uint8_t>& speech = files.rootFiles[kHunterSpeech];
    speech.insert(speech.end(), line.begin(), line.end());
}

} // namespace TestSupport
