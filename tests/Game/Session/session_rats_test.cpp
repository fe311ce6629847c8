/*
 * Tests the session's rat layer. RatLevel appends a rat model to the global model pack, loads the
 * test level and sets the script cap to zero, so tests place rats directly into slots and then
 * drive updateRats. The tests check the RatWorld view that the session gives the simulation, the
 * clamped cap from the "setmaxnumberofrats" native, and the per-slot characters drawn for rats
 * (position, turn, size, tint and visibility). They also cover rats squashed underfoot or shot,
 * which leave blood decals, and what happens when the rat model or the whole pack is missing. Logs
 * are swallowed by redirecting std::cout and std::cerr into a string stream.
 */
#include "Game/Script/native_call.h"
#include "Game/Session/game_session.h"
#include "Renderer/mesh.h"
#include "tests/support/test_level.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using Math::Vector3;

// The test level (dark floor west of x = 0) with the global model pack holding "CJ_RAT" unless asked
// otherwise, and the blood decal pictures in the HUD store. No rat appears unless a test puts it there.
struct RatLevel {
    // The loaded level session; its options, renderer, audio and assets also build the bare
    // session at the runtime test.
    TestSupport::TestLevelSession t;

    explicit RatLevel(bool withRat = true) {
        // The clump is appended to the pack's bytes before load(), so the level reads a pack that
        // contains it; passing false writes "CJ_CAT" instead, so the pack exists but has no rat
        // model.
        std::vector<uint8_t>& pack = t.level.files.rootFiles["levels/GLOBAL/PAK/gmodelspc.dff"];
        const auto clump = TestSupport::boxClump(withRat ? "CJ_RAT" : "CJ_CAT", 0.3f, 0.3f, "rat");
        pack.insert(pack.end(), clump.begin(), clump.end());
        t.load();
        // 16 bytes of 255 is four bytes for each pixel of the 2 by 2 picture; it is registered as
        // "blood" for the splat decals.
        session().hud.art.addPicture("blood", 2, 2, std::vector<uint8_t>(16, 255), 0);
        // A cap of zero, so the simulation spawns nothing by itself and the only rats are the ones
        // a test places.
        runtime().maxRats = 0;
    }
    Game::GameSession& session() { return *t.session; }
    Game::LevelRuntime& runtime() { return *t.session->runtime; }

    // Clears the slot, then sets position, moveStart and moveTarget to one point so the rat is not
    // moving, and gives it the floor colour (0.2, 0.3, 0.4) that the tint checks expect. It
    // increments rats.count, so callers reusing an active slot must first clear it and decrement
    // the count.
    Game::Rat& placeRat(int32_t slot, const Vector3& at) {
        Game::Rat& rat = session().rats.rats[size_t(slot)];
        rat = {};
        rat.active = 1;
        rat.position = rat.moveStart = rat.moveTarget = at;
        rat.floorColour = {0.2f, 0.3f, 0.4f};
        ++session().rats.count;
        return rat;
    }
    // Runs the update with the log swallowed.
    void update(float dt) {
        // Both streams write into one sink and are restored afterwards, so the test output stays
        // quiet without losing later logs.
        std::ostringstream sink;
        std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
        std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
        session().updateRats(dt);
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
    }
};

