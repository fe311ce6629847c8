#include "Game/Saves/save_file.h"
#include "Game/Saves/save_slots.h"
#include "tests/Game/FrontEnd/frontend_fixture.h"
#include "tests/support/log_text.h"
#include "tests/support/save_file_writer.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace FrontendTests;
using Game::Frontend;
using Game::FrontendAction;
namespace fs = std::filesystem;
namespace Word = Game::OptionWord;

TEST(ExpandPrompts, MarkersBecomeKeyNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"~cross~ Load ~cross~", "Enter Load Enter"},
        {"~up~~down~", "UpDown"},
        {"~triangle~ Back", "Esc Back"},
        {"no markers ~ here ~upp~", "no markers ~ here ~upp~"},
        {"~~up~~", "~Up~"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Frontend::expandPrompts(text), expected) << text;
}

// The sample front end with main's records: scene progress, run-time options and the eight slots in
// a save folder of its own. Slot 0 holds a completed scene 5 (index 4), slot 1 the same scene saved
// inside it (marker 3), slot 3 a file too short to be a save; the rest are empty.
struct SlotsFrontend : SampleFrontend {
    void SetUp() override {
        SampleFrontend::SetUp();
        for (size_t k = 0; k < 8; ++k)
            Game::ExeTables::instance().saveNames[k] = "SLOT" + std::to_string(k) + ".SAV";
        slots.setPaths(dir.file("saves"));
        writeSave(0, 4, -1, 1);
        writeSave(1, 4, 3, 1);
        dir.write("saves/SLOT3.SAV", std::vector<uint8_t>(100, 7));
        slots.refresh();
        words = Game::defaultOptionsBlock();
        frontend.options = &words;
        frontend.progress = &progress;
        frontend.saveSlots = &slots;
    }
    void writeSave(int slot, int32_t scene, int32_t marker, int32_t difficulty) {
        TestSupport::SaveFileImage image;
        image.setHeaderWord(144, scene);
        image.setHeaderWord(148, marker);
        image.setHeaderWord(248, difficulty);
        dir.write("saves/SLOT" + std::to_string(slot) + ".SAV", image.build());
    }
    std::string slotFile(int slot) const { return dir.file("saves/SLOT" + std::to_string(slot) + ".SAV"); }
    FrontendAction press(std::initializer_list<int32_t> inputs) {
        FrontendAction last;
        for (int32_t input : inputs)
            last = frontend.handleInput(input);
        return last;
    }

    TestSupport::TempDir dir;
    Game::SaveSlots slots;
    Game::SceneProgress progress;
    Game::OptionsBlock words{};
};

TEST_F(SlotsFrontend, LoadPageChoosesByTheSavedMarker) {
    frontend.showPage(4);
    EXPECT_EQ(press({Frontend::Accept}).kind, 0);
    EXPECT_EQ(frontend.page, 5);

    press({Frontend::Up});
    EXPECT_EQ(frontend.slotCursor, 7) << "up on slot 0 wraps";
    press({Frontend::Down});
    EXPECT_EQ(frontend.slotCursor, 0) << "down on slot 7 wraps";

    struct Case {
        int32_t slot, kind, scene;
        bool hasPath;
    };
    for (const Case& c :
         {Case{3, 0, 0, false}, Case{4, 0, 0, false}, Case{0, 1, 6, false}, Case{1, 2, 5, true}}) {
        progress = Game::SceneProgress();
        words = Game::defaultOptionsBlock();
        frontend.slotCursor = c.slot;
        const FrontendAction action = press({Frontend::Accept});
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.scene, c.scene);
        EXPECT_FALSE(action.useCheckpoint);
        EXPECT_EQ(action.savePath, c.hasPath ? slots.slots[1].path : "");
        EXPECT_EQ(frontend.page, 5);
        EXPECT_EQ(progress.currentScene, c.kind ? 4 : -1);
        EXPECT_EQ(words[Word::Difficulty], c.kind ? 1 : 0) << "the slot's difficulty comes with it";
    }

    // A slot listed as valid that no longer reads does nothing.
    fs::remove(slotFile(0));
    frontend.slotCursor = 0;
    progress = Game::SceneProgress();
    EXPECT_EQ(press({Frontend::Accept}).kind, 0);
    EXPECT_EQ(progress.currentScene, -1);

    // Back returns to the choice with its row kept; the slot cursor is kept across visits.
    frontend.showPage(4);
    press({Frontend::Down});
    EXPECT_EQ(frontend.loadChoice, 1);
    press({Frontend::Down, Frontend::Accept});
    frontend.slotCursor = 6;
    press({Frontend::Back});
    EXPECT_EQ(frontend.page, 4);
    EXPECT_EQ(frontend.loadChoice, 0);
    press({Frontend::Accept});
    EXPECT_EQ(frontend.page, 5);
    EXPECT_EQ(frontend.slotCursor, 6);
    press({Frontend::Back, Frontend::Back});
    EXPECT_EQ(frontend.page, 0);
}

