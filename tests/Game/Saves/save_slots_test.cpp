/*
 * Tests SaveSlots and SaveWriter. The eight slot file names come from the ExeTables singleton, and
 * setPaths supplies the save folder they are joined to. refresh reads each slot and sets its
 * status: 0 with no file, 1 for a file that is not a usable save, 2 for a good one, plus its
 * scenes and difficulty. readProgress loads a good slot's scene progress. SaveWriter::write builds
 * a 69,620-byte file, backs up an existing slot once and updates that slot's summary, and a failed
 * write leaves no ".tmp" file behind. Slots that do not read as a save print one stderr line each
 * when read.
 */
#include "Game/Saves/game_settings.h"
#include "Game/Saves/save_file.h"
#include "Game/Saves/save_slots.h"
#include "Game/Saves/scene_progress.h"
#include "Game/Tables/exe_tables.h"

#include "tests/support/save_file_writer.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unreadable_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using Game::SaveSlots;
using Game::SaveWriter;
using Game::SceneProgress;
using TestSupport::readBytes;
using TestSupport::SaveFileImage;
using TestSupport::TempDir;

namespace fs = std::filesystem;

namespace {

// Little-endian word read, used on file bytes and encoded progress areas.
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8 |
           uint32_t(bytes.at(offset + 2)) << 16 | uint32_t(bytes.at(offset + 3)) << 24;
}

// Eight slot names in the executable tables and a save folder in a fresh temporary folder.
class SlotsTest : public testing::Test {
protected:
    // ExeTables is process-wide, so its names are saved here and put back in TearDown; otherwise
    // later tests would see these slot names.
    void SetUp() override {
        savedNames = Game::ExeTables::instance().saveNames;
        for (size_t k = 0; k < 8; ++k)
            Game::ExeTables::instance().saveNames[k] = "SLOT" + std::to_string(k) + ".SAV";
        slots.setPaths(dir.file("saves"));
    }
    void TearDown() override { Game::ExeTables::instance().saveNames = savedNames; }

    // The path refresh is expected to give slot k.
    std::string slotFile(int k) const { return dir.file("saves/SLOT" + std::to_string(k) + ".SAV"); }

    // A progress record with every scene's flag and grade set and items on a few scenes.
    static SceneProgress sampleProgress() {
        // Scenes where k % 3 == 0 are not completed, and grades cycle through 0..5. Items are
        // stored only on scenes 0, 7 and 23, each set holding an empty-name item and a
        // 24-character name.
        SceneProgress p;
        for (size_t k = 0; k < 24; ++k) {
            p.slots[k].completed = k % 3 != 0;
            p.slots[k].grade = static_cast<int32_t>(k % 6);
            p.slots[k].items = {Game::CarriedItem{"item" + std::to_string(k), static_cast<int32_t>(k)},
                                Game::CarriedItem{"", 4}, Game::CarriedItem{"Crowbar", 1},
                                Game::CarriedItem{std::string(24, 'x'), 2}};
            p.slots[k].itemsStored = k == 0 || k == 7 || k == 23;
        }
        p.currentScene = 7;
        p.checkpointScene = 6;
        return p;
    }

    std::array<std::string, 8> savedNames;
    TempDir dir;
    SaveSlots slots;
};

