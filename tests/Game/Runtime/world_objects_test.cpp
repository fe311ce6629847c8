/*
 * Exercises the level runtime's world objects: doors, pickups and swaps, save points, thrown and
 * dropped items, severed heads, carriable gas cans, scripted movers and the timer text. Most tests
 * build a fresh Level fixture, which loads the test level with object instances added and a model
 * library read from its model file. They then drive LevelRuntime::update with a player snapshot
 * and check runtime fields together with the lines the runtime writes. Direct calls such as
 * throwItem or severHead print to stderr, so those tests capture stderr to read the lines. Each
 * case builds its own level, so no state carries from one case to the next.
 */
#include "Assets/game_text.h"
#include "Assets/txd_reader.h"
#include "Game/Characters/dff_library.h"
#include "Game/Runtime/level_runtime.h"
#include "Renderer/mesh.h"
#include "tests/support/gxt_writer.h"
#include "tests/support/sample_character.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Game::LevelRuntime;
using Math::Vector3;
using TestSupport::TestLevel;

// The test level loaded, with the model file read as the hunters' spawn would read it.
struct Level : TestLevel {
    // Text returned by load(); the first test searches it for the door, halo and pickup summaries.
    std::string loadLines;

    Level() {
        // The instances are added to the files before load() reads them, so the doors, items,
        // mover and gas can exist in the loaded runtime.
        TestSupport::addObjectInstances(files);
        loadLines = load();
        Game::Character::LoadOptions options;
        options.modelPath = levelFolder() + "pak/modelspc.dff";
        // The model library is replaced after loading, and placed or put-down items take their
        // models from it; the failed-swap test resets it to make putting down impossible.
        runtime->modelLibrary = Game::DffLibrary::load(options);
    }
    LevelRuntime& rt() { return *runtime; }
    const Game::EntityType* type(const char* name) { return rt().entityTypes.find(name); }
    // Places an item and returns its index; the placement's line is dropped.
    size_t place(const char* typeName, const Vector3& at, int32_t rounds = -1) {
        // The placement line is captured and thrown away so it does not mix into lines a test
        // compares. The returned index assumes placeWorldItem appended the new item at the end.
        testing::internal::CaptureStderr();
        rt().placeWorldItem(type(typeName), at, 0.0f, "", rounds);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(rt().worldItems.empty());
        return rt().worldItems.size() - 1;
    }
    // A snapshot of the player standing with feet at the given point, as update expects.
    Game::PlayerSnapshot at(const Vector3& feet) { return playerAt(feet, 1.0f); }
};

// With the object instances loaded: one 1 m door, no halo because the level lacks the front-end
// texture, two pickups, and the single mover cart01.
TEST(WorldObjects, LoadBuildsDoorsItemsAndMovers) {
    Level level;
    EXPECT_NE(level.loadLines.find("doors: 1 door01 at (-15, 0, 1) 1 m wide;\n"), std::string::npos)
        << level.loadLines;
    EXPECT_NE(level.loadLines.find("runtime: no halo texture in pictures/frontend_pc.txd\n"),
              std::string::npos);
    EXPECT_NE(level.loadLines.find(", pickups 2\n"), std::string::npos) << level.loadLines;
    ASSERT_EQ(level.rt().movers.size(), 1u);
    EXPECT_EQ(level.rt().movers[0].name, "cart01");
    ASSERT_EQ(level.rt().worldItems.size(), 2u);
    EXPECT_EQ(level.rt().worldItems[0].type, level.type("Pistol_(CT)"));
    EXPECT_GE(level.rt().worldItems[0].instanceId, 0);
}

// Front-end pictures the caller has decoded already stand in for reading the dictionary (the test level
// has none): the halo is taken from them, nothing else is, and the runtime keeps no pointer to them.
TEST(WorldObjects, ItemHalosComeFromTheCallersFrontEndPictures) {
    // The plain TestLevel is used here, without the fixture's object instances or model library.
    TestLevel level;
    std::vector<Assets::TxdImage> pictures(2);
    pictures[0].name = "radar";
    pictures[1].name = "halo";
    for (Assets::TxdImage& picture : pictures) {
        picture.width = 2;
        picture.height = 2;
        // Sixteen bytes are 2 × 2 pixels at four bytes each.
        picture.pixels.assign(16, 200);
    }
    LevelRuntime::Setup setup = level.setup();
    setup.frontEndPictures = &pictures;
    const std::string lines = level.load(setup);
    // With the caller's pictures present, the missing-dictionary line is not written.
    EXPECT_EQ(lines.find("no halo texture"), std::string::npos) << lines;
    EXPECT_NE(level.runtime->itemTextures.find("halo"), nullptr);
    EXPECT_EQ(level.runtime->itemTextures.find("radar"), nullptr);
    // The setup pointer is cleared during load, so the vector may go out of scope afterwards.
    EXPECT_EQ(level.runtime->setup.frontEndPictures, nullptr);
}