TEST(SessionRats, TheWorldProbesTheLevelsFloorAndSeesThePlayer) {
    RatLevel r;
    Game::GameSession& s = r.session();
    const Game::RatWorld world = s.ratWorld();
    // Probes at x = -5 (the dark floor) from height 1 with a reach of 22; the floor at height 0 is
    // found.
    const Game::RatFloor dark = world.floorProbe(-5.0f, 1.0f, 3.0f, 22.0f);
    ASSERT_TRUE(dark.found);
    EXPECT_NEAR(dark.height, 0.0f, 1e-4f);
    // The brightness of 3 × 10 / 255 ≈ 0.118 and the green channel of 10 / 255 fix the dark
    // floor's colour as the probe reports it.
    EXPECT_NEAR(dark.brightness, 3.0f * 10.0f / 255.0f, 1e-4f);
    EXPECT_NEAR(dark.colour.y, 10.0f / 255.0f, 1e-4f);
    // From height 1 a reach of 0.5 stops short of the floor 1 m below, so nothing is found.
    EXPECT_FALSE(world.floorProbe(-5.0f, 1.0f, 3.0f, 0.5f).found) << "out of reach";
    EXPECT_FALSE(world.floorProbe(50.0f, 1.0f, 3.0f, 22.0f).found) << "off the level";
    EXPECT_TRUE(world.sightTest({-5.0f, 0.3f, 3.0f}, {-3.0f, 0.3f, 3.0f}));
    // A segment that dips from 0.3 to -0.3 crosses the floor and is blocked; the level segment
    // above the floor is clear.
    EXPECT_FALSE(world.sightTest({-5.0f, 0.3f, 3.0f}, {-5.0f, -0.3f, 3.0f})) << "through the floor";

    const Vector3 feet = s.playerFeet();
    EXPECT_EQ(world.playerFeet.x, feet.x);
    // The centre takes x and z from the camera point but its height from the feet plus 1.6.
    EXPECT_FLOAT_EQ(world.centre.y, feet.y + 1.6f);
    EXPECT_EQ(world.centre.x, s.motion.cameraPoint.x);
    EXPECT_EQ(world.centre.z, s.motion.cameraPoint.z);
    // Both sin and cos are negated, so facing is the yaw turned by half a circle.
    EXPECT_NEAR(std::sin(world.facing), -std::sin(s.motion.yaw), 1e-5f);
    EXPECT_NEAR(std::cos(world.facing), -std::cos(s.motion.yaw), 1e-5f);
    EXPECT_TRUE(world.playerAlive);
    // The spawn distance of 27 also matches the 27 m cut-off for drawing rats in the squash test.
    EXPECT_EQ(world.spawnDistance, 27.0f);
    s.clock = 12.3456;
    // The clock is given in whole milliseconds, truncated: 12.3456 s gives 12345.
    EXPECT_EQ(s.ratWorld().clock, 12345);
}

TEST(SessionRats, NothingRunsWithoutARuntimeOrWhileAVideoPlays) {
    RatLevel r;
    Game::GameSession& s = r.session();
    s.cutscene.opened = true;
    // While a video is open the update does nothing at all, and even a full second adds no step.
    r.update(1.0f);
    s.cutscene.opened = false;
    EXPECT_EQ(s.rats.stepCounter, 0);
    r.update(0.1f);
    // 0.1 s of time advances the fixed-step counter by two.
    EXPECT_EQ(s.rats.stepCounter, 2);

    // Built without loading a level, this session has no runtime, so updateRats leaves it
    // untouched.
    Game::GameSession bare(r.t.options, r.t.renderer, r.t.audio, r.t.assets);
    bare.updateRats(1.0f);
    EXPECT_EQ(bare.rats.stepCounter, 0);
}

TEST(SessionRats, TheCapComesFromTheScriptClamped) {
    RatLevel r;
    Game::GameSession& s = r.session();
    const struct {
        int64_t asked;
        int32_t cap;
    } cases[] = {{40, 16}, {-2, 0}, {7, 7}, {16, 16}, {(int64_t{1} << 32) + 5, 16}};
    for (const auto& c : cases) {
        // Set to 99 first, so a native that left the field alone would fail the check.
        r.runtime().maxRats = 99;
        Game::Script::Task task;
        Game::Script::NativeCall call{
            r.runtime().scripts, task, {Game::Script::Value::fromInteger(c.asked)}, 1, {}, 0};
        EXPECT_EQ(r.runtime().scripts.natives.at("setmaxnumberofrats")(call).kind,
                  Game::Script::ValueKind::Nil);
        EXPECT_EQ(r.runtime().maxRats, c.cap) << c.asked;
        // A zero-length update copies the runtime cap into rats.maximum.
        r.update(0.0f);
        EXPECT_EQ(s.rats.maximum, c.cap) << c.asked;
    }
    // The update clamps again on its own, so a value written directly, without the native, still
    // caps at 16.
    r.runtime().maxRats = 40; // set past the native: still at most 16
    r.update(0.0f);
    EXPECT_EQ(s.rats.maximum, 16);
}