// Slot 1 is a good save with current scene 5, checkpoint 4 and difficulty 1 at header offsets 144,
// 148 and 248. Slot 2 is one byte short, slot 3 has count 1 with size 0, and slot 4 is a folder.
// Missing slots get status 0 and checkpoint −1; damaged ones get status 1.
TEST_F(SlotsTest, RefreshSummarisesEverySlot) {
    SaveFileImage valid;
    valid.setHeaderWord(144, 5);
    valid.setHeaderWord(148, 4);
    valid.setHeaderWord(248, 1);
    dir.write("saves/SLOT1.SAV", valid.build());
    dir.write("saves/SLOT2.SAV", std::vector<uint8_t>(69619, 0));
    auto unparsable = SaveFileImage().build();
    // Low byte of the count word.
    unparsable[SaveFileImage::RecordAreaOffset] = 1; // one record of size 0
    dir.write("saves/SLOT3.SAV", unparsable);
    dir.mkdir("saves/SLOT4.SAV");

    slots.refresh();
    struct Expected {
        int32_t status, currentScene, checkpointScene, difficulty;
    };
    const Expected expected[8] = {{0, 0, -1, 0}, {2, 5, 4, 1},  {1, 0, -1, 0}, {1, 0, -1, 0},
                                  {1, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const auto& s = slots.slots[k];
        EXPECT_EQ(s.status, expected[k].status);
        EXPECT_EQ(s.path, (fs::path(dir.file("saves")) / ("SLOT" + std::to_string(k) + ".SAV")).string());
        EXPECT_EQ(s.currentScene, expected[k].currentScene);
        EXPECT_EQ(s.checkpointScene, expected[k].checkpointScene);
        EXPECT_EQ(s.difficulty, expected[k].difficulty);
    }
    SceneProgress progress;
    Game::OptionsBlock options = Game::defaultOptionsBlock();
    // Empty, damaged and out-of-range slots (8 and −1) are refused, and neither the options nor
    // the progress is changed.
    for (int k : {0, 2, 3, 4, 8, -1})
        EXPECT_FALSE(slots.readProgress(k, progress, &options)) << k;
    EXPECT_EQ(options, Game::defaultOptionsBlock());
    EXPECT_EQ(progress.currentScene, -1);
}

// Names with "..", empty names or a folder part get no path, so writing slot 0 fails and nothing
// lands above the save folder. With an empty save folder, slot 3 gets no path either.
TEST_F(SlotsTest, UnusableNamesAndNoSaveFolderGiveNoPaths) {
    auto& names = Game::ExeTables::instance().saveNames;
    names[0] = "../ESCAPE.SAV";
    names[1] = "";
    names[2] = "sub/SLOT.SAV";
    slots.refresh();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(slots.slots[k].path, "") << k;
    EXPECT_FALSE(SaveWriter::write(slots, 0, SceneProgress(), nullptr, "t", nullptr));
    EXPECT_FALSE(fs::exists(dir.file("ESCAPE.SAV")));

    SaveSlots noFolder;
    noFolder.setPaths("");
    noFolder.refresh();
    EXPECT_EQ(noFolder.slots[3].path, "");
    EXPECT_FALSE(SaveWriter::write(noFolder, 3, SceneProgress(), nullptr, "t", nullptr));
}

// The 76 key bindings from settings become the file's last 304 bytes, 69,316 + 4 × 76 = 69,620,
// which is the controlBindings block.
TEST_F(SlotsTest, WriteThenReadRestoresProgress) {
    Game::GameSettings settings;
    for (size_t i = 0; i < 76; ++i)
        settings.keyBindings[i] = static_cast<int32_t>(1000 + i);
    slots.settings = &settings;
    Game::OptionsBlock options = Game::defaultOptionsBlock();
    options[Game::OptionWord::Difficulty] = 1;
    options[Game::OptionWord::Brightness] = 17;
    const SceneProgress written = sampleProgress();

    // Writing slot 3 updates its summary from the progress and options written, and leaves slot 2
    // empty.
    ASSERT_TRUE(SaveWriter::write(slots, 3, written, &options, "Scene 8", nullptr));
    EXPECT_EQ(slots.slots[3].status, 2);
    EXPECT_EQ(slots.slots[3].currentScene, 7);
    EXPECT_EQ(slots.slots[3].checkpointScene, 6);
    EXPECT_EQ(slots.slots[3].difficulty, 1);
    EXPECT_EQ(slots.slots[2].status, 0);

    const auto bytes = readBytes(slotFile(3));
    ASSERT_EQ(bytes.size(), 69620u);
    for (size_t i = 0; i < 76; ++i)
        ASSERT_EQ(wordAt(bytes, 69316 + 4 * i), 1000 + i) << i;
    // The header holds the options block from offset 156, and brightness is its word 22.
    EXPECT_EQ(wordAt(bytes, 156 + 4 * 22), 17u); // the options block copy

    SceneProgress read;
    // Stale items show that readProgress clears the items of scenes that had none stored.
    for (auto& slot : read.slots)
        slot.items = {Game::CarriedItem{"stale", 9}, {}, {}, {}};
    Game::OptionsBlock readOptions = Game::defaultOptionsBlock();
    ASSERT_TRUE(slots.readProgress(3, read, &readOptions));
    EXPECT_EQ(readOptions[Game::OptionWord::Difficulty], 1);
    EXPECT_EQ(readOptions[Game::OptionWord::Brightness], 6); // only the difficulty is taken
    EXPECT_EQ(read.currentScene, 7);
    EXPECT_EQ(read.checkpointScene, 6);
    for (size_t k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        const auto& w = written.slots[k];
        const auto& r = read.slots[k];
        EXPECT_EQ(r.completed, w.completed);
        EXPECT_EQ(r.grade, w.grade);
        // After a read every scene reports itemsStored, whatever was written.
        EXPECT_TRUE(r.itemsStored);
        if (w.itemsStored) {
            EXPECT_EQ(r.items[0].name, w.items[0].name);
            EXPECT_EQ(r.items[0].count, w.items[0].count);
            EXPECT_EQ(r.items[1].name, "");
            // An empty name reads back with count −1, and a 24-character name as 23 characters.
            EXPECT_EQ(r.items[1].count, -1);
            EXPECT_EQ(r.items[2].name, "Crowbar");
            EXPECT_EQ(r.items[3].name, std::string(23, 'x'));
        } else {
            for (const auto& item : r.items) {
                EXPECT_EQ(item.name, "");
                EXPECT_EQ(item.count, 0);
            }
        }
    }
}

// The header is rebuilt from write's arguments alone: the source's 0xEE bytes do not survive, and
// words 4, 8 and 120..148 and the title come out the same either way. Blocks, records and tail are
// copied from a source when there is one, at the fixed block sizes. With neither a source nor
// settings, every block and the record area are zero.
TEST_F(SlotsTest, WrittenHeaderIsRebuiltWhateverTheSource) {
    Game::SaveFile source;
    ASSERT_TRUE(source.load(dir.write("src.sav", [] {
        SaveFileImage image;
        for (auto& b : image.header)
            b = 0xEE;
        image.records = {TestSupport::encodeSaveRecord("player", "p", {1, 2, 3}, {}, {50, 0, 0, 0})};
        image.tail = {9, 9, 9};
        image.scriptState.assign(8192, 0x42);
        image.sessionBlock.assign(160, 0x43);
        image.controlBindings.assign(304, 0x44);
        return image.build();
    }())));
    source.globalScriptData.assign(10, 0x45); // shorter blocks are padded, longer ones cut
    source.carriedItems.assign(400, 0x46);

    struct Case {
        const char* what;
        const Game::SaveFile* source;
        uint8_t bindingByte;
    };
    const Case cases[] = {{"with a source", &source, 0x44}, {"without a source", nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneProgress progress;
        progress.currentScene = 2;
        progress.checkpointScene = -1;
        ASSERT_TRUE(
            SaveWriter::write(slots, 0, progress, nullptr, "A long title of many characters", c.source));
        const auto bytes = readBytes(slotFile(0));
        SaveFileImage expected;
        expected.setHeaderWord(4, 130);
        expected.setHeaderWord(8, 65);
        expected.setTitle(std::string("A long title of many characters").substr(0, 23));
        expected.setHeaderWord(120, 640);
        expected.setHeaderWord(124, 480);
        expected.setHeaderWord(136, 640);
        expected.setHeaderWord(140, 480);
        expected.setHeaderWord(144, 2);
        expected.setHeaderWord(148, -1);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4476), expected.header);
        Game::SaveFile back;
        ASSERT_TRUE(back.load(slotFile(0)));
        EXPECT_EQ(back.controlBindings, std::vector<uint8_t>(304, c.bindingByte));
        if (c.source) {
            ASSERT_EQ(back.records.size(), 1u);
            EXPECT_EQ(back.records[0].bytes, (std::vector<uint8_t>{50, 0, 0, 0}));
            // The source's tail starts right after its one record.
            EXPECT_EQ(std::vector<uint8_t>(back.recordAreaTail.begin(), back.recordAreaTail.begin() + 3),
                      (std::vector<uint8_t>{9, 9, 9}));
            EXPECT_EQ(back.scriptState, std::vector<uint8_t>(8192, 0x42));
            EXPECT_EQ(back.sessionBlock, std::vector<uint8_t>(160, 0x43));
            std::vector<uint8_t> global(1024, 0);
            std::fill(global.begin(), global.begin() + 10, 0x45);
            EXPECT_EQ(back.globalScriptData, global);
            EXPECT_EQ(back.carriedItems, std::vector<uint8_t>(168, 0x46));
        } else {
            EXPECT_TRUE(back.records.empty());
            EXPECT_EQ(back.recordAreaTail, std::vector<uint8_t>(55292, 0));
            EXPECT_EQ(back.scriptState, std::vector<uint8_t>(8192, 0));
            EXPECT_EQ(back.sessionBlock, std::vector<uint8_t>(160, 0));
            EXPECT_EQ(back.carriedItems, std::vector<uint8_t>(168, 0));
        }
    }
}