// The default game text a caller has read already stands for reading "pc_game.gxt"; a text in the
// setup's language still comes first, and the runtime keeps no pointer to the caller's table.
TEST(WorldObjects, TheCallersDefaultGameTextStandsForTheFile) {
    // Each case states which files exist, the language suffix, whether the caller supplies a
    // table, and the checkpoint text expected to win.
    struct Case {
        const char* what;
        const char* languageSuffix;
        bool languageFile;
        bool defaultFile;
        bool callersTable;
        const char* checkpointText;
    } cases[] = {
        {"the caller's table, not the file", "", false, true, true, "Given"},
        {"the caller's table without a file", "", false, false, true, "Given"},
        {"the language's own file first", "_ger", true, true, true, "Sprache"},
        {"the caller's table when the language has no file", "_ger", false, true, true, "Given"},
        {"the file without a table", "", false, true, false, "Disk"},
        {"neither", "", false, false, false, ""},
    };
    // The caller's table is parsed once and shared by every case; it holds only CHEKPNT.
    const Assets::GameText given =
        Assets::GameText::parse(TestSupport::writeGxt({{"CHEKPNT", u"Given"}}), "given").value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLevel level;
        // The default file is removed first so only the case's flags decide which sources exist.
        level.files.rootFiles.erase("levels/GLOBAL/PC_TEXT/pc_game.gxt");
        if (c.defaultFile)
            level.files.rootFiles["levels/GLOBAL/PC_TEXT/pc_game.gxt"] =
                TestSupport::writeGxt({{"CHEKPNT", u"Disk"}});
        if (c.languageFile)
            level.files.rootFiles["levels/GLOBAL/PC_TEXT/pc_game_ger.gxt"] =
                TestSupport::writeGxt({{"CHEKPNT", u"Sprache"}});
        LevelRuntime::Setup setup = level.setup();
        setup.languageSuffix = c.languageSuffix;
        if (c.callersTable)
            setup.defaultGameText = &given;
        level.load(setup);
        // The "neither" case expects an empty checkpoint text.
        EXPECT_EQ(level.runtime->checkpointText, c.checkpointText);
        EXPECT_EQ(level.runtime->setup.defaultGameText, nullptr);
    }
}

// What a caller hands over instead of the whole dictionary: copies of the pictures named "halo" in any
// letter case, in order, and nothing named only like it.
TEST(WorldObjects, KeptFrontEndPicturesAreTheHalosInAnyCase) {
    std::vector<Assets::TxdImage> pictures;
    // "halo2" and "ahalo" only contain the word and must be dropped, as must the empty name;
    // "HALO" and "Halo" differ only in case and must be kept.
    for (const char* name : {"radar", "HALO", "halo2", "Halo", "ahalo", ""}) {
        Assets::TxdImage& picture = pictures.emplace_back();
        picture.name = name;
        picture.width = 1;
        picture.height = 1;
        // Each picture is filled with its 1-based position, so the pixels show which source was
        // copied: "HALO" holds 2 and "Halo" holds 4.
        picture.pixels.assign(4, uint8_t(pictures.size()));
    }
    // kept holds copies, so comparing pixels with the sources proves both the content and the
    // order.
    const std::vector<Assets::TxdImage> kept = LevelRuntime::keptFrontEndPictures(pictures);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, "HALO");
    EXPECT_EQ(kept[0].pixels, pictures[1].pixels);
    EXPECT_EQ(kept[1].name, "Halo");
    EXPECT_EQ(kept[1].pixels, pictures[3].pixels);
    EXPECT_EQ(pictures[3].pixels.size(), 4u) << "the caller's pictures stay whole";
}

TEST(WorldObjects, SavePointIsTakenATenthOfASecondAfterItWasEntered) {
    struct Case {
        const char* what;
        std::vector<float> activatedAgo; // per save point, seconds before the update; < 0 not entered
        std::vector<float> dts;          // updates after the activation
        int32_t takenAt;                 // the update (index into dts) that takes one; -1 none
        size_t reached;                  // which save point's number it reports
    } cases[] = {
        {"entered, then 0.05 s and 0.06 s", {0.0f}, {0.05f, 0.06f}, 1, 0},
        {"exactly 0.1 s later is not yet", {0.0f}, {0.1f}, -1, 0},
        {"two in one frame: the later", {0.0f, 0.0f}, {0.2f}, 0, 1},
    };
    for (const Case& c : cases) {
        Level level;
        LevelRuntime& rt = level.rt();
        std::vector<size_t> savePoints;
        for (size_t i = 0; i < rt.triggers.size(); ++i)
            if (rt.triggers[i].isSavePoint)
                savePoints.push_back(i);
        ASSERT_FALSE(savePoints.empty());
        // A copy with a new instance id stands for a second save point, so two can fire in the
        // same frame.
        if (c.activatedAgo.size() > 1) { // a second save point, as a spawned one is made
            LevelRuntime::Trigger second = rt.triggers[savePoints[0]];
            second.instanceId = 77;
            rt.triggers.push_back(second);
            savePoints.push_back(rt.triggers.size() - 1);
        }
        Renderer::Mesh marker;
        // Only the first save point gets a marker, and its visibility is checked on every update.
        rt.triggers[savePoints[0]].markerMeshes = {&marker};
        for (size_t i = 0; i < c.activatedAgo.size(); ++i)
            rt.triggers[savePoints[i]].activationTime = rt.clock - c.activatedAgo[i];
        for (size_t u = 0; u < c.dts.size(); ++u) {
            // The report is cleared before each update so it reflects that update only.
            rt.savePointReached = -1;
            // The player stands far away, so the save point cannot be entered again during the
            // updates.
            level.update(c.dts[u], level.at({20, 0, 20})); // the player has left again
            // Case one: 0.05 s is not past 0.1 s, but 0.05 + 0.06 = 0.11 s is, so update 1 takes
            // it. Case two: exactly 0.1 s is not enough, because the wait must be exceeded.
            const bool taken = int32_t(u) == c.takenAt;
            EXPECT_EQ(rt.savePointReached, taken ? rt.triggers[savePoints[c.reached]].instanceId : -1)
                << c.what << " update " << u;
            // This parses as (!taken && takenAt < 0) ? true : u < takenAt. With no take the marker
            // stays visible; otherwise it is visible only on updates before the taking one.
            EXPECT_EQ(marker.visible, !taken && c.takenAt < 0 ? true : int32_t(u) < c.takenAt) << c.what;
            if (taken) {
                EXPECT_EQ(rt.screenMessages.gameTextKey, "CHEKPNT") << c.what;
                EXPECT_EQ(rt.screenMessages.gameText, "Checkpoint") << c.what;
                // Even in the two-point case, where the later one is reported, the first save
                // point ends up disabled.
                EXPECT_TRUE(rt.triggers[savePoints[0]].disabled);
            }
        }
        // Cases with no take have nothing to check afterwards.
        if (c.takenAt < 0)
            continue;
        // A taken save point stays taken and hidden; nothing is reported again.
        rt.savePointReached = -1;
        level.update(0.5f, level.at({20, 0, 20}));
        EXPECT_EQ(rt.savePointReached, -1) << c.what;
    }
}

