/*
 * Checks the reader of tables from the game executable against sample executables built by the
 * test support writers. Most tests change one ExeSample field, write the sample and its sound list
 * into a temporary game root, and compare ExeTables::read's tables or its exact error text with
 * fixed expectations. Other tests call the parts directly: imageOf rebuilds the mapped image in
 * memory so the three text builders can run without a file, and the address lookup, path
 * normalizing, sound list, file writing and process-wide record each get their own cases. Expected
 * texts are compared whole, so any change to a builder's header lines or number formatting shows
 * up here.
 */
#include "Game/Tables/exe_tables.h"

#include "tests/support/pe_writer.h"
#include "tests/support/sfx_list_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

using Game::ExeImage;
using Game::ExeTables;
using TestSupport::ExeSample;
using TestSupport::TempDir;

namespace {

// Errors about the build are the executable's path followed by this text, which is why the tests
// build them as path + kBuildMessage.
const std::string kBuildMessage = " is not the PC 1.0 build of the game this engine reads its tables from";

// A game root's executable and sound list, from a sample.
std::string writeExe(const TempDir& dir, const ExeSample& sample, const std::string& name = "game.EXE") {
    // The list goes under the same root as the executable, where sfxListPath looks. The name
    // parameter lets a test place extra candidates beside the game executable.
    TestSupport::writeSfxList(dir.path(), sample.sfxNames);
    return dir.write(name, TestSupport::writeSampleExe(sample));
}

// The sample's executable as mapped memory: headers take 0x400 bytes, sections follow at 512-byte steps.
ExeImage imageOf(const ExeSample& sample) {
    ExeImage image;
    image.bytes = TestSupport::writeSampleExe(sample);
    uint32_t fileOffset = 0x400;
    for (const ExeSample::Range& range : sample.sections) {
        const uint32_t size = range.end - range.begin;
        // Entries are {address, file offset, size}, the same order the lookup test's cases use.
        image.sections.push_back({range.begin, fileOffset, size});
        // Raw sizes round up to 512 bytes. A section of 0x1234 bytes takes (0x1234 + 0x1FF) /
        // 0x200 * 0x200 = 0x1400, so the next one starts 0x1400 further on. This matches the
        // written file only while writeSampleExe lays out sections the same way.
        fileOffset += (size + 0x1FF) / 0x200 * 0x200;
    }
    return image;
}

std::string sfxListPath(const TempDir& dir) {
    return dir.str() + "audio/PC/SFX/sfx.lst";
}

// This is the director text of the unchanged sample, compared byte for byte. It keeps a line whose
// first sample comes after its last, and a parts entry with count 0, exactly as they are.
const std::string kDirectorText =
    "# Director speech (PlayDirectorSpeech), read from the exe by the engine (Game/exe_tables).\n"
    "# line <AISPEECH id> <first sample> <last sample>   (a range: one line picked at random)\n"
    "# parts <sample> <count>                            (a line made of consecutive samples)\n"
    "# subtitle <AISPEECH id> <key>                      (part n shows level text <key>A<n>)\n"
    "line 0 SFX_DIR_A SFX_DIR_C\n"
    "line 5 DIR_X_RANDOM DIR_X_RANDOM\n"
    "line 10 SFX_DIR_C SFX_DIR_A\n"
    "parts SFX_DIR_A 2\n"
    "parts SFX_DIR_C 0\n"
    "subtitle 0 DIR12\n"
    "subtitle 5 DIRX\n";

const std::string kHunterText =
    "# Hunter speech, read from the exe by the engine (Game/exe_tables).\n"
    "# voice <VOICE id> <bank prefix>                (AISetEntityVoiceID ids, table order)\n"
    "# line <voice> <slot 0..58> <sample> ...         (the lines of one context; slot = context - 0x25)\n"
    "# specific <AISPEECH id> <0..7>                  (PlayHunterSpeech: SPECIFIC_SPEECH_n, slot 51 + n)\n"
    "voice 0 SFX_B2V1_\n"
    "line 0 0 SFX_B2V1_SPOTTED_01 SFX_B2V1_SPOTTED_02\n"
    "line 0 3 SFX_B2V1_SEARCH_01\n"
    "line 0 5 GRUNT_01 GRUNT_02\n"
    "line 2 1 GRUNT_01 GRUNT_02\n"
    "voice 3 SFX_C3V2_\n"
    "line 3 58 SFX_C3V2_DIE\n"
    "specific 5 0\n"
    "specific 41 0\n"
    "specific 40 1\n"
    "specific 117 7\n";

// Clip ids skip numbers; TextEntries shows that a clip with an empty name gets no line. The mask
// 0xFFFFFFFF prints unsigned as 4294967295. Behaviours 4 to 61 follow the sample's pattern, first
// clip i * 10 and blend 0.2, which makes 62 behaviours in all.
std::string expectedPedText() {
    std::string text = "# Ped clips and behaviours, read from the exe by the engine (Game/exe_tables).\n"
                       "# clip <id> <name>\n"
                       "# behaviour <BT id> <first clip id> <blend s> <once> <+0xc> <twin> <mask>\n"
                       "clip 0 Sneak_Stand\n"
                       "clip 1 Sneak_Walk\n"
                       "clip 3 WalkCycle\n"
                       "clip 10 Run_Fast\n"
                       "clip 853 " +
                       std::string(48, 'L') +
                       "\n"
                       "behaviour 0 0 0.2 0 0 0 0\n"
                       "behaviour 1 10 0.1235 1 12 7 4294967295\n"
                       "behaviour 2 20 2 0 0 0 0\n"
                       "behaviour 3 30 0 0 0 0 0\n";
    for (int i = 4; i < 62; ++i)
        text += "behaviour " + std::to_string(i) + " " + std::to_string(i * 10) + " 0.2 0 0 0 0\n";
    return text;
}

} // namespace