// PLAY without a game runs the new game: brightness, difficulty, then a slot, which is written with
// the reset progress and starts scene 1.
TEST_F(SlotsFrontend, NewGameFromPlayWritesTheChosenSlot) {
    EXPECT_EQ(press({Frontend::Accept}).kind, 0);
    EXPECT_EQ(frontend.page, 20);
    EXPECT_TRUE(frontend.newGamePending);
    EXPECT_EQ(frontend.newGameReturnPage, 0);
    press({Frontend::Right, Frontend::Back});
    EXPECT_EQ(frontend.page, 0) << "back leaves the new game";
    EXPECT_FALSE(frontend.newGamePending);
    EXPECT_EQ(words[Word::Brightness], 6);

    press({Frontend::Accept, Frontend::Accept});
    EXPECT_EQ(frontend.page, 14);
    EXPECT_EQ(frontend.cursor.selected, 0);
    press({Frontend::Back});
    EXPECT_EQ(frontend.page, 20) << "back on the difficulty returns to the brightness";
    press({Frontend::Accept, Frontend::Down, Frontend::Accept});
    EXPECT_EQ(words[Word::Difficulty], 1);
    EXPECT_EQ(frontend.page, 6);
    EXPECT_EQ(frontend.saveMode, 0);

    frontend.slotCursor = 2;
    std::string log;
    FrontendAction action;
    log = logOf([&] { action = press({Frontend::Accept}); });
    // The list read again after the write names the damaged slot 3.
    EXPECT_EQ(log, "saves: slot " + slots.slots[3].path + ": wrong size (100 bytes, not 69620)\n");
    EXPECT_EQ(action.kind, 1);
    EXPECT_EQ(action.scene, 1);
    EXPECT_FALSE(action.useCheckpoint);
    EXPECT_FALSE(frontend.newGamePending);
    EXPECT_EQ(progress.currentScene, 0);
    EXPECT_EQ(progress.checkpointScene, -2);
    Game::SaveFile written;
    ASSERT_TRUE(written.load(slotFile(2)));
    const std::string title = "2)Scene 1 In Progress";
    EXPECT_EQ(written.title(), title);
    EXPECT_EQ(frontend.saveTitle(2), title);
    EXPECT_EQ(written.getInt32(144), 0);
    EXPECT_EQ(written.getInt32(148), -2);
    EXPECT_EQ(written.getInt32(248), 1);
    EXPECT_EQ(slots.slots[2].status, 2) << "the list was read again";

    // A game started: PLAY resumes it with the kept checkpoint.
    frontend.open();
    action = press({Frontend::Accept});
    EXPECT_EQ(action.kind, 1);
    EXPECT_EQ(action.scene, 1);
    EXPECT_TRUE(action.useCheckpoint);
}

TEST_F(SlotsFrontend, SaveTitleKeepsTwentyThreeCharacters) {
    progress.currentScene = 11;
    progress.checkpointScene = -1;
    EXPECT_EQ(frontend.saveTitle(7), "7)Scene 12 Complete");
    progress.checkpointScene = 11;
    const std::string title = frontend.saveTitle(0);
    EXPECT_EQ(title, "0)Scene 12 In Progress");
    EXPECT_TRUE(Game::SaveWriter::write(slots, 0, progress, &words, title + "XYZ", nullptr));
    Game::SaveFile written;
    ASSERT_TRUE(written.load(slotFile(0)));
    EXPECT_EQ(written.title(), (title + "XYZ").substr(0, 23));
    frontend.progress = nullptr;
    EXPECT_EQ(frontend.saveTitle(1), "1)Scene 1 In Progress");
}