TEST(WorldObjects, DoorBangsAboveAThousandAreHeardInTheNextUpdate) {
    // 1000 exactly is not a bang and 1000.5 is, because the threshold is strictly above a
    // thousand.
    for (const float value : {1000.0f, 1000.5f}) {
        Level level;
        LevelRuntime& rt = level.rt();
        // The listener stands near the door at (-15, 0, 1); only the AI sound list is checked
        // here.
        Game::Hunter& hunter = level.addHunter("listener", {-14, 0, 3});
        (void)hunter;
        // The event is pushed directly for door 0 and consumed by the next update.
        rt.doors.events.push_back({0, Game::Doors::kBanged, value});
        level.update(0.02f);
        const bool bang = value > 1000.0f;
        ASSERT_EQ(rt.aiSounds.size(), bang ? 1u : 0u) << value;
        if (bang) {
            EXPECT_EQ(rt.aiSounds[0].name, "DOOR_BANG");
            EXPECT_EQ(rt.aiSounds[0].position, rt.doors.doors[0].position);
        }
        // The bang's sample goes to the session whatever the queue holds.
        const std::vector<Game::QueuedSound> sounds = rt.takeSoundRequests();
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].name, "#246");
        EXPECT_EQ(sounds[0].priority, 0.5f);
        EXPECT_EQ(sounds[0].attenuated, 1);
        // The AI sound from the bang lasts one update only.
        level.update(0.02f);
        EXPECT_TRUE(rt.aiSounds.empty()); // heard in that update, then cleared
    }
}

TEST(WorldObjects, AnItemPlacedInTheAirLiesOnTheFloorAndFallsThere) {
    Level level;
    LevelRuntime& rt = level.rt();
    // Placed 3 m up, the item is put on the floor at y = 0 and keeps the 3 m as fallHeight, so it
    // is drawn falling.
    const size_t i = level.place("Pistol_(CT)", {2, 3, -6});
    const Game::WorldItem& item = rt.worldItems[i];
    EXPECT_NEAR(item.position.y, 0.0f, 1e-4f);
    EXPECT_NEAR(item.fallHeight, 3.0f, 1e-4f);
    ASSERT_TRUE(item.model);
    // Standing on it, the player cannot take it before it has landed.
    const Game::PlayerSnapshot player = level.at({2, 0, -6});
    level.update(0.1f, player);
    // After 0.1 s the speed is 2.5 m/s, so the drop accelerates at 25 m/s².
    EXPECT_FLOAT_EQ(rt.worldItems[i].fallSpeed, 2.5f);
    // The height is reduced by the updated speed: 3 − 2.5 × 0.1 = 2.75.
    EXPECT_NEAR(rt.worldItems[i].fallHeight, 2.75f, 1e-4f);
    EXPECT_FALSE(rt.worldItems[i].taken);
    std::string lines;
    // At 25 m/s², 3 m takes about 0.49 s, well within 30 frames; the loop stops once the item is
    // taken.
    for (int frame = 0; frame < 30 && !rt.worldItems[i].taken; ++frame)
        lines += level.update(0.1f, player);
    EXPECT_TRUE(rt.worldItems[i].taken);
    EXPECT_EQ(rt.worldItems[i].fallHeight, 0.0f);
    EXPECT_NE(lines.find("[runtime] picked up Pistol_(CT) (CT_GLOCK 40) +8 rounds\n"), std::string::npos)
        << lines;
    EXPECT_EQ(rt.heldItem, level.type("Pistol_(CT)"));
}