TEST(SessionRats, ARatIsDrawnOnItsFloorInItsColourAndBleedsWhenSquashed) {
    RatLevel r;
    Game::GameSession& s = r.session();
    const Vector3 feet = s.playerFeet();
    // Slot 3 is 5 m west, on the dark floor; slot 4 is 40 m away, past the 27 m drawing distance.
    r.placeRat(3, feet + Vector3{-5.0f, 0.0f, 0.0f}).heading = 0.5f;
    r.placeRat(4, feet + Vector3{0.0f, 0.0f, 40.0f});
    r.update(0.0f);
    ASSERT_TRUE(s.ratCharacters[3]);
    ASSERT_TRUE(s.ratCharacters[4]);
    EXPECT_FALSE(s.ratCharacters[0]) << "no rat, no character";
    const Game::Character& rat = *s.ratCharacters[3];
    EXPECT_FLOAT_EQ(rat.world.at(0, 3), feet.x - 5.0f);
    // The rat is drawn 0.1 above its position.
    EXPECT_FLOAT_EQ(rat.world.at(1, 3), feet.y + 0.1f);
    EXPECT_FLOAT_EQ(rat.world.at(2, 3), feet.z);
    // Turned by its heading (+z towards +x) and scaled by its slot's size, 1.07.
    EXPECT_NEAR(rat.world.at(0, 2), std::sin(0.5f) * 1.07f, 1e-5f);
    // With no tilt, the matrix's (1, 1) entry is the uniform scale of slot 3 alone.
    EXPECT_NEAR(rat.world.at(1, 1), 1.07f, 1e-5f);
    ASSERT_FALSE(rat.meshes.empty());
    for (const Renderer::Mesh* mesh : rat.meshes) {
        EXPECT_TRUE(mesh->visible);
        // The tint is the rat's floor colour with an alpha of 1.
        EXPECT_EQ(mesh->tint, (std::array<float, 4>{0.2f, 0.3f, 0.4f, 1.0f}));
    }
    for (const Renderer::Mesh* mesh : s.ratCharacters[4]->meshes)
        EXPECT_FALSE(mesh->visible) << "27 m or more from the centre";

    // Underfoot: squashed in the next step, a blood splat where it was, its character hidden and kept.
    const size_t decalsBefore = s.decals.decals.size();
    const Game::Character* kept = s.ratCharacters[3].get();
    // Moving both position and moveStart to 0.2 m from the feet puts the rat underfoot without a
    // walk toward it.
    s.rats.rats[3].position = s.rats.rats[3].moveStart = feet + Vector3{0.2f, 0.0f, 0.0f};
    r.update(Game::Rats::kStep);
    EXPECT_FALSE(s.rats.rats[3].active);
    EXPECT_EQ(s.decals.decals.size(), decalsBefore + 1);
    // The same character object is kept and only hidden, so a later rat in slot 3 can reuse it.
    EXPECT_EQ(s.ratCharacters[3].get(), kept);
    for (const Renderer::Mesh* mesh : kept->meshes)
        EXPECT_FALSE(mesh->visible);
}

// The character keeps up with whatever changed since the last frame: the place alone, the heading
// alone, the floor colour, and a later rat in the slot showing what the first one did.
TEST(SessionRats, ARatsCharacterFollowsItFromFrameToFrame) {
    RatLevel r;
    Game::GameSession& s = r.session();
    const Vector3 feet = s.playerFeet();
    const struct {
        const char* change;
        Vector3 offset;
        float heading;
        Vector3 colour;
        bool newRat;
    } frames[] = {
        {"first", {-5.0f, 0.0f, 0.0f}, 0.5f, {0.2f, 0.3f, 0.4f}, true},
        {"moved", {-5.0f, 0.0f, 1.0f}, 0.5f, {0.2f, 0.3f, 0.4f}, false},
        {"turned", {-5.0f, 0.0f, 1.0f}, -1.0f, {0.2f, 0.3f, 0.4f}, false},
        {"new floor", {-5.0f, 0.0f, 1.0f}, -1.0f, {0.5f, 0.1f, 0.1f}, false},
        {"next rat", {-4.0f, 0.0f, -2.0f}, 0.5f, {0.2f, 0.3f, 0.4f}, true},
    };
    constexpr int32_t kSlot = 3; // sized 1.07
    for (const auto& f : frames) {
        // placeRat increments count, so the old rat is cleared and counted off first, keeping
        // count equal to the number of active rats.
        if (f.newRat && s.rats.rats[kSlot].active) {
            s.rats.rats[kSlot] = {};
            --s.rats.count;
        }
        // For the frames that are not new, the existing rat is edited in place, which tests
        // updating a character that already exists.
        Game::Rat& rat = f.newRat ? r.placeRat(kSlot, feet + f.offset) : s.rats.rats[kSlot];
        rat.position = rat.moveStart = rat.moveTarget = feet + f.offset;
        // Setting headingTarget to the same value means the rat is not turning during the
        // zero-length update.
        rat.heading = rat.headingTarget = f.heading;
        rat.floorColour = f.colour;
        r.update(0.0f);
        ASSERT_TRUE(s.ratCharacters[kSlot]) << f.change;
        const Game::Character& shown = *s.ratCharacters[kSlot];
        EXPECT_EQ(shown.world.at(0, 3), rat.position.x) << f.change;
        EXPECT_EQ(shown.world.at(1, 3), rat.position.y + 0.1f) << f.change;
        EXPECT_EQ(shown.world.at(2, 3), rat.position.z) << f.change;
        // A turn about y scaled by 1.07: for a heading of -1, (0, 0) is cos(-1) × 1.07 ≈ 0.578 and
        // (0, 2) is sin(-1) × 1.07 ≈ -0.900.
        EXPECT_NEAR(shown.world.at(0, 0), std::cos(f.heading) * 1.07f, 1e-6f) << f.change;
        EXPECT_NEAR(shown.world.at(0, 2), std::sin(f.heading) * 1.07f, 1e-6f) << f.change;
        EXPECT_NEAR(shown.world.at(2, 0), -std::sin(f.heading) * 1.07f, 1e-6f) << f.change;
        for (const Renderer::Mesh* mesh : shown.meshes)
            EXPECT_EQ(mesh->tint, (std::array<float, 4>{f.colour.x, f.colour.y, f.colour.z, 1.0f}))
                << f.change;
    }
}