// Leaving the save page, by accept or by back, in each mode; the new game's back writes nothing.
TEST_F(SlotsFrontend, SavePageLeavesByItsMode) {
    struct Case {
        int32_t mode, lastScene, input;
        int32_t kind, page;
        bool written;
    };
    const Case cases[] = {
        {0, -1, Frontend::Back, 1, 6, false},   {1, 19, Frontend::Back, 0, 7, false},
        {1, 3, Frontend::Back, 6, 6, false},    {2, -1, Frontend::Back, 0, 11, false},
        {1, 19, Frontend::Accept, 0, 7, true},  {1, 3, Frontend::Accept, 6, 6, true},
        {2, -1, Frontend::Accept, 0, 11, true}, {0, -1, Frontend::Accept, 1, 6, true},
    };
    for (const Case& c : cases) {
        fs::remove(slotFile(5));
        frontend.levelResult.scene = c.lastScene;
        progress.currentScene = 8;
        progress.checkpointScene = -1;
        frontend.openSavePage(c.mode);
        frontend.slotCursor = 5;
        const FrontendAction action = press({c.input});
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " input " + std::to_string(c.input));
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.scene, c.kind == 1 ? 1 : 0);
        EXPECT_EQ(frontend.page, c.page);
        EXPECT_EQ(fs::exists(slotFile(5)), c.written);
        if (c.mode == 0) {
            EXPECT_EQ(progress.checkpointScene, -2) << "the new game starts from a reset progress";
        }
    }

    // The in-game save carries the paused level's checkpoint.
    auto checkpoint = std::make_shared<Game::SaveFile>();
    checkpoint->globalScriptData.assign(Game::SaveFile::GlobalScriptDataSize, 0x5a);
    frontend.checkpoint = checkpoint;
    frontend.openSavePage(2);
    press({Frontend::Accept});
    Game::SaveFile written;
    ASSERT_TRUE(written.load(slotFile(5)));
    EXPECT_EQ(written.globalScriptData, checkpoint->globalScriptData);
}

// A slot that cannot be written (a folder stands at its path): the page stays with the list read
// again, so the player knows the game was not kept; back then leaves as usual (a new game then starts
// unsaved).
TEST_F(SlotsFrontend, FailedSaveKeepsThePage) {
    dir.mkdir("saves/SLOT2.SAV");
    dir.write("saves/SLOT2.SAV/inside", std::string("kept"));
    struct Case {
        int32_t mode, pageAfterBack, kindAfterBack;
    };
    for (const Case& c : {Case{0, 6, 1}, Case{1, 6, 6}, Case{2, 11, 0}}) {
        frontend.levelResult.scene = 4;
        frontend.openSavePage(c.mode);
        frontend.slotCursor = 2;
        slots.slots[2].status = 0; // stale; the failed save reads the list again
        FrontendAction action;
        const std::string log = logOf([&] { action = press({Frontend::Accept}); });
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(log, "menu: could not write save slot 2\nsaves: slot " + slots.slots[2].path +
                           ": cannot be read (Is a directory)\nsaves: slot " + slots.slots[3].path +
                           ": wrong size (100 bytes, not 69620)\n");
        EXPECT_EQ(action.kind, 0);
        EXPECT_EQ(frontend.page, 6);
        EXPECT_EQ(slots.slots[2].status, 1);
        action = press({Frontend::Back});
        EXPECT_EQ(action.kind, c.kindAfterBack);
        EXPECT_EQ(frontend.page, c.pageAfterBack);
    }
    EXPECT_TRUE(fs::is_directory(slotFile(2)));
    std::ifstream inside(slotFile(2) + "/inside");
    std::string kept;
    inside >> kept;
    EXPECT_EQ(kept, "kept");
}