TEST(WorldObjects, FirstAidIsTakenOnlyBelowFullHealth) {
    // Pairs give health before and after: at full health nothing is taken; 80 is capped at 100; 30
    // gains 50 and reaches 80.
    const std::pair<float, float> cases[] = {{100.0f, 100.0f}, {80.0f, 100.0f}, {30.0f, 80.0f}};
    for (const auto& [health, after] : cases) {
        Level level;
        LevelRuntime& rt = level.rt();
        const size_t i = level.place("FirstAid_(CT)", {2, 0, -6});
        rt.playerHealth = health;
        level.update(0.02f, level.at({2, 0, -6}));
        EXPECT_EQ(rt.worldItems[i].taken, health < 100.0f) << health;
        EXPECT_EQ(rt.playerHealth, after) << health;
        // First aid is used at once and never added to the inventory.
        EXPECT_TRUE(rt.inventory.empty());
    }
}

TEST(WorldObjects, RoundsOfALyingFirearm) {
    // −1 means the type's default, 8 for this pistol; an explicit 7 is kept, and 0 is still picked
    // up and gives nothing.
    const std::pair<int32_t, int32_t> cases[] = {{-1, 8}, {7, 7}, {0, 0}};
    for (const auto& [rounds, given] : cases) {
        Level level;
        const size_t i = level.place("Pistol_(CT)", {2, 0, -6}, rounds);
        const std::string lines = level.update(0.02f, level.at({2, 0, -6}));
        EXPECT_TRUE(level.rt().worldItems[i].taken) << rounds;
        EXPECT_NE(lines.find("+" + std::to_string(given) + " rounds"), std::string::npos) << lines;
    }
}

TEST(WorldObjects, SwapPromptThenSwapPutsTheOccupantAtTheFeet) {
    Level level;
    LevelRuntime& rt = level.rt();
    // The pistol already fills the slot the pump gun needs, so walking onto the pump gun offers a
    // swap rather than a pickup.
    rt.inventory = {level.type("Pistol_(CT)")};
    rt.heldItem = level.type("Pistol_(CT)");
    const size_t shotgun = level.place("Pumpgun_(CT)", {2, 0, -6});
    const Game::PlayerSnapshot player = level.at({2, 0, -6});

    std::string lines;
    // Five updates of standing still yield exactly one prompt line, so the prompt is written only
    // when it first appears.
    for (int frame = 0; frame < 5; ++frame)
        lines += level.update(0.1f, player);
    EXPECT_EQ(lines, "[runtime] Swap for Shotgun (Pistol_(CT) in its slot)\n"); // the game text's item name
    EXPECT_EQ(rt.swapPrompt.slot, 2);
    EXPECT_EQ(rt.swapPrompt.number, 45);
    EXPECT_EQ(rt.screenMessages.gameTextKey, "SWAPINV");
    EXPECT_FALSE(rt.worldItems[shotgun].taken);

    // The prompt's item is kept by index: growing the list past its capacity leaves it valid.
    const size_t capacity = rt.worldItems.capacity();
    while (rt.worldItems.capacity() == capacity)
        level.place("Brick_(CT)", {15, 0, 15});
    // The prompt survives the reallocation and is not written again.
    lines = level.update(0.1f, player);
    EXPECT_EQ(lines, "");

    // The swap request is raised for one update only.
    rt.swapRequested = true;
    const size_t before = rt.worldItems.size();
    lines = level.update(0.1f, player);
    rt.swapRequested = false;
    EXPECT_NE(lines.find("[runtime] swapped Pistol_(CT) for Pumpgun_(CT)\n"), std::string::npos) << lines;
    EXPECT_TRUE(rt.worldItems[shotgun].taken);
    EXPECT_EQ(rt.inventory, std::vector<const Game::EntityType*>{level.type("Pumpgun_(CT)")});
    // The only new item is the pistol put down at the player's feet.
    ASSERT_EQ(rt.worldItems.size(), before + 1);
    const Game::WorldItem& pistol = rt.worldItems.back();
    EXPECT_EQ(pistol.type, level.type("Pistol_(CT)"));
    // The put-down pistol is blocked, so the next update does not pick it straight back up.
    EXPECT_TRUE(pistol.pickUpBlocked);
    // Not taken again while the player stays; out of reach and back, it is offered (a swap again).
    level.update(0.1f, player);
    EXPECT_TRUE(rt.worldItems.back().pickUpBlocked);
    // At (6, 0, -6) the player is 4 m away, out of reach, and that clears the block.
    level.update(0.1f, level.at({6, 0, -6}));
    EXPECT_FALSE(rt.worldItems.back().pickUpBlocked);
    lines = level.update(0.1f, player);
    // Back on it, the pistol is offered as a swap for the pump gun now held.
    EXPECT_NE(lines.find("(Pumpgun_(CT) in its slot)"), std::string::npos) << lines;
}

TEST(WorldObjects, TwoSwapsInOneUpdatePutBothDown) {
    Level level;
    LevelRuntime& rt = level.rt();
    rt.inventory = {level.type("Pistol_(CT)")};
    // Both items lie 0.2 m apart, within reach of the same spot, so one request swaps twice in a
    // single update.
    level.place("Pumpgun_(CT)", {2, 0, -6});
    level.place("Pistol_(CT)", {2.2f, 0, -6});
    rt.swapRequested = true;
    const size_t before = rt.worldItems.size();
    const std::string lines = level.update(0.1f, level.at({2, 0, -6}));
    EXPECT_NE(lines.find("swapped Pistol_(CT) for Pumpgun_(CT)"), std::string::npos) << lines;
    EXPECT_NE(lines.find("swapped Pumpgun_(CT) for Pistol_(CT)"), std::string::npos) << lines;
    // Each swap puts its displaced item down, and both new items are blocked from pickup.
    ASSERT_EQ(rt.worldItems.size(), before + 2);
    EXPECT_TRUE(rt.worldItems[before].pickUpBlocked);
    EXPECT_TRUE(rt.worldItems[before + 1].pickUpBlocked);
}

