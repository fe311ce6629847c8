/*
 * Tests LoadedSave, which reads a save file into one GameEntity per record and registers them in a
 * Renderer::Scene. A "NUL" name-only record yields a null slot and no scene entity. Load prints a
 * summary of category counts to standard error, plus a player line when there is a player.
 * writeBack copies entity state back into the records and reports how many entities it updated.
 * Failed loads keep the earlier save, and writeBack without a loaded save refuses. The helpers
 * build little-endian words, write save images and capture stderr.
 */
#include "Game/Saves/game_entity.h"
#include "Game/Saves/loaded_save.h"
#include "Renderer/scene.h"

#include "tests/support/save_file_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using Game::GameEntity;
using Game::LoadedSave;
using TestSupport::encodeNameOnlyRecord;
using TestSupport::encodeSaveRecord;
using TestSupport::SaveFileImage;
using TestSupport::TempDir;

namespace {

// Produces little-endian bytes: word(10) is {10, 0, 0, 0}, the form in which the tests give
// health.
std::vector<uint8_t> word(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// The image is built with the given records and title; the path written under the temp directory
// is returned.
std::string writeSave(TempDir& dir, const std::string& name, std::vector<std::vector<uint8_t>> records,
                      const std::string& title = "") {
    SaveFileImage image;
    image.records = std::move(records);
    image.setTitle(title);
    return dir.write(name, image.build());
}

// Runs `action` and returns what it printed on standard error.
template <typename F> std::string stderrOf(F action) {
    // This uses googletest's internal capture API, which returns everything written to stderr
    // between the two calls.
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(LoadedSave, LoadAddsOneEntityPerRecordAndPrintsASummary) {
    TempDir dir;
    const std::string path =
        writeSave(dir, "a.sav",
                  {
                      encodeSaveRecord("player", "p1", {9, 9, 9}, {}, word(10)),
                      encodeNameOnlyRecord("NUL"),
                      encodeSaveRecord("Crate", "c", {}, {}, word(35)),
                      encodeSaveRecord("CameraData", "cam", {}, {}, std::vector<uint8_t>(20, 7)),
                      encodeSaveRecord("Lamp(L)", "l", {}, {0, 0, 0, 1}, {}),
                      encodeSaveRecord("Barrel(D)", "b", {}, {}, {60, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}),
                      encodeSaveRecord("Hod_Bod1", "h", {}, {}, word(0)),
                      encodeSaveRecord("Gen_Save_Point", "s", {}, {}, {}),
                      encodeSaveRecord("Trigger", "t", {}, {}, {}),
                      encodeSaveRecord("Odd", "o", {}, {1, 2, 3}, {}),
                      encodeSaveRecord("player", "p2", {1.5f, -2, 3}, {}, word(55)),
                  },
                  "Title");
    Renderer::Scene scene;
    LoadedSave save;
    bool ok = false;
    // The summary counts 11 records, but only 10 entities reach the scene because the NUL record
    // has none. The player line comes from the second player record, p2.
    const std::string out = stderrOf([&] { ok = save.load(path, scene); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(out,
              "save: loaded " + path +
                  " (11 records, title 'Title') breakable=1 dynamic=1 light=1 camera=1 corpse=1 savepoint=1 "
                  "trigger=1 unknown=1\n  player=(1.5,-2,3) health=55\n");
    EXPECT_TRUE(save.loaded);
    ASSERT_EQ(save.entities.size(), 11u);
    EXPECT_EQ(save.entities[1], nullptr);
    EXPECT_EQ(scene.entities.size(), 10u);
    struct Expected {
        size_t index;
        uint32_t kind;
        uint32_t health;
    };
    // Health comes from the first little-endian word for player, Crate, Barrel and Hod_Bod1. The
    // other rows show 100, even CameraData, whose 20 bytes are not read as health.
    const Expected expected[] = {{0, 1234, 10},  {2, 2001, 35}, {3, 2005, 100}, {4, 2007, 100},
                                 {5, 2004, 60},  {6, 2006, 0},  {7, 2002, 100}, {8, 2003, 100},
                                 {9, 2000, 100}, {10, 1234, 55}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.index);
        const GameEntity* entity = save.entities[e.index];
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->kind(), e.kind);
        EXPECT_EQ(entity->health, e.health);
        EXPECT_EQ(scene.find(entity->id), entity);
    }
    EXPECT_EQ(save.player, save.entities[10]);
    // The Lamp's stored values {0, 0, 0, 1} become Quaternion{1, 0, 0, 0}: the fourth stored value
    // is the quaternion's first.
    EXPECT_EQ(save.entities[4]->rotation, (Game::Quaternion{1, 0, 0, 0}));
    // Odd has only three values, so its rotation and scale stay at their defaults.
    EXPECT_EQ(save.entities[9]->rotation, Game::Quaternion());
    EXPECT_EQ(save.entities[9]->scale, (std::array<float, 3>{1, 1, 1}));
}

TEST(LoadedSave, WriteBackUpdatesRecordsFromTheirEntities) {
    TempDir dir;
    const std::string path =
        writeSave(dir, "a.sav",
                  {encodeSaveRecord("player", "p", {1, 2, 3}, {0, 0, 0, 1}, word(90)),
                   encodeSaveRecord("CameraData", "cam", {4, 5, 6}, {}, std::vector<uint8_t>(20, 7)),
                   encodeSaveRecord("Odd", "o", {7, 8, 9}, {1, 2, 3}, {5}), encodeNameOnlyRecord("NUL")});
    Renderer::Scene scene;
    LoadedSave save;
    // Load's summary is captured here only to keep it out of the test output.
    stderrOf([&] { ASSERT_TRUE(save.load(path, scene)); });
    for (GameEntity* e : save.entities) {
        if (!e)
            continue;
        // Every non-null entity gets the same new state, so each record shows what writeBack
        // copies and what it leaves alone.
        e->position = {10, 20, 30};
        e->rotation = {0.5f, 0.1f, 0.2f, 0.3f};
        e->health = 12;
        e->scale = {5, 5, 5};
    }
    const std::string out = dir.file("out.sav");
    EXPECT_EQ(stderrOf([&] { EXPECT_TRUE(save.writeBack(out)); }),
              "save: wrote " + out + " (3 entities updated)\n");

    Game::SaveFile back;
    ASSERT_TRUE(back.load(out));
    ASSERT_EQ(back.records.size(), 4u);
    EXPECT_EQ(back.records[0].position, Math::Vector3(10, 20, 30));
    // Rotation {0.5, 0.1, 0.2, 0.3} is stored with its first member last, the reverse of the
    // mapping on load.
    EXPECT_EQ(back.records[0].values, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.5f}));
    EXPECT_EQ(back.records[0].bytes, word(12));
    EXPECT_EQ(back.records[1].position, Math::Vector3(10, 20, 30));
    // Positions are written for all three entities. Health goes into the player's bytes only;
    // CameraData's bytes and Odd's three values and byte are left as they were.
    EXPECT_EQ(back.records[1].bytes, std::vector<uint8_t>(20, 7)); // no health word
    EXPECT_EQ(back.records[2].position, Math::Vector3(10, 20, 30));
    EXPECT_EQ(back.records[2].values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(back.records[2].bytes, std::vector<uint8_t>{5});
    // The NUL record has no entity, but it is still written back and counts toward the four
    // records.
    EXPECT_EQ(back.records[3].name, "NUL");
}

TEST(LoadedSave, RefusalsAndFailures) {
    TempDir dir;
    Renderer::Scene scene;
    LoadedSave save;
    // Nothing has been loaded yet, so writeBack refuses without writing.
    EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(save.writeBack(dir.file("x.sav"))); }),
              "save: no save loaded; nothing to write\n");

    const std::string nul =
        writeSave(dir, "nul.sav", {encodeNameOnlyRecord("NUL"), encodeNameOnlyRecord("NUL")});
    EXPECT_EQ(
        stderrOf([&] { EXPECT_TRUE(save.load(nul, scene)); }),
        "save: loaded " + nul +
            " (2 records, title '') breakable=0 dynamic=0 light=0 camera=0 corpse=0 savepoint=0 trigger=0 "
            "unknown=0\n");
    EXPECT_EQ(stderrOf([&] { EXPECT_TRUE(save.writeBack(dir.file("w.sav"))); }),
              "save: wrote " + dir.file("w.sav") + " (0 entities updated)\n");

    const std::string withPlayer =
        writeSave(dir, "p.sav", {encodeSaveRecord("player", "p", {1, 2, 3}, {}, word(7))});
    stderrOf([&] { ASSERT_TRUE(save.load(withPlayer, scene)); });
    GameEntity* player = save.player;
    ASSERT_NE(player, nullptr);

    // A failed load keeps the earlier save, entities and player.
    const std::string missing = dir.file("missing.sav");
    EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(save.load(missing, scene)); }),
              "save: could not load " + missing + " (continuing without a save)\n");
    EXPECT_EQ(save.player, player);
    // The earlier save's single record is still held after the failed load.
    EXPECT_EQ(save.file.records.size(), 1u);

    // A later load without a player record prints no player line.
    const std::string noPlayer = writeSave(dir, "np.sav", {encodeSaveRecord("Crate", "c", {}, {}, word(1))});
    EXPECT_EQ(
        stderrOf([&] { EXPECT_TRUE(save.load(noPlayer, scene)); }),
        "save: loaded " + noPlayer +
            " (1 records, title '') breakable=1 dynamic=0 light=0 camera=0 corpse=0 savepoint=0 trigger=0 "
            "unknown=0\n");
    // A successful load replaces the player, so a save without a player record clears it.
    EXPECT_EQ(save.player, nullptr);

    // A regular file named "file" stands where the output's parent folder should be, so the write
    // fails.
    dir.write("file", std::string("x"));
    const std::string blocked = dir.file("file/out.sav");
    EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(save.writeBack(blocked)); }),
              "save: FAILED to write " + blocked + "\n");
}