TEST(ExeTables, ReadsTheSampleExecutable) {
    TempDir dir;
    const ExeSample sample = TestSupport::sampleExe();
    const std::string exe = writeExe(dir, sample);
    ExeTables::ReadResult r = ExeTables::read(exe, sfxListPath(dir));
    ASSERT_TRUE(r.ok) << r.error;
    // exePath is the path exactly as given. The tuning pack path below comes back with forward
    // slashes.
    EXPECT_EQ(r.tables.exePath, exe);
    EXPECT_EQ(r.tables.directorSpeech, kDirectorText);
    EXPECT_EQ(r.tables.hunterSpeech, kHunterText);
    EXPECT_EQ(r.tables.pedAnims, expectedPedText());
    EXPECT_EQ(r.tables.defaultBindings, sample.defaultBindings);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(r.tables.saveNames[k], "SLOT" + std::to_string(k) + ".SAV");
    EXPECT_EQ(r.tables.saveFolder, "Demo Games");
    EXPECT_EQ(r.tables.saveSubfolder, "Saves");
    EXPECT_EQ(r.tables.tuningPackPath, "Data/Tune.Pak");
    EXPECT_EQ(r.tables.fontTexture, "fontA");
}

TEST(ExeTables, FindSkipsTheLauncherAndFoldersNamedExe) {
    // Launcher.exe is a working executable that fails only the build check, because its clip 0 is
    // renamed. The search must pass over it, the folder named Tools.exe and the text file, and
    // finding game.EXE shows that the extension is matched without regard to case.
    TempDir dir;
    const ExeSample sample = TestSupport::sampleExe();
    ExeSample launcher = sample;
    launcher.clipNames[0] = "Launcher";
    writeExe(dir, launcher, "Launcher.exe");
    writeExe(dir, sample, "game.EXE");
    dir.mkdir("Tools.exe");
    dir.write("readme.txt", std::string("x"));
    ExeTables::ReadResult r = ExeTables::findInGameRoot(dir.str());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.tables.exePath, dir.str() + "game.EXE");
}