// An item that cannot be put down stays in the inventory beside the one taken up.
TEST(WorldObjects, ASwapWhosePutDownFailsSaysSoAndKeepsTheItem) {
    Level level;
    LevelRuntime& rt = level.rt();
    rt.inventory = {level.type("Pistol_(CT)")};
    level.place("Pumpgun_(CT)", {2, 0, -6});
    // Without a model library the displaced pistol cannot become a world item.
    rt.modelLibrary.reset(); // nothing can be put down any more
    rt.swapRequested = true;
    const size_t items = rt.worldItems.size();
    const std::string lines = level.update(0.1f, level.at({2, 0, -6}));
    EXPECT_NE(lines.find("[runtime] Pistol_(CT) could not be put down\n"), std::string::npos) << lines;
    EXPECT_EQ(rt.worldItems.size(), items);
    // The item taken up comes first and the kept pistol follows it.
    EXPECT_EQ(rt.inventory,
              (std::vector<const Game::EntityType*>{level.type("Pumpgun_(CT)"), level.type("Pistol_(CT)")}));
}

// One thrown-item case: what is thrown from where at what velocity, and what its landing must
// produce.
struct Throw {
    const char* what;
    const char* type;
    Vector3 from;
    Vector3 velocity;
    const char* lineEnd; // the landing line's end; null: no landing line
    const char* noise;   // null: none
    float volume;        // of the landing sound; 0: none
    bool liesThere;
};

TEST(WorldObjects, ThrownItemsLand) {
    // Fast cases strike at 8.75 + 1.25 = 10 m/s, covering 0.5 m in the step from 0.3 m. The slow
    // brick strikes at 3 m/s, covering 0.15 m from 0.1 m; it gives a quieter sound, 0.2 against
    // 0.5, and no AI noise. The case off the world starts below the level, writes no landing line
    // and leaves no item.
    const Throw cases[] = {
        // Gravity adds 1.25 m/s in the first 0.05 s step, in which each of these strikes the floor.
        {"brick, fast",
         "Brick_(CT)",
         {0, 0.3f, 0},
         {0, -8.75f, 0},
         ", LURE_THROWN_MEDIUM\n",
         "LURE_THROWN_MEDIUM",
         0.5f,
         true},
        {"brick, slow", "Brick_(CT)", {0, 0.1f, 0}, {0, -1.75f, 0}, ")\n", nullptr, 0.2f, true},
        {"bottle",
         "Bottle_(CT)",
         {0, 0.3f, 0},
         {0, -8.75f, 0},
         ", LURE_THROWN_MEDIUM\n",
         "LURE_THROWN_MEDIUM",
         0.5f,
         false},
        {"gore",
         "Gore_(CT)",
         {0, 0.3f, 0},
         {0, -8.75f, 0},
         ", LURE_THROWN_LOW\n",
         "LURE_THROWN_LOW",
         0.0f,
         true},
        {"off the world", "Brick_(CT)", {30, -499, 30}, {0, -30, 0}, nullptr, nullptr, 0.0f, false},
    };
    for (const Throw& c : cases) {
        Level level;
        LevelRuntime& rt = level.rt();
        rt.inventory = {level.type(c.type)};
        rt.heldItem = level.type(c.type);
        testing::internal::CaptureStderr();
        // Throwing takes the held item out of the inventory and writes the throw line.
        rt.throwItem(c.from, c.velocity);
        const std::string thrown = testing::internal::GetCapturedStderr();
        EXPECT_NE(thrown.find(std::string("[runtime] threw ") + c.type + " at ("), std::string::npos)
            << thrown;
        EXPECT_TRUE(rt.inventory.empty()) << c.what;
        const size_t items = rt.worldItems.size();
        std::string lines;
        std::vector<Game::QueuedSound> sounds;
        std::vector<Game::AiSoundEvent> noises;
        // Up to five 0.05 s steps are run, stopping once nothing is in flight.
        for (int frame = 0; frame < 5 && !rt.thrownItems.empty(); ++frame) {
            // AI sounds are cleared before each step so every noise is collected once.
            rt.aiSounds.clear();
            testing::internal::CaptureStderr();
            rt.updateThrownItems(0.05f, rt.world());
            lines += testing::internal::GetCapturedStderr();
            for (const auto& s : rt.takeSoundRequests())
                sounds.push_back(s);
            noises.insert(noises.end(), rt.aiSounds.begin(), rt.aiSounds.end());
        }
        EXPECT_TRUE(rt.thrownItems.empty()) << c.what;
        const size_t landed = lines.find(std::string("[runtime] ") + c.type + " landed at (");
        EXPECT_EQ(landed != std::string::npos, c.lineEnd != nullptr) << c.what << ": " << lines;
        if (c.lineEnd && landed != std::string::npos) {
            EXPECT_EQ(
                lines.substr(lines.find('\n', landed) + 1 - std::strlen(c.lineEnd), std::strlen(c.lineEnd)),
                c.lineEnd)
                << c.what << ": " << lines;
        }
        EXPECT_EQ(noises.size(), c.noise ? 1u : 0u) << c.what;
        if (c.noise && !noises.empty()) {
            EXPECT_EQ(noises[0].name, c.noise);
        }
        EXPECT_EQ(sounds.size(), c.volume > 0.0f ? 1u : 0u) << c.what;
        if (!sounds.empty()) {
            EXPECT_FLOAT_EQ(sounds[0].volume, c.volume) << c.what;
        }
        // The bottle and the throw off the world leave no world item; the others lie where they
        // landed.
        EXPECT_EQ(rt.worldItems.size(), items + (c.liesThere ? 1 : 0)) << c.what;
    }
}

