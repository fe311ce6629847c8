/*
 * Supplies the audio part of the test level: voice constants, a hunter-speech table, a world with
 * two extra floor patches, a material-class table naming their classes, and the footstep clips.
 * The speech table is made by writing a sample executable image, mapping its headers and running
 * the runtime's own table extraction over it.
 */
#include "Game/Tables/exe_image.h"
#include "Game/Tables/exe_tables.h"
#include "tests/support/mat_bin_writer.h"
#include "tests/support/pe_writer.h"
#include "tests/support/test_level.h"
#include "tests/support/test_level_sound_effects.h"

namespace TestSupport {

namespace {

// Each voice owns 59 consecutive hunterSlots entries, so voice v's slot s sits at v * 59 + s.
constexpr size_t kSlotsPerVoice = 59;

// The speech table as start-up writes it from the executable: voice 7's slots 0 to 3.
std::string speechTable() {
    ExeSample exe = sampleExe();
    // Every slot first gets the pair 14099, 14099. Then four slots of kSpeechVoice get the first
    // and last index of their new names; if sfxNames held n names, slot 0 becomes {n, n+1}.
    exe.hunterSlots.assign(exe.hunterSlots.size(), {14099, 14099});
    const std::vector<std::vector<std::string>> slots = {{"SFX_H1V2_ALERT_01", "SFX_H1V2_ALERT_02"},
                                                         {"SFX_H1V2_SEE_YOU_01"},
                                                         {"SFX_H1V2_CALL_FOR_BACKUP_01"},
                                                         {"SFX_H1V2_O_K_01"}};
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        const auto first = uint16_t(exe.sfxNames.size());
        exe.sfxNames.insert(exe.sfxNames.end(), slots[slot].begin(), slots[slot].end());
        exe.hunterSlots[kSpeechVoice * kSlotsPerVoice + slot] = {first, uint16_t(exe.sfxNames.size() - 1)};
    }
    Game::ExeImage image;
    image.bytes = writeSampleExe(exe);
    // A failed header mapping or an empty extraction gives an empty table, which is still written.
    if (!image.mapHeaders())
        return {};
    return Game::ExeTables::hunterSpeechText(image, exe.sfxNames).value_or(std::string());
}

} // namespace

std::map<std::string, FakeBody::Clip> footstepClips() {
    return {{"Sneak_Walk_Fwd", {1.2f, 0.6f}},
            {"Walk_Fwd", {1.0f, 1.4f}},
            {"Run_Fwd", {0.8f, 5.0f}},
            {"Idle", {2.0f, 0.0f}}};
}

void addAudioFiles(TestLevelFiles& files) {
    files.constants += "voice_hooded1voice2 7\nvoice_bunny2voice1 7\nvoice_hoodedvoice 8\nvoice_hooded1 9\n";
    const std::string speech = speechTable();
    files.rootFiles[kHunterSpeech] = {speech.begin(), speech.end()};

    files.levelFiles["scene1.bsp"] =
        testLevelWorld({{-5, 5, 40, 60, "steel_floor"}, {-5, 5, -60, -40, "soft_floor"}});
    std::vector<std::vector<std::string>> classes(17);
    classes[2] = {"steel_floor"};
    classes[16] = {"soft_floor"};
    files.rootFiles["levels/GLOBAL/DATA/mat.bin"] = writeMatBin(classes);
}

} // namespace TestSupport