// The pack loads but holds only "CJ_CAT". No character is made, ratModelMissing is set so the
// second update does not look again, no scene entity is added, and the rat itself stays active.
TEST(SessionRats, WithoutARatInThePackNoneIsDrawnAndNoneIsTriedAgain) {
    RatLevel r(false);
    Game::GameSession& s = r.session();
    r.placeRat(0, s.playerFeet() + Vector3{-5.0f, 0.0f, 0.0f});
    const size_t entities = s.scene.entities.size();
    r.update(0.0f);
    EXPECT_TRUE(s.globalModelPack());
    EXPECT_FALSE(s.ratCharacters[0]);
    EXPECT_TRUE(s.ratModelMissing);
    EXPECT_EQ(s.scene.entities.size(), entities);
    r.update(0.0f);
    EXPECT_FALSE(s.ratCharacters[0]);
    EXPECT_TRUE(s.rats.rats[0].active) << "the rat itself lives on";
}

TEST(SessionRats, WithoutThePackNoRatIsDrawn) {
    RatLevel r;
    Game::GameSession& s = r.session();
    // The file is removed after load(), yet globalModelPack() stays false, so the pack has not
    // been read at load time.
    std::filesystem::remove(r.t.level.root.path() / "levels" / "GLOBAL" / "PAK" / "gmodelspc.dff");
    r.placeRat(0, s.playerFeet() + Vector3{-5.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 3; ++frame) {
        r.update(0.0f);
        EXPECT_FALSE(s.globalModelPack());
        EXPECT_FALSE(s.ratCharacters[0]);
    }
    // A missing pack does not set ratModelMissing, so each later frame may still try.
    EXPECT_FALSE(s.ratModelMissing) << "the pack may still come";
}

TEST(SessionRats, AShotThroughTwoRatsLeavesTwoSplats) {
    RatLevel r;
    Game::GameSession& s = r.session();
    // The tracer runs along z = 2 at height 0.3 from x = -10 to x = 0. It passes slot 1 (z = 2)
    // and slot 3 (z = 2.3), but slot 5 at z = 4 is off its line.
    r.placeRat(1, {-6.0f, 0.0f, 2.0f});
    r.placeRat(3, {-3.0f, 0.0f, 2.3f});
    r.placeRat(5, {-4.0f, 0.0f, 4.0f});
    Game::GunfireEvent shot; // a shot without a weapon type still hits
    shot.tracers.push_back({{-10.0f, 0.3f, 2.0f}, {0.0f, 0.3f, 2.0f}});
    r.runtime().gunfire.push_back(shot);
    const size_t decalsBefore = s.decals.decals.size();
    std::ostringstream sink;
    std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
    s.updateGunfire(0.0f);
    std::cerr.rdbuf(err);
    EXPECT_EQ(s.decals.decals.size(), decalsBefore + 2);
    EXPECT_FALSE(s.rats.rats[1].active);
    EXPECT_FALSE(s.rats.rats[3].active);
    EXPECT_TRUE(s.rats.rats[5].active);
    // Three rats were placed and two were killed, leaving a count of 1.
    EXPECT_EQ(s.rats.count, 1);
}

} // namespace