TEST(WorldObjects, AThrowThroughAChestHitsTheHunterAndLandsThere) {
    Level level;
    LevelRuntime& rt = level.rt();
    Game::Hunter& hunter = level.addHunter("target", {5, 0, 5});
    const float health = hunter.health;
    rt.inventory = {level.type("Brick_(CT)")};
    rt.heldItem = level.type("Brick_(CT)");
    testing::internal::CaptureStderr();
    // At 10 m/s the brick reaches the hunter at x = 5 after 0.2 s, and at 25 m/s² its height then
    // is 1 + 2.5 × 0.2 − 12.5 × 0.04 = 1.0 m.
    rt.throwItem({3, 1, 5}, {10, 2.5f, 0}); // about chest height when it passes the hunter
    for (int frame = 0; frame < 10 && !rt.thrownItems.empty(); ++frame)
        rt.updateThrownItems(0.05f, rt.world());
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(rt.thrownItems.empty());
    // The brick hits the hunter, taking 15 health.
    EXPECT_NEAR(health - hunter.health, 15.0f, 1e-3f);
    const size_t landed = lines.find("[runtime] Brick_(CT) landed at (");
    ASSERT_NE(landed, std::string::npos) << lines;
    // 32 is the length of "[runtime] Brick_(CT) landed at (", so stof reads the landing x.
    const float x = std::stof(lines.substr(landed + 32));
    EXPECT_NEAR(x, 5.0f, 0.5f) << lines; // where it struck, not beyond
    // The burst starts where the brick struck, facing back along its path.
    ASSERT_EQ(rt.fx.instances.size(), 1u);
    const Game::FxSystem::Instance& burst = rt.fx.instances[0];
    EXPECT_EQ(burst.effect, rt.fx.findEffect("FXP002"));
    EXPECT_TRUE(burst.started);
    EXPECT_NEAR(burst.position.x, x, 1e-3f);
    EXPECT_NEAR(burst.position.y, 1.0f, 0.5f);
    // The brick travelled along +x, so a direction facing back along its path points to −x.
    EXPECT_LT(burst.scriptDirection.x, -0.9f);
    ASSERT_FALSE(rt.worldItems.empty());
    EXPECT_EQ(rt.worldItems.back().type, level.type("Brick_(CT)"));
    EXPECT_NEAR(rt.worldItems.back().position.x, x, 1e-3f);
}