TEST(ExeTables, FindWithoutCandidates) {
    // Each entry here breaks one rule: .exe has no extension, Tools.exe is a folder, and
    // game.exe.bak ends in .bak. With no candidate left, the error names the root instead of a
    // file.
    TempDir dir;
    writeExe(dir, TestSupport::sampleExe(), ".exe"); // a name whose only '.' comes first has no extension
    dir.mkdir("Tools.exe");
    dir.write("game.exe.bak", std::string("MZ"));
    ExeTables::ReadResult r = ExeTables::findInGameRoot(dir.str());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "no game executable in " + dir.str());
}

TEST(ExeTables, FindReportsTheLastCandidatesError) {
    TempDir dir;
    // 63 bytes is one short of the 64-byte DOS header, so the only candidate fails and its own
    // message is passed through unchanged.
    dir.write("broken.exe", std::string(63, 'M'));
    ExeTables::ReadResult r = ExeTables::findInGameRoot(dir.str());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, dir.str() + "broken.exe is not a Windows executable");
}

TEST(ExeTables, ReadErrors) {
    using Bytes = std::vector<uint8_t>;
    // Takes the bytes by value and patches the copy little-endian with no bounds check, so every
    // offset given must lie inside the file.
    auto patchU32 = [](Bytes b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    const Bytes good = TestSupport::writeSampleExe(TestSupport::sampleExe());
    // pe is the low 16 bits of the PE header offset, enough to address the signature and the
    // section count in the sample.
    const uint32_t pe = good[60] | good[61] << 8;
    // Builds the executable of a sample changed by a single edit, so each case differs from the
    // good file in one way only.
    auto withSample = [](const std::function<void(ExeSample&)>& change) {
        ExeSample s = TestSupport::sampleExe();
        change(s);
        return TestSupport::writeSampleExe(s);
    };
    struct Case {
        const char* name;
        Bytes exe;
        std::string sfxList; // empty: none
        // This is either the text that follows the executable's path, or the marker "sfx", which
        // the loop turns into the sound-list message.
        std::string expectedAfterPath;
    };
    const std::string sfx = TestSupport::sfxListText(TestSupport::sampleExe().sfxNames);
    const std::string notWindows = " is not a Windows executable";
    // size - 3 leaves fewer than 4 bytes for the signature, and 0xFFFFFFFE + 4 wraps past 2^32.
    // The slot-name cases show that a save name must end in upper-case .SAV after some name and
    // hold no folder, and the pack's extension case must also match.
    const Case cases[] = {
        {"63 bytes", Bytes(good.begin(), good.begin() + 63), sfx, notWindows},
        {"no MZ",
         [&] {
             Bytes b = good;
             b[0] = 'Z';
             return b;
         }(),
         sfx, notWindows},
        {"PE offset past the end", patchU32(good, 60, uint32_t(good.size()) - 3), sfx, notWindows},
        {"PE offset that wraps", patchU32(good, 60, 0xFFFFFFFE), sfx, notWindows},
        {"no PE signature", patchU32(good, pe, 0x00004551), sfx, notWindows},
        {"no sections",
         [&] {
             Bytes b = good;
             // This sets the section count at peOffset + 6 to zero.
             b[pe + 6] = b[pe + 7] = 0;
             return b;
         }(),
         sfx, notWindows},
        {"no sound list", good, "", "sfx"},
        {"sound list without names", good, "Sample list\r\n--SFX_A\r\n-- \r\n", "sfx"},
        {"clip 0 renamed", withSample([](ExeSample& s) { s.clipNames[0] = "Sneak_Stand2"; }), sfx,
         kBuildMessage},
        {"slot name .sav", withSample([](ExeSample& s) { s.saveNames[3] = "SLOT3.sav"; }), sfx,
         kBuildMessage},
        {"slot name .SAV only", withSample([](ExeSample& s) { s.saveNames[0] = ".SAV"; }), sfx,
         kBuildMessage},
        {"slot name with a folder", withSample([](ExeSample& s) { s.saveNames[7] = "..\\X.SAV"; }), sfx,
         kBuildMessage},
        {"pack .PAK", withSample([](ExeSample& s) { s.tuningPack = "Data\\Tune.PAK"; }), sfx, kBuildMessage},
        {"pack above the root", withSample([](ExeSample& s) { s.tuningPack = "Data\\..\\..\\Tune.Pak"; }),
         sfx, kBuildMessage},
        {"save folder with a drive", withSample([](ExeSample& s) { s.saveFolder = "C:\\Games"; }), sfx,
         kBuildMessage},
        {"empty subfolder", withSample([](ExeSample& s) { s.saveSubfolder = ".\\"; }), sfx, kBuildMessage},
        {"empty font", withSample([](ExeSample& s) { s.fontTexture = ""; }), sfx, kBuildMessage},
        {"save folder cut by its section's end", withSample([](ExeSample& s) {
             // Section 3 now ends 12 bytes after 0x739CD5, and the next section starts only at
             // 0x739CE9. The save folder's field is cut at its section's end, and the read must
             // not continue past that end.
             s.sections[3] = {0x739000, 0x739CD5 + 12};
             s.sections.push_back({0x739CE9, 0x73A000});
         }),
         sfx, kBuildMessage},
        {"bindings outside the file", withSample([](ExeSample& s) {
             // The bindings are 608 bytes, as the type of defaultBindings shows. Ending the
             // section 600 bytes after 0x710994 leaves the last 8 bytes unmapped.
             s.sections[2] = {0x710000, 0x710994 + 600};
         }),
         sfx, kBuildMessage},
        {"speech switch changed", withSample([](ExeSample& s) { s.speechSwitchCode[6] = 0x76; }), sfx,
         kBuildMessage},
        {"last clip cut", withSample([](ExeSample& s) {
             s.sections[1] = {0x670000, 0x68F1D0};
         }),
         sfx, kBuildMessage},
    };
    // Each case gets its own root, so a sound list written for one case cannot reach the next.
    for (const Case& c : cases) {
        TempDir dir;
        const std::string exe = dir.write("game.exe", c.exe);
        if (!c.sfxList.empty())
            dir.write("audio/PC/SFX/sfx.lst", c.sfxList);
        ExeTables::ReadResult r = ExeTables::read(exe, sfxListPath(dir));
        EXPECT_FALSE(r.ok) << c.name;
        const std::string expected = c.expectedAfterPath == "sfx"
                                         ? "cannot read the SFX list " + sfxListPath(dir)
                                         : exe + c.expectedAfterPath;
        EXPECT_EQ(r.error, expected) << c.name;
        // A failed read hands back empty tables.
        EXPECT_TRUE(r.tables.pedAnims.empty()) << c.name;
    }
    // With both files missing, the error names the executable, so the executable is opened before
    // the sound list is read.
    EXPECT_EQ(ExeTables::read("/nonexistent/game.exe", "/nonexistent/sfx.lst").error,
              "cannot open /nonexistent/game.exe");
}

TEST(ExeTables, SoundList) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    // A name line starts at column 0 with "--" and a space. Trailing spaces, tabs and CR are
    // stripped while inner spaces stay, blank names are dropped, and a last line without a newline
    // still counts. "  -- X" and "---Z" are rejected, and an empty or missing file gives an empty
    // list.
    const Case cases[] = {
        {"-- A\n--B\n-- \n", {"A"}},
        {"-- A \t\r\n-- B C\r\n\n-- C", {"A", "B C", "C"}},
        {"title\n  -- X\n-- Y\t\t\n---Z\n", {"Y"}},
        {"--\n-\n", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        EXPECT_EQ(ExeTables::readSfxList(dir.write("sfx.lst", c.text)), c.names) << c.text;
    }
    EXPECT_TRUE(ExeTables::readSfxList("/nonexistent/sfx.lst").empty());
}

TEST(ExeTables, AddressLookupStaysInsideSectionsAndFile) {
    ExeImage image;
    image.bytes.resize(0x100);
    // Each byte holds its own offset, so the pointer a lookup returns shows which file offset it
    // chose.
    for (size_t i = 0; i < image.bytes.size(); ++i)
        image.bytes[i] = static_cast<uint8_t>(i);
    image.sections = {
        {0x1000, 0x10, 0x20},           // file bytes 0x10..0x30
        {0x2000, 0xF0, 0x40},           // raw data runs past the file's end
        {0xFFFFFFF0, 0x80, 0xFFFFFFFF}, // sums in 32 bits would wrap
        {0x3000, 0xFFFFFFF0, 0x100},    // file offset near 2^32
        {0x5000, 0x40, 0x10},           // a later section that holds the same address as the next
        {0x5000, 0x50, 0x10},
    };
    struct Case {
        uint32_t address, length;
        int fileOffset; // -1: none
    };
    // 0x101C + 4 ends exactly at its section's end and is accepted, while one byte more is not.
    // 0x2008 + 0x10 would read file bytes 0xF8..0x108, past the 0x100-byte file. 0x5004 resolves
    // through the first of the two sections at 0x5000, giving 0x40 + 4. 0x1010 + 0xFFFFFFF8 would
    // wrap to 0x1008 in 32 bits, yet it still fails.
    const Case cases[] = {
        {0x1000, 4, 0x10},        {0x101C, 4, 0x2C},
        {0x101D, 4, -1},          {0x0FFF, 1, -1},
        {0x2000, 0x10, 0xF0},     {0x2008, 0x10, -1},
        {0xFFFFFFF0, 0x10, 0x80}, {0xFFFFFFF0, 0xFFFFFFFF, -1},
        {0x3010, 4, -1},          {0x3000, 0xFFFFFFFF, -1},
        {0x5004, 4, 0x44},        {0x1010, 0xFFFFFFF8, -1},
    };
    for (const Case& c : cases) {
        const uint8_t* p = image.at(c.address, c.length);
        if (c.fileOffset < 0)
            EXPECT_EQ(p, nullptr) << std::hex << c.address << " " << c.length;
        else
            EXPECT_EQ(p, image.bytes.data() + c.fileOffset) << std::hex << c.address << " " << c.length;
    }
    EXPECT_EQ(image.readString(0x1000, 0x20)->size(), 0x20u); // no NUL: the whole field
    // Zeroing file byte 0x13 ends the string after the bytes at 0x10..0x12. A 0x21-byte field
    // passes the section's 0x20-byte end, so readString returns nullopt instead of a shorter
    // string.
    image.bytes[0x13] = 0;
    EXPECT_EQ(image.readString(0x1000, 0x20), std::string("\x10\x11\x12"));
    EXPECT_EQ(image.readString(0x1000, 0x21), std::nullopt);
}

TEST(ExeTables, NormalizePath) {
    // Backslashes become slashes. The cases show that leading "./", "../" and dots are dropped,
    // even the dot of ".hidden", while an inner "./" and a trailing slash stay, and ".." alone
    // becomes empty.
    const std::pair<std::string, std::string> cases[] = {
        {".\\Data\\Pack.Pak", "Data/Pack.Pak"},
        {"../x", "x"},
        {"Data\\Sub\\", "Data/Sub/"},
        {"./.hidden/a", "hidden/a"},
        {"..", ""},
        {"a/./b", "a/./b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExeTables::normalizePath(in), out) << in;
}

TEST(ExeTables, TextBuildersLeaveOutWhatTheyCannotRead) {
    struct Case {
        const char* name;
        std::function<void(ExeSample&)> change;
        bool director, hunter, ped; // which texts exist
    };
    // Each change breaks one piece: a byte of the switch code, a handler, a jump target, a section
    // end or the slot data. The three flags say which builders still return a text. A target
    // inside an 8-byte handler block spoils the hunter text, while one just below the blocks does
    // not.
    const Case cases[] = {
        {"switch jump distance is free", [](ExeSample& s) { s.speechSwitchCode[8] = 0x10; }, true, true,
         true},
        {"switch table address", [](ExeSample& s) { s.speechSwitchCode[12] = 0xAD; }, true, false, true},
        {"handler loads another value", [](ExeSample& s) { s.specificHandlerCode[8 * 3 + 1] = 0x20; }, true,
         false, true},
        {"jump into the middle of a block", [](ExeSample& s) { s.speechJumpTable[9] = 0x412074; }, true,
         false, true},
        {"jump just below the blocks", [](ExeSample& s) { s.speechJumpTable[9] = 0x41206F; }, true, true,
         true},
        {"handlers outside the file",
         [](ExeSample& s) {
             // Section 0 now ends 0x30 bytes after 0x412070, where the 8-byte handler blocks
             // begin, so only blocks 0 to 5 are mapped.
             s.sections[0] = {0x412000, 0x4120A0};
         },
         true, false, true},
        {"subtitles run out of the file",
         [](ExeSample& s) {
             s.subtitles.assign(100, {1, "K"});
             // Section 4 is stretched to end just after 100 entries of 12 bytes starting at
             // 0x7C2D64, and a later section is added. Only the director text is expected to fail.
             s.sections[4] = {0x7C2000, 0x7C2D64 + 12 * 100};
             s.sections.push_back({0x7CD000, 0x7D8000});
         },
         false, true, true},
        {"director lines cut",
         [](ExeSample& s) {
             // This end cuts the director lines alone.
             s.sections[1] = {0x670000, 0x6B29A0};
         },
         false, true, true},
        {"last voice cut",
         [](ExeSample& s) {
             // This earlier end also cuts the last voice, so both speech texts fail while the ped
             // text stays.
             s.sections[1] = {0x670000, 0x6B2680};
         },
         false, false, true},
        // Crafted tables whose texts would grow as slots x slot range x name length.
        {"a speech slot wider than the real tables",
         [](ExeSample& s) {
             // With 3000 names, every index in the slot exists, so the hunter text fails on the
             // slot's width and not on a missing name.
             while (s.sfxNames.size() < 3000)
                 s.sfxNames.push_back("SFX_N" + std::to_string(s.sfxNames.size()));
             s.hunterSlots[0] = {0, 2999};
         },
         true, false, true},
    };
    // The builders run on the in-memory image. Then the same sample goes through a full read,
    // which must succeed exactly when all three texts exist.
    for (const Case& c : cases) {
        ExeSample sample = TestSupport::sampleExe();
        c.change(sample);
        const ExeImage image = imageOf(sample);
        std::optional<std::string> director = ExeTables::directorSpeechText(image, sample.sfxNames);
        std::optional<std::string> hunter = ExeTables::hunterSpeechText(image, sample.sfxNames);
        std::optional<std::string> ped = ExeTables::pedAnimsText(image);
        EXPECT_EQ(director.has_value(), c.director) << c.name;
        EXPECT_EQ(hunter.has_value(), c.hunter) << c.name;
        EXPECT_EQ(ped.has_value(), c.ped) << c.name;
        if (ped) {
            EXPECT_EQ(*ped, expectedPedText()) << c.name;
        }

        // The read fails with the build message whenever a text is missing.
        TempDir dir;
        const std::string path = writeExe(dir, sample);
        ExeTables::ReadResult r = ExeTables::read(path, sfxListPath(dir));
        EXPECT_EQ(r.ok, c.director && c.hunter && c.ped) << c.name << ": " << r.error;
        if (!r.ok) {
            EXPECT_EQ(r.error, path + kBuildMessage) << c.name;
        }
    }
}

// Sample names of 15,000 bytes in every speech slot would make texts of hundreds of megabytes: the
// texts stop at their bound, and the read says that this is what it refused.
TEST(ExeTables, SpeechTextsBeyondTheirBoundAreRefusedByName) {
    struct Case {
        const char* name;
        std::function<void(ExeSample&)> change;
        bool director;
        const char* refused;
    } cases[] = {
        {"director and hunter speech",
         [](ExeSample& s) {
             // Hunter lines list every sample of a slot, so 49 × 59 = 2891 slots × 20 names ×
             // 15,000 bytes comes to about 867 million bytes. Director lines name only the first
             // and last sample, yet 153 × 2 × 15,000 = 4,590,000 bytes already passes 4 MiB, which
             // is 4,194,304.
             s.sfxNames.assign(20, std::string(15000, 'L'));
             s.hunterSlots.assign(49 * 59, {0, 19});
             s.directorLines.assign(153, {0, 19});
         },
         false, "director"},
        {"hunter speech only",
         [](ExeSample& s) {
             // Slots spanning indices 100 to 299 name 200 samples each. At about 1000 bytes a name
             // over 2891 slots, that is roughly 578 million bytes, while the unchanged director
             // table stays under the bound.
             while (s.sfxNames.size() < 300)
                 s.sfxNames.push_back(std::string(1000, 'N'));
             s.hunterSlots.assign(49 * 59, {100, 299});
         },
         true, "hunter"},
    };
    for (const Case& c : cases) {
        ExeSample sample = TestSupport::sampleExe();
        c.change(sample);
        const ExeImage image = imageOf(sample);
        // The out flags tell a refused size apart from an unreadable table. read turns this into
        // the message that names the refused table.
        bool directorOver = false, hunterOver = false;
        const std::optional<std::string> director =
            ExeTables::directorSpeechText(image, sample.sfxNames, &directorOver);
        const std::optional<std::string> hunter =
            ExeTables::hunterSpeechText(image, sample.sfxNames, &hunterOver);
        EXPECT_EQ(director.has_value(), c.director) << c.name;
        EXPECT_EQ(directorOver, !c.director) << c.name;
        EXPECT_FALSE(hunter.has_value()) << c.name;
        EXPECT_TRUE(hunterOver) << c.name;
        if (director) {
            EXPECT_LE(director->size(), ExeTables::kMaxSpeechTextBytes);
        }
        // The ped text does not depend on the sound names, so it survives both cases.
        EXPECT_TRUE(ExeTables::pedAnimsText(image).has_value()) << c.name;

        TempDir dir;
        const std::string path = writeExe(dir, sample);
        // When both tables are too large, as in the first case, the message names the director
        // table.
        const ExeTables::ReadResult r = ExeTables::read(path, sfxListPath(dir));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, path + ": its " + c.refused + " speech table with the sample names of " +
                               sfxListPath(dir) + " makes a text of more than 4 MiB; refused")
            << c.name;
    }
}

TEST(ExeTables, TextEntries) {
    ExeSample sample = TestSupport::sampleExe();
    sample.clipNames[0] = "";
    // Clip 2 takes the name that clip 0 had, filling a gap in the ids while clip 0 loses its line.
    sample.clipNames[2] = "Sneak_Stand";
    // These blends print as -0.25, 123457 and 0.0002, the forms the behaviour lines below expect.
    sample.behaviours[4].blend = -0.25f;
    sample.behaviours[5].blend = 123456.7f;
    sample.behaviours[6].blend = 0.00015f;
    sample.subtitles.clear();
    // Index 5 * 59 + 7 is voice 5, slot 7, with the single sample at index 4. Slots 8 and 9 get
    // {14099, 4} and {4, 14}, and the expected text shows that neither adds a line before the
    // specific entries.
    sample.hunterSlots[5 * 59 + 7] = {4, 4};
    sample.hunterSlots[5 * 59 + 8] = {14099, 4};
    sample.hunterSlots[5 * 59 + 9] = {4, 14};
    // AISPEECH id 3 now jumps to block 7. It appears as specific 3 7, with the entries ordered by
    // block and then by id.
    sample.speechJumpTable[3] = 0x412070 + 8 * 7;
    TempDir dir;
    const std::string exe = dir.write("g.exe", TestSupport::writeSampleExe(sample));
    TestSupport::writeSfxList(dir.path(), sample.sfxNames);
    ExeTables::ReadResult r = ExeTables::read(exe, sfxListPath(dir));
    EXPECT_EQ(r.error, exe + kBuildMessage); // clip 0 has no name now
    // The builders still give their texts.
    const ExeImage image = imageOf(sample);
    std::optional<std::string> ped = ExeTables::pedAnimsText(image);
    ASSERT_TRUE(ped);
    EXPECT_EQ(ped->find("clip 0 "), std::string::npos);
    EXPECT_NE(ped->find("\nclip 1 Sneak_Walk\nclip 2 Sneak_Stand\nclip 3 WalkCycle\n"), std::string::npos);
    for (const char* line : {"\nbehaviour 4 40 -0.25 0 0 0 0\n", "\nbehaviour 5 50 123457 0 0 0 0\n",
                             "\nbehaviour 6 60 0.0002 0 0 0 0\n"})
        EXPECT_NE(ped->find(line), std::string::npos) << line;
    std::optional<std::string> director = ExeTables::directorSpeechText(image, sample.sfxNames);
    ASSERT_TRUE(director);
    // With the subtitle table emptied, no subtitle lines remain.
    EXPECT_EQ(director->find("\nsubtitle "), std::string::npos);
    std::optional<std::string> hunter = ExeTables::hunterSpeechText(image, sample.sfxNames);
    ASSERT_TRUE(hunter);
    EXPECT_NE(hunter->find("\nline 5 7 DIR_X1\nspecific 5 0\n"), std::string::npos) << *hunter;
    EXPECT_NE(hunter->find("\nspecific 40 1\nspecific 3 7\nspecific 117 7\n"), std::string::npos) << *hunter;
}

TEST(ExeTables, WriteFiles) {
    TempDir dir;
    ExeTables tables;
    tables.directorSpeech = "d\n";
    tables.hunterSpeech = "h\n";
    tables.pedAnims = "p\n";
    const std::string folder = dir.str() + "user/exe_tables/";
    // A longer file already in place must be replaced whole, so no tail of the old text survives.
    dir.write("user/exe_tables/ped_anims.txt", std::string("older and longer text\n"));
    ASSERT_TRUE(ExeTables::writeFiles(tables, folder));
    EXPECT_EQ(TestSupport::readText(folder + "director_speech.txt"), "d\n");
    EXPECT_EQ(TestSupport::readText(folder + "hunter_speech.txt"), "h\n");
    EXPECT_EQ(TestSupport::readText(folder + "ped_anims.txt"), "p\n");

    // A file named blocked sits where a folder must be created, so writeFiles reports failure.
    dir.write("blocked", std::string("a file where the folder should be"));
    EXPECT_FALSE(ExeTables::writeFiles(tables, dir.str() + "blocked/exe_tables/"));
}

TEST(ExeTables, ProcessWideRecord) {
    ExeTables& first = ExeTables::instance();
    EXPECT_EQ(&first, &ExeTables::instance());
    // Before any assign, the record holds empty strings and all-zero bindings.
    EXPECT_TRUE(first.exePath.empty());
    EXPECT_TRUE(first.pedAnims.empty());
    EXPECT_TRUE(first.saveNames[0].empty());
    EXPECT_EQ(first.defaultBindings, (std::array<uint8_t, 608>{}));

    TempDir dir;
    const ExeSample sample = TestSupport::sampleExe();
    ExeTables::ReadResult r = ExeTables::read(writeExe(dir, sample), sfxListPath(dir));
    ASSERT_TRUE(r.ok) << r.error;
    const std::string exePath = r.tables.exePath;
    // assign moves the fields out of r.tables, leaving its strings empty, and fills the existing
    // record in place, so the reference taken earlier sees the new data.
    ExeTables::assign(std::move(r.tables));
    for (const std::string* text : {&r.tables.exePath, &r.tables.directorSpeech, &r.tables.hunterSpeech,
                                    &r.tables.pedAnims, &r.tables.saveNames[5], &r.tables.fontTexture})
        EXPECT_TRUE(text->empty());
    const ExeTables& record = ExeTables::instance();
    EXPECT_EQ(&record, &first);
    EXPECT_EQ(record.exePath, exePath);
    EXPECT_EQ(record.pedAnims, expectedPedText());
    EXPECT_EQ(record.defaultBindings, sample.defaultBindings);
    EXPECT_EQ(record.saveNames[5], "SLOT5.SAV");
    EXPECT_EQ(record.tuningPackPath, "Data/Tune.Pak");

    // Assigning the record to itself keeps its contents.
    ExeTables::assign(std::move(ExeTables::instance()));
    EXPECT_EQ(record.exePath, exePath);
    EXPECT_EQ(record.hunterSpeech, kHunterText);
}