// Slot 5 is written three times. The first write finds no file, so it makes no backup; the second
// backs up the scene-1 file; the third leaves that backup alone, so ".bak" still holds scene 1
// while the slot holds 3.
TEST_F(SlotsTest, BackupIsMadeOnceBeforeTheFirstOverwrite) {
    SceneProgress progress;
    for (int32_t scene : {1, 2, 3}) {
        progress.currentScene = scene;
        ASSERT_TRUE(SaveWriter::write(slots, 5, progress, nullptr, "t", nullptr));
        if (scene == 1) {
            EXPECT_FALSE(fs::exists(slotFile(5) + ".bak"));
            continue;
        }
        // The backup holds the slot as it was before the first overwrite: scene 1.
        EXPECT_EQ(wordAt(readBytes(slotFile(5) + ".bak"), 144), 1u);
        EXPECT_EQ(wordAt(readBytes(slotFile(5)), 144), static_cast<uint32_t>(scene));
    }
}

// Each failing write must leave SLOT1.SAV byte-identical, keep the cached summary, and leave no
// ".tmp" entry in the folder. The failures are a slot out of range, records too big for the area,
// a folder at the slot path, and a read-only folder.
TEST_F(SlotsTest, FailedWritesKeepTheOldSlot) {
    SceneProgress progress;
    progress.currentScene = 9;
    Game::SaveFile tooBig;
    Game::SaveRecord big;
    big.name = "Big";
    // 60,000 raw bytes cannot fit the 55,296-byte area.
    big.bytes.assign(60000, 1);
    tooBig.records.push_back(big);

    struct Case {
        const char* what;
        int slot;
        // Prepares the folder; false skips the case.
        std::function<bool()> prepare;
        const Game::SaveFile* source;
    };
    const Case cases[] = {
        {"slot 8", 8, [] { return true; }, nullptr},
        {"negative slot", -1, [] { return true; }, nullptr},
        {"records that do not fit the area", 1, [] { return true; }, &tooBig},
        {"rename onto a folder", 2, [&] { return fs::create_directories(slotFile(2) + "/inner"); }, nullptr},
        {"read-only save folder", 1,
         [&] {
             fs::permissions(dir.file("saves"), fs::perms::owner_read | fs::perms::owner_exec);
             // The superuser writes through permission bits: the case proves nothing there.
             std::FILE* probe = std::fopen(dir.file("saves/probe").c_str(), "wb");
             if (probe) {
                 std::fclose(probe);
                 fs::remove(dir.file("saves/probe"));
             }
             return probe == nullptr;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives back write rights a previous case removed. The ec overload is used because the
        // saves folder does not exist before the first pass writes into it.
        fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
        std::error_code ec;
        fs::permissions(dir.file("saves"), fs::perms::owner_all, fs::perm_options::add, ec);
        dir.write("saves/SLOT1.SAV", SaveFileImage().build());
        // Reloads the summaries so slot 1 shows current scene 0 before the failing write.
        slots.refresh();
        if (!c.prepare())
            continue;
        EXPECT_FALSE(SaveWriter::write(slots, c.slot, progress, nullptr, "t", c.source));
        EXPECT_EQ(readBytes(slotFile(1)), SaveFileImage().build());
        EXPECT_EQ(slots.slots[1].currentScene, 0); // not refreshed
        for (const auto& e : fs::directory_iterator(dir.file("saves")))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    // Makes the save folder writable again for the rest of the test.
    fs::permissions(dir.file("saves"), fs::perms::owner_all, fs::perm_options::add);

    // A save folder that cannot be created: its parent is a regular file.
    dir.write("plain", std::string("x"));
    SaveSlots blocked;
    blocked.setPaths(dir.file("plain/saves"));
    EXPECT_FALSE(SaveWriter::write(blocked, 0, progress, nullptr, "t", nullptr));
}

// encodeProgress lays out 96 bytes before scene 0, then 176 bytes per scene: a flag byte, a grade
// word at +4, then the items. The 380-byte area holds scene 0 whole and scene 1's flag and grade,
// but not its items, so its last bytes stay 0xCC. decodeProgress reads scene 1's grade without
// itemsStored, and leaves scene 2 untouched.
TEST(SaveSlotsProgress, ShortAreasStopAtTheLastWholeRecord) {
    SceneProgress progress;
    progress.slots[0].completed = true;
    progress.slots[0].grade = 3;
    progress.slots[0].itemsStored = true;
    progress.slots[0].items[0] = {"Axe", 1};
    progress.slots[1].completed = true;
    progress.slots[1].grade = 4;
    progress.slots[1].itemsStored = true;
    progress.slots[1].items[0] = {"Saw", 2};
    // Room for scene 0 whole and scene 1's flag and grade, not its items.
    std::vector<uint8_t> area(96 + 176 + 8 + 100, 0xCC);
    SaveSlots::encodeProgress(progress, area.data(), area.size());
    EXPECT_EQ(area[96], 1);
    EXPECT_EQ(wordAt(area, 100), 3u);
    EXPECT_EQ(area[96 + 176], 1);
    EXPECT_EQ(wordAt(area, 96 + 176 + 4), 4u);
    EXPECT_EQ(area.back(), 0xCC);

    SceneProgress read;
    SaveSlots::decodeProgress(read, area.data(), area.size());
    EXPECT_TRUE(read.slots[0].itemsStored);
    EXPECT_EQ(read.slots[0].items[0].name, "Axe");
    EXPECT_EQ(read.slots[1].grade, 4);
    EXPECT_FALSE(read.slots[1].itemsStored);
    EXPECT_EQ(read.slots[2].grade, 0);
}

// A current scene from −1 to 23 and grades from 0 to 5 are accepted. Anything else gives status 1,
// and readProgress then returns false and leaves the progress as it was.
TEST_F(SlotsTest, SavesWithImpossibleProgressAreCorrupt) {
    // The header words at 144 (the current scene index) and 256 + 176 k (scene k's grade).
    const struct {
        const char* name;
        size_t offset;
        int32_t value;
        int32_t status;
    } cases[] = {
        {"scene index 23", 144, 23, 2},
        {"no scene played yet", 144, -1, 2},
        {"scene index 24", 144, 24, 1},
        {"scene index -2", 144, -2, 1},
        {"huge scene index", 144, 0x7fffffff, 1},
        {"grade 5", 256, 5, 2},
        {"grade 6", 256, 6, 1},
        {"negative grade", 256, -1, 1},
        {"last bonus scene's grade 6", 256 + 176 * 23, 6, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFileImage image;
        // Current scene 3 is valid, so the value under test is the only bad one; the cases at 144
        // overwrite it.
        image.setHeaderWord(144, 3);
        image.setHeaderWord(c.offset, c.value);
        dir.write("saves/SLOT0.SAV", image.build());
        slots.refresh();
        EXPECT_EQ(slots.slots[0].status, c.status);
        SceneProgress progress;
        Game::OptionsBlock options = Game::defaultOptionsBlock();
        EXPECT_EQ(slots.readProgress(0, progress, &options), c.status == 2);
        if (c.status != 2) {
            EXPECT_EQ(progress.currentScene, -1) << "nothing read";
            EXPECT_EQ(progress.slots[0].grade, 0);
        }
    }
}

// Every slot that does not read as a save says so on stderr when it is read: its path and what is
// wrong with it. Empty slots and good saves say nothing.
TEST_F(SlotsTest, DamagedSlotsSayWhatIsWrongWhenRead) {
    SaveFileImage impossibleScene;
    impossibleScene.setHeaderWord(144, 40);
    SaveFileImage impossibleGrade;
    // Grade 9 for scene index 2; the message numbers scenes from 1, so it reads "scene 3".
    impossibleGrade.setHeaderWord(256 + 176 * 2, 9);
    auto tooManyRecords = SaveFileImage().build();
    // 0x40 in the count word's top byte gives 0x40000000, which is 1,073,741,824 records.
    tooManyRecords[SaveFileImage::RecordAreaOffset + 3] = 0x40;
    auto unparsable = SaveFileImage().build();
    unparsable[SaveFileImage::RecordAreaOffset] = 1; // one record of size 0
    dir.write("saves/SLOT0.SAV", SaveFileImage().build());
    dir.write("saves/SLOT1.SAV", std::vector<uint8_t>(69619, 0));
    dir.write("saves/SLOT2.SAV", impossibleScene.build());
    dir.write("saves/SLOT3.SAV", impossibleGrade.build());
    dir.write("saves/SLOT4.SAV", tooManyRecords);
    dir.write("saves/SLOT5.SAV", unparsable);
    dir.mkdir("saves/SLOT6.SAV");

    // Slot 0 is good and slot 7 is missing, so only slots 1..6 print, in slot order.
    const std::string lines = TestSupport::stderrOf([&] { slots.refresh(); });
    EXPECT_EQ(lines, "saves: slot " + slots.slots[1].path + ": wrong size (69619 bytes, not 69620)\n" +
                         "saves: slot " + slots.slots[2].path + ": impossible values (current scene 40)\n" +
                         "saves: slot " + slots.slots[3].path +
                         ": impossible values (grade 9 for scene 3)\n" + "saves: slot " +
                         slots.slots[4].path + ": impossible values (1073741824 records)\n" + "saves: slot " +
                         slots.slots[5].path + ": impossible values (record 0 is damaged)\n" +
                         "saves: slot " + slots.slots[6].path + ": cannot be read (Is a directory)\n");
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(slots.slots[k].status, 1) << k;

    // A slot damaged after the page listed it says so when it is loaded.
    dir.write("saves/SLOT0.SAV", std::string("x"));
    SceneProgress progress;
    // readProgress re-reads the file rather than trusting the listed status, and the message uses
    // the singular "byte".
    EXPECT_EQ(TestSupport::stderrOf([&] { EXPECT_FALSE(slots.readProgress(0, progress, nullptr)); }),
              "saves: slot " + slots.slots[0].path + ": wrong size (1 byte, not 69620)\n");
}

TEST_F(SlotsTest, ASlotThatCannotBeReadSaysWhy) {
    const std::string path = dir.write("saves/SLOT3.SAV", SaveFileImage().build());
    TestSupport::UnreadableFile guard(path);
    if (!guard.unreadable())
        GTEST_SKIP() << "file modes do not stop this test from reading";
    // A slot that cannot be opened is reported with the system's error text and marked with status
    // 1.
    const std::string lines = TestSupport::stderrOf([&] { slots.refresh(); });
    EXPECT_EQ(lines, "saves: slot " + slots.slots[3].path + ": cannot be read (Permission denied)\n");
    EXPECT_EQ(slots.slots[3].status, 1);
}

} // namespace