TEST(WorldObjects, AThrownHeadSplashesBloodWhereItStrikesTheLevel) {
    struct Case {
        const char* what;
        const char* type;
        float downSpeed;  // before the step's gravity
        float splashSize; // 0: no splash
    } cases[] = {
        // One 0.02 s step from 1 cm above the floor adds 0.5 m/s: 0.9, 6.5 and 20.5 m/s at impact.
        {"head at 0.9 m/s", "Severed_Head_(CT)", 0.4f, 0.0f},
        {"head at 6.5 m/s", "Severed_Head_(CT)", 6.0f, 0.3f + 5.5f * 0.25f / 11.0f},
        {"head at 20.5 m/s", "Severed_Head_(CT)", 20.0f, 0.55f},
        {"brick at 6.5 m/s", "Brick_(CT)", 6.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Level level;
        LevelRuntime& rt = level.rt();
        Game::ThrownItem item;
        item.type = level.type(c.type);
        // One centimetre above the floor, the single step always reaches the floor.
        item.position = {0, 0.01f, 0};
        item.velocity = {0, -c.downSpeed, 0};
        rt.thrownItems.push_back(item);
        testing::internal::CaptureStderr();
        rt.updateThrownItems(0.02f, rt.world());
        const std::string lines = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(rt.thrownItems.empty()) << c.what << ": " << lines;
        if (c.splashSize == 0.0f) {
            EXPECT_TRUE(rt.decalRequests.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(rt.decalRequests.size(), 1u) << c.what;
        const LevelRuntime::DecalRequest& splash = rt.decalRequests[0];
        EXPECT_EQ(splash.kind, 2) << c.what;
        // The splash lies on the floor with its normal pointing straight up.
        EXPECT_NEAR(splash.position.y, 0.0f, 1e-4f) << c.what; // on the floor
        EXPECT_NEAR(splash.normal.y, 1.0f, 1e-4f) << c.what;
        EXPECT_NEAR(splash.size, c.splashSize, 1e-5f) << c.what;
    }
}

TEST(WorldObjects, ADeadHuntersWeaponFallsInFrontOfIt) {
    for (const bool setByScript : {false, true}) {
        Level level;
        LevelRuntime& rt = level.rt();
        // Yaw 0 makes the hunter's forward −z.
        Game::Hunter& hunter = level.addHunter("gunman", {2, 0, -6}, 0.0f);
        hunter.heldItemType = level.type("Pistol_(CT)");
        if (setByScript)
            rt.hunterDropAmmo[&hunter] = 3;
        // Setting the state directly is enough; the next update handles the drop.
        hunter.state = Game::HunterState::Dead;
        const std::string lines = level.update(0.02f);
        EXPECT_NE(lines.find("[runtime] gunman dropped Pistol_(CT)\n"), std::string::npos) << lines;
        EXPECT_EQ(hunter.heldItemType, nullptr);
        const Game::WorldItem& item = rt.worldItems.back();
        EXPECT_EQ(item.type, level.type("Pistol_(CT)"));
        EXPECT_EQ(item.rounds, setByScript ? 3 : 8);
        EXPECT_NEAR(item.position.x, 2.0f, 1e-4f);
        EXPECT_NEAR(item.position.z, -6.6f, 1e-4f); // 0.6 m along its forward (-sin, -cos) of yaw 0
    }
}

TEST(WorldObjects, SeveringAHeadLeavesItLyingInFrontWithAnEntity) {
    for (const bool headType : {true, false}) {
        TestLevel level;
        // hunter01's body becomes the skinned figure, whose bone 1001 carries the head Test_HedM1.
        std::vector<uint8_t>& models = level.files.levelFiles["pak/modelspc.dff"];
        // The rigid body clump's bytes are found in the model file and replaced in place by the
        // skinned sample figure.
        const auto rigid = TestSupport::boxClump("Test_BodM1", 0.6f, 1.5f, "Test_BodM1A_128");
        const auto at = std::search(models.begin(), models.end(), rigid.begin(), rigid.end());
        ASSERT_NE(at, models.end());
        const auto figure = TestSupport::writeSampleFigure("Test_BodM1");
        models.insert(models.erase(at, at + std::ptrdiff_t(rigid.size())), figure.begin(), figure.end());
        // Without the severed-head type, severing leaves no item and no entity.
        if (!headType)
            std::erase_if(level.files.entityTypes,
                          [](const auto& type) { return type.name == "Severed_Head_(CT)"; });
        level.load();
        LevelRuntime& rt = *level.runtime;
        ASSERT_EQ(rt.hunters.size(), 1u);
        Game::Hunter& hunter = *rt.hunters[0];
        Game::Character& body = *hunter.character->character();
        ASSERT_TRUE(body.hasAttachment("Test_HedM1", 1001));
        const size_t items = rt.worldItems.size();

        testing::internal::CaptureStderr();
        rt.severHead(hunter);
        std::string lines = testing::internal::GetCapturedStderr();
        EXPECT_NE(lines.find("[runtime] hunter01's head comes off\n"), std::string::npos) << lines;
        EXPECT_FALSE(body.hasAttachment("Test_HedM1", 1001));
        if (headType) {
            ASSERT_EQ(rt.worldItems.size(), items + 1);
            const Game::WorldItem& head = rt.worldItems.back();
            EXPECT_EQ(head.type, rt.entityTypes.find("Severed_Head_(CT)"));
            // The head's entity name is the hunter's name with "_h" added.
            EXPECT_EQ(head.entityName, "hunter01_h");
            EXPECT_FLOAT_EQ(head.yaw, hunter.heading);
            // 1.2 m along its forward (-sin, -cos) of its heading.
            const Vector3 feet = hunter.feet();
            EXPECT_NEAR(head.position.x, feet.x - 1.2f * std::sin(hunter.heading), 1e-4f);
            EXPECT_NEAR(head.position.z, feet.z - 1.2f * std::cos(hunter.heading), 1e-4f);
            // findEntity returns 0 for a name it does not know, as the case without a head type
            // checks.
            const uint32_t entity = rt.findEntity("hunter01_h");
            ASSERT_NE(entity, 0u);
            EXPECT_EQ(rt.entity(entity)->kind, LevelRuntime::EntityKind::Object);
        } else {
            EXPECT_EQ(rt.worldItems.size(), items); // the head is gone
            EXPECT_EQ(rt.findEntity("hunter01_h"), 0u);
        }

        // A head that is off already: nothing more, not even the line.
        testing::internal::CaptureStderr();
        rt.severHead(hunter);
        lines = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines, "");
        EXPECT_EQ(rt.worldItems.size(), items + (headType ? 1 : 0));
    }
}

TEST(WorldObjects, GasCansInReach) {
    Level level;
    LevelRuntime& rt = level.rt();
    const uint32_t can = rt.findEntity("gascan01");
    ASSERT_NE(can, 0u);
    const Vector3 at = rt.entity(can)->position;
    struct Case {
        const char* what;
        Vector3 from;
        float reach;
        bool found;
    } cases[] = {
        {"1.5 m away, reach 1.5", at + Vector3{1.5f, 0, 0}, 1.5f, true},
        {"1.6 m away", at + Vector3{1.6f, 0, 0}, 1.5f, false},
        {"1.2 m below it", at + Vector3{0.5f, -1.2f, 0}, 1.5f, false},
        {"1 m below it", at + Vector3{0.5f, -1.0f, 0}, 1.5f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt.nearestCarriable(c.from, c.reach), c.found ? can : 0u) << c.what;

    // A spent object is not offered, even when it is in reach.
    rt.spentObjects.insert("gascan01"); // shot
    EXPECT_EQ(rt.nearestCarriable(at, 1.5f), 0u);
    rt.spentObjects.clear();
    testing::internal::CaptureStderr();
    // A carried object is not offered either.
    rt.takeUpObject(can);
    EXPECT_EQ(rt.nearestCarriable(at, 1.5f), 0u); // carried
    rt.putDownObject(can, at + Vector3{3, 0, 0}, 0.0f);
    const std::string lines = testing::internal::GetCapturedStderr();
    // The can stands at (-4, 0, 4), so 3 m along x gives (-1, 0, 4).
    EXPECT_EQ(lines, "[runtime] gascan01 taken up\n[runtime] gascan01 put down at (-1, 0, 4)\n");
    EXPECT_EQ(rt.carriedObject, 0u);
    EXPECT_EQ(rt.nearestCarriable(at + Vector3{3, 0, 0}, 1.5f), can);
    // Every mesh of the can's instance is moved by the same 3 m offset from where it stood.
    for (Renderer::Mesh* mesh : level.world.atomicsOfInstance(*rt.findInstance(rt.entity(can)->instanceId)))
        EXPECT_EQ(mesh->transform, Math::Matrix4::translation({3, 0, 0}));
}

TEST(WorldObjects, MoversFromScripts) {
    Level level;
    LevelRuntime& rt = level.rt();
    // The level must be started before the mover scripts can run.
    level.start();
    ASSERT_TRUE(rt.scripts.startScript("cart01", "Go"));
    std::string lines = level.update(0.5f);
    EXPECT_NE(lines.find("[mover] cart01 goes to (4, 0, 0) from its place at 1 m/s\n"), std::string::npos)
        << lines;
    // 4 m at 1 m/s takes 4 s; the first 0.5 s update and eight more make 4.5 s, so the cart has
    // arrived and stopped.
    for (int frame = 0; frame < 8; ++frame)
        level.update(0.5f);
    const LevelRuntime::Mover& cart = rt.movers[0];
    EXPECT_FALSE(cart.travelling);
    EXPECT_EQ(cart.offset, (Vector3{4, 0, 0}));
    EXPECT_EQ(rt.entity(rt.findEntity("cart01"))->position, (cart.basePosition + Vector3{4, 0, 0}));

    // Crawl sets the speed to 0.01 m/s.
    ASSERT_TRUE(rt.scripts.startScript("cart01", "Crawl"));
    level.update(0.1f);
    EXPECT_EQ(cart.speed, 0.01f);
    // Nobody writes no mover line and leaves the cart's speed as Crawl set it.
    ASSERT_TRUE(rt.scripts.startScript("cart01", "Nobody"));
    lines = level.update(0.1f);
    EXPECT_EQ(lines.find("[mover]"), std::string::npos) << lines;
    EXPECT_EQ(cart.speed, 0.01f);
}

// An idle position that is not a vector reads as the script origin, as a vector (0, 0, 0) would.
TEST(WorldObjects, MoverIdlePositionOfANonVector) {
    Level level;
    LevelRuntime& rt = level.rt();
    // targetOffset is relative to the mover's base position, so the script origin is converted to
    // world space and the base is subtracted.
    const Vector3 origin = rt.toWorld({0, 0, 0}) - rt.movers[0].basePosition;
    using Game::Script::Value;
    for (const Value& value : {Value::fromInteger(5), Value::fromString("x"), Value::nil()}) {
        // targetOffset is reset before each call so any change made by the call can be seen.
        rt.movers[0].targetOffset = {1, 2, 3};
        level.callNative("setmoveridleposition", {Value::fromString("cart01"), value});
        EXPECT_EQ(rt.movers[0].targetOffset, origin) << int(value.kind);
    }
}

TEST(WorldObjects, TimerTextAudioSlotsAndTheScriptedWalk) {
    Level level;
    LevelRuntime& rt = level.rt();
    rt.timerShown = true;
    rt.timerSeconds = 61.2f;
    // 61.2 s shows as 1:02, so a part second rounds up to the next whole second.
    EXPECT_EQ(rt.timerText(), "1:02");
    // The counter counts on past the 32-bit range.
    rt.timerShown = false;
    rt.counterShown = true;
    rt.counterValue = std::numeric_limits<int32_t>::max();
    // One past INT32_MAX still prints as 2147483648, so the counter holds values beyond the 32-bit
    // range.
    ++rt.counterValue;
    EXPECT_EQ(rt.timerText(), "2147483648");
    rt.clock = 10.0f;
    // A negative end is stored as the current clock, 10.
    rt.setAudioSlotEnd(3, -2.0f);
    EXPECT_EQ(rt.audioSlotEnds[3], 10.0f);
    rt.setAudioSlotEnd(8, 5.0f); // no such slot
    rt.playerWalking = true;
    rt.playerArrived = false;
    // Logging arrival ends the scripted walk and marks the player as arrived.
    rt.logPlayerThere();
    EXPECT_FALSE(rt.playerWalking);
    EXPECT_TRUE(rt.playerArrived);
}

} // namespace
