/*
 * Builds a complete sample game root on disk. writeSampleRoot first creates the top folders and
 * the level folders, then writes the packed reader data. Next it builds the executable image in
 * memory, lets three helpers change it, saves it as Game.exe and passes its sfxNames to the
 * sound-bank writer. Every other asset writer follows, each given the root or the level folder.
 * The script constants file is written last.
 */
#include "tests/support/sample_root.h"

#include "tests/support/sample_root_readers.h"
#include "tests/support/scc_writer.h"

#include "tests/support/font_writer.h"
#include "tests/support/pe_writer.h"
#include "tests/support/sample_bindings.h"
#include "tests/support/sample_character.h"
#include "tests/support/sample_cover.h"
#include "tests/support/sample_director.h"
#include "tests/support/sample_effects.h"
#include "tests/support/sample_executions.h"
#include "tests/support/sample_gore.h"
#include "tests/support/sample_hud.h"
#include "tests/support/sample_items.h"
#include "tests/support/sample_level.h"
#include "tests/support/sample_menu_art.h"
#include "tests/support/sample_menu_texts.h"
#include "tests/support/sample_music.h"
#include "tests/support/sample_scripts.h"
#include "tests/support/sample_second_level.h"
#include "tests/support/sample_sound_bank.h"
#include "tests/support/sample_streams.h"

#include <fstream>

namespace fs = std::filesystem;

namespace TestSupport {

// This is the build-defined TAVOMIRE_DEFAULT_LEVEL, so the level folder, its scripts and the level
// list all follow whatever name the build sets.
const char* sampleLevelName() {
    return TAVOMIRE_DEFAULT_LEVEL;
}

// Three newline-ended lines, each holding one name and one weapon code.
const char* sampleScriptConstants() {
    return "ct_sample_blade 18\nct_glock 40\nct_brick 56\n";
}

void writeSampleRoot(const fs::path& root) {
    // create_directories also makes any missing parents and does not fail when a folder already
    // exists.
    for (const char* folder : {"levels", "audio", "pictures", "initscripts"})
        fs::create_directories(root / folder);
    fs::create_directories(root / "levels" / sampleLevelName());
    fs::create_directories(root / "levels" / "GLOBAL");
    // This runs once the levels/<name> and levels/GLOBAL folders exist.
    writeSampleReaderData(root, sampleLevelName());
    // The game's executable with tables of our own making, and the sound bank its speech tables index.
    ExeSample exe = sampleExe();
    addSampleDirectorLine(exe);
    addSamplePickupSounds(exe);
    writeSampleKeyBindings(exe.defaultBindings);
    // The image is written only after all three helpers have changed exe, so their additions reach
    // the file.
    const std::vector<uint8_t> exeBytes = writeSampleExe(exe);
    // Binary mode keeps the bytes unchanged on every platform.
    std::ofstream(root / "Game.exe", std::ios::binary)
        .write(reinterpret_cast<const char*>(exeBytes.data()), static_cast<std::streamsize>(exeBytes.size()));
    // The bank is built from the same exe.sfxNames that went into the executable.
    writeSampleSoundBank(root, exe.sfxNames);
    writeSampleLevel(root / "levels" / sampleLevelName());
    writeSampleCharacter(root);
    writeSampleAnimations(root / "levels" / sampleLevelName());
    writeSampleScripts(root / "levels" / sampleLevelName(), sampleLevelName());
    writeSampleFontFile(root);
    writeSampleMenuArt(root, sampleLevelName());
    writeSampleGermanText(root);
    writeSampleEffects(root);
    writeSampleItems(root);
    writeSampleScriptContainer(root);
    writeSampleIntro(root / "levels" / sampleLevelName(), sampleLevelName());
    writeSampleLevelText(root / "levels" / sampleLevelName(), sampleLevelName());
    writeSampleMusic(root, sampleLevelName());
    writeSampleExecutionSounds(root);
    writeSampleGore(root);
    writeSampleScriptedStreams(root);
    writeSampleSecondLevel(root);
    // Written in text mode, after every other file.
    std::ofstream(root / "script_constants.txt") << sampleScriptConstants();
}

} // namespace TestSupport