// Without a slot record the new game starts at the difficulty page; scene select and page 4 are the
// other ways in, each with its own return page.
TEST_F(SlotsFrontend, NewGameEntriesAndNoSlots) {
    frontend.showPage(4);
    press({Frontend::Up, Frontend::Accept});
    EXPECT_EQ(frontend.page, 20);
    EXPECT_EQ(frontend.newGameReturnPage, 4);
    press({Frontend::Back});
    EXPECT_EQ(frontend.page, 4);

    frontend.beginNewGame(1);
    press({Frontend::Back});
    EXPECT_EQ(frontend.page, 1);

    frontend.saveSlots = nullptr;
    frontend.beginNewGame(0);
    const FrontendAction action = press({Frontend::Accept, Frontend::Accept});
    EXPECT_EQ(action.kind, 1);
    EXPECT_EQ(action.scene, 1);
    EXPECT_FALSE(frontend.newGamePending);
    EXPECT_EQ(progress.checkpointScene, -2);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.file("saves")))
        ++files;
    EXPECT_EQ(files, 3u) << "no slot was written";

    // Without the progress PLAY starts scene 1 at once.
    frontend.progress = nullptr;
    frontend.open();
    const FrontendAction play = press({Frontend::Accept});
    EXPECT_EQ(play.kind, 1);
    EXPECT_TRUE(play.useCheckpoint);
}

// The slot list: the bar on the selected slot (darker on the save page over a level), each slot's
// scene and title or its state, the selected save's state and difficulty, and the prompts with the
// key names.
TEST_F(SlotsFrontend, SlotListDrawing) {
    frontend.showPage(4);
    press({Frontend::Accept});
    frontend.slotCursor = 0;
    std::vector<Renderer::UiQuad> quads;
    frontend.draw(quads);
    const float h = 0.04f * 0.7f;
    EXPECT_THAT(pictureLines(quads, stores()),
                testing::Contains(plainLine(0.14f, 0.1895f, 0.83f, 0.1895f + h + 0.005f, "ff969696")))
        << dump(quads);
    auto glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.19f), "SCENE5LVL5LVL5A");
    EXPECT_EQ(textAt(glyphs, 0.25f), "SCENE5LVL5LVL5A");
    EXPECT_EQ(textAt(glyphs, 0.31f), "EMPTY");
    EXPECT_EQ(textAt(glyphs, 0.37f), "CORRUPT");
    EXPECT_EQ(textAt(glyphs, 0.73f), "COMPLETENORMAL") << "the state without its first character";
    EXPECT_EQ(textAt(glyphs, 0.86f), "UPDOWNSELECTESCBACK");
    EXPECT_EQ(textAt(glyphs, 0.91f), "ENTERLOAD");
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.19f) < 1e-5f) {
            EXPECT_EQ(g.colour, 0xff000000u);
        }

    frontend.openSavePage(2);
    frontend.slotCursor = 1;
    quads.clear();
    frontend.draw(quads);
    EXPECT_THAT(pictureLines(quads, stores()),
                testing::Contains(plainLine(0.14f, 0.2495f, 0.83f, 0.2495f + h + 0.005f, "ff463232")));
    glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.73f), "INPROGRESSNORMAL");
    EXPECT_EQ(textAt(glyphs, 0.86f), "UPDOWNSELECTESCSKIP");
    EXPECT_EQ(textAt(glyphs, 0.91f), "ENTERSAVE");

    // The sample's first two scenes by their titles and subtitles.
    writeSave(6, 0, -1, 0);
    writeSave(7, 1, -1, 0);
    slots.refresh();
    quads.clear();
    frontend.draw(quads);
    glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.55f), "SCENE1SAMPLESCENETHEYARD");
    EXPECT_EQ(textAt(glyphs, 0.61f), "SCENE2SAMPLESCENETHEALLEY");

    // Without a slot record every row is empty.
    frontend.saveSlots = nullptr;
    quads.clear();
    frontend.draw(quads);
    glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.19f), "EMPTY");
    EXPECT_EQ(textAt(glyphs, 0.73f), "");
}

} // namespace
