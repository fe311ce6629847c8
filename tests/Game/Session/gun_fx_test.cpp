/*
 * Tests the gun effects: firing lays streak quads from the muzzle toward each shot's end, a flash
 * sprite and pooled lights, and shell records that fall, bounce and rest or fly to a target, and
 * update advances them by a time step toward a camera position. GunFxRig wires one GunFx to its
 * own scene, a model library read from a temporary model file and two small textures, then fires
 * with the floor 10 m below the weapon. Tests read the pools (quads, lights, shells, shellSounds)
 * straight after fire, reload and update, so each case builds a fresh rig to start from empty
 * pools.
 */
#include "Game/Characters/dff_library.h"
#include "Game/Objects/gunfire_event.h"
#include "Game/Session/gun_fx.h"
#include "Game/Session/session_sfx.h"
#include "Game/Tables/entity_types.h"
#include "Game/World/surface_materials.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>

using Game::GunFx;
using Math::Vector3;

namespace {

// One 60 Hz frame, for tests that step the effects frame by frame until a shell settles or a time
// cap passes.
constexpr float kGunFxDt = 1.0f / 60.0f;

// Gun effects in a scene of their own with both textures and a model file holding the shell model
// "shell_a"; the weapon is held at the origin, unturned, its muzzle 0.5 m along +x.
struct GunFxRig {
    TestSupport::TempDir dir;
    Renderer::Scene scene;
    Renderer::TextureStore levelTextures;
    std::shared_ptr<Game::DffLibrary> models;
    GunFx fx{0x53484C4C};
    Game::EntityType gun;
    Math::Matrix4 weapon;

    GunFxRig() {
        // The clump is written as raw bytes to a file in the temporary directory, because
        // DffLibrary::load takes its models from a path in the load options.
        const auto clump = TestSupport::boxClump("shell_a", 0.01f, 0.02f, "brass");
        const std::string path = dir.str() + "shells.dff";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(clump.data()), static_cast<std::streamsize>(clump.size()));
        Game::Character::LoadOptions file;
        file.modelPath = path;
        models = Game::DffLibrary::load(file);
        // These raw pointers point at members of the rig itself, so the rig must outlive every
        // fire and update made through fx.
        fx.scene = &scene;
        fx.models = models.get();
        fx.levelTextures = &levelTextures;
        // Each picture is 2 x 2 pixels of four bytes, hence 16 bytes, all set to 255.
        fx.textures.addPicture("fx_streak", 2, 2, std::vector<uint8_t>(16, 255), 0);
        fx.textures.addPicture("fx_fire1", 2, 2, std::vector<uint8_t>(16, 255), 0);
        fx.streakTexture = fx.textures.find("fx_streak");
        fx.flashTexture = fx.textures.find("fx_fire1");
        // With the muzzle at x 0.5, a shot from the origin must end beyond x 1.0 to be more than
        // half a metre past the muzzle and draw a streak.
        gun.flashPos = {0.5f, 0, 0};
        gun.shellModel = "shell_a";
        gun.number = 3;
    }

    // The -10 is the floor height relative to the weapon, so shells ejected through this helper
    // have 10 m to fall.
    void fire(const std::vector<Game::ShotTracer>& shots, bool flash = true) {
        fx.fire(gun, weapon, shots, -10.0f, flash);
    }
    // Counts quads of one kind still in use; the tests use kind 0 for flash sprites and kind 1 for
    // streaks.
    size_t activeQuads(uint8_t kind) const {
        size_t n = 0;
        for (const GunFx::Quad& q : fx.quads)
            n += q.kind == kind && !q.free();
        return n;
    }
    // Counts records marked in use, since released shell records stay in the pool vector and its
    // size alone does not tell live shells.
    size_t shellsInUse() const {
        size_t n = 0;
        for (const GunFx::Shell& s : fx.shells)
            n += s.inUse;
        return n;
    }
};

// Each case acquires a streak directly and advances it by the given fraction of its 1 s duration.
// The tail is the matrix's x translation, head minus tail the length of its x axis (never below
// 0.01) and the width a fixed 0.02. For length 10 at 0.5 the streak spans 3.75 to 6.25; for length
// 1 the head is clamped to the end at 1 while the tail stays at 0.
TEST(GunFx, StreakRunsFromTailToHead) {
    struct Case {
        float length;
        float fraction; // age / duration
        float head;
        float tail;
    } cases[] = {{10, 0.1f, 1.25f, 0}, {10, 0.5f, 6.25f, 3.75f}, {10, 0.9f, 10, 7.5f},
                 {1, 0.5f, 1, 0},      {1, 0.25f, 0.5f, 0},      {1, 0.75f, 1, 0}};
    for (const Case& c : cases) {
        GunFxRig r;
        GunFx::Quad& q = *r.fx.acquireQuad(1);
        q.start = {0, 0, 0};
        q.end = {c.length, 0, 0};
        q.duration = 1.0f;
        r.fx.update(c.fraction, {0, 10, 0}, nullptr);
        const Math::Matrix4& m = q.mesh->transform;
        const Vector3 xAxis{m.at(0, 0), m.at(1, 0), m.at(2, 0)};
        EXPECT_NEAR(m.at(0, 3), c.tail, 1e-5f) << c.length << " at " << c.fraction;
        EXPECT_NEAR(Math::length(xAxis), std::max(c.head - c.tail, 0.01f), 1e-5f)
            << c.length << " at " << c.fraction;
        EXPECT_NEAR(Math::length(Vector3{m.at(0, 1), m.at(1, 1), m.at(2, 1)}), 0.02f, 1e-6f);
        EXPECT_TRUE(q.mesh->visible);
    }
}

// A streak appears only when the shot ends more than 0.5 m beyond the muzzle: an end at 1.0 gives
// none, 1.01 gives one, and an end behind the muzzle gives none.
TEST(GunFx, StreaksNeedMoreThanHalfAMetre) {
    struct Case {
        float end;
        size_t streaks;
    } cases[] = {{1.0f, 0}, {1.01f, 1}, {0.0f, 0}, {5.0f, 1}};
    for (const Case& c : cases) {
        GunFxRig r;
        r.fire({{{0, 0, 0}, {c.end, 0, 0}, false}});
        EXPECT_EQ(r.activeQuads(1), c.streaks) << c.end; // the muzzle is at x 0.5
    }
}

// Eight pellets in one fire share a single light at the muzzle with intensity 15, one flash sprite
// and eight streaks. The light pool stops at four entries, and a fire without the flash flag adds
// no sprite.
TEST(GunFx, FlashLightsAndSprites) {
    GunFxRig r;
    const std::vector<Game::ShotTracer> pellets(8, {{0, 0, 0}, {10, 0, 0}, false});
    r.fire(pellets);
    ASSERT_EQ(r.fx.lights.size(), 1u); // one light for the whole entry
    Renderer::Light& first = *r.fx.lights[0].light;
    EXPECT_EQ(first.intensity, 15.0f);
    EXPECT_EQ(first.position, (Vector3{0.5f, 0, 0}));
    EXPECT_EQ(r.activeQuads(0), 1u);
    EXPECT_EQ(r.activeQuads(1), 8u);
    for (int i = 0; i < 4; ++i)
        r.fire({}, false);
    EXPECT_EQ(r.fx.lights.size(), 4u); // the fifth entry while all are lit gets none
    EXPECT_EQ(r.activeQuads(0), 1u);   // no sprite when the weapon's own effect flashed
    // The flash outlives 0.04 s at full intensity and is dark by 0.06 s, when its sprite is
    // released too.
    r.fx.update(0.04f, {0, 0, 5}, nullptr);
    EXPECT_EQ(first.intensity, 15.0f);
    r.fx.update(0.02f, {0, 0, 5}, nullptr);
    EXPECT_EQ(first.intensity, 0.0f);
    EXPECT_EQ(r.activeQuads(0), 0u);
    r.fire({});
    EXPECT_EQ(r.fx.lights.size(), 4u);
    EXPECT_EQ(first.intensity, 0.0f); // the last free light is taken
    EXPECT_EQ(r.fx.lights[3].light->intensity, 15.0f);
}

// The vector from the flash to the camera has zero length here, so any direction built from it
// must not divide by that length; every matrix entry is checked to be finite.
TEST(GunFx, FlashOnTheCameraStaysFinite) {
    GunFxRig r;
    r.fire({});
    r.fx.update(kGunFxDt, {0.5f, 0, 0}, nullptr); // the camera sits on the muzzle
    const GunFx::Quad& flash = r.fx.quads.at(0);
    for (float v : flash.mesh->transform.m)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(flash.mesh->transform.at(0, 0), 0.3f); // right (1, 0, 0) x size
}

// A shellNumber of 0 or below still ejects one shell, a positive number ejects that many, a
// negative fire delay ejects none, and a huge number stops at the 32-record pool. A gun whose
// shells are fired gets one record for its one tracer. A shell model the library lacks creates no
// records at all.
TEST(GunFx, ShellCountsAndDelays) {
    struct Case {
        const char* what;
        int32_t number;
        float fireDelay;
        bool fired;
        size_t shells;
    } cases[] = {{"number 0", 0, 0.0f, false, 1},
                 {"number -2", -2, 0.0f, false, 1},
                 {"number 3", 3, 0.1f, false, 3},
                 {"no ejection by default", 1, -1.0f, false, 0},
                 {"a huge number fills the pool once", 2000000000, 0.0f, false, 32},
                 {"fired shells eject none", 1, 0.0f, true, 1}};
    for (const Case& c : cases) {
        GunFxRig r;
        r.gun.shellNumber = c.number;
        r.gun.shellEjectDelayFire = c.fireDelay;
        r.gun.shellsFired = c.fired;
        r.fire({{{0, 0, 0}, {5, 0, 0}, false}});
        EXPECT_EQ(r.shellsInUse(), c.shells) << c.what;
    }
    GunFxRig none;
    none.gun.shellEjectDelayFire = 0.0f;
    none.gun.shellModel = "no_such_model";
    none.fire({});
    EXPECT_TRUE(none.fx.shells.empty());
}

TEST(GunFx, PoolReusesTheOldestBusyShellPastThirtyTwo) {
    GunFxRig r;
    // The 1 s eject delay keeps all 32 records busy when the second fire comes, so no free record
    // exists to take.
    r.gun.shellEjectDelayFire = 1.0f;
    r.gun.shellNumber = 32;
    r.fire({});
    ASSERT_EQ(r.fx.shells.size(), 32u);
    r.gun.shellNumber = 2;
    r.fire({});
    EXPECT_EQ(r.fx.shells.size(), 32u);
    // Each ejection takes the oldest busy record in turn: sequences 1 and 2 become 33 and 34.
    EXPECT_EQ(r.fx.shells[0].sequence, 33u);
    EXPECT_EQ(r.fx.shells[1].sequence, 34u);
    EXPECT_EQ(r.fx.shells[2].sequence, 3u);
}

// A shell thrown straight down at 20 m/s from 1 m above a floor at height 0 bounces four times
// before resting, but only the first three bounces are heard, at volume factors 1, 0.5 and 0 times
// the material's impact scale.
TEST(GunFx, ShellBouncesSoundThreeTimesThenRests) {
    GunFxRig r;
    r.gun.shellEjectDelayFire = 0.0f;
    r.gun.shellVelocity = {0, -20, 0};
    r.weapon = Math::Matrix4::translation({0, 1, 0});
    r.fx.fire(r.gun, r.weapon, {}, 0.0f, true);
    std::vector<GunFx::ShellSound> heard;
    float t = 0.0f;
    const GunFx::Shell& shell = r.fx.shells.at(0);
    // The 10 s cap ends the loop if the shell never settles; shellSounds is drained after each
    // update so each bounce is counted once.
    while (!shell.atRest && t < 10.0f) {
        r.fx.update(kGunFxDt, {0, 0, 5}, nullptr);
        heard.insert(heard.end(), r.fx.shellSounds.begin(), r.fx.shellSounds.end());
        r.fx.shellSounds.clear();
        t += kGunFxDt;
    }
    ASSERT_TRUE(shell.atRest);
    EXPECT_EQ(shell.bounces, 4);
    ASSERT_EQ(heard.size(), 3u);
    const float scale = Game::SurfaceMaterials::impactFxScale(0);
    for (size_t b = 0; b < 3; ++b) {
        EXPECT_FLOAT_EQ(heard[b].volumeFactor, (1.0f - 0.5f * static_cast<float>(b)) * scale) << b;
        EXPECT_EQ(heard[b].soundKind, 3);
        EXPECT_NEAR(heard[b].position.y, 0.01f, 1e-5f); // the rest offset above the floor
    }
    // At rest it lies for 6 s, then leaves use and hides.
    r.fx.update(5.9f, {0, 0, 5}, nullptr);
    EXPECT_TRUE(shell.inUse);
    // 5.9 s plus 0.2 s passes the 6 s rest, so the record is released and its first mesh hidden.
    r.fx.update(0.2f, {0, 0, 5}, nullptr);
    EXPECT_FALSE(shell.inUse);
    EXPECT_FALSE(shell.meshes.at(0)->visible);
}

// With the floor 1 m above the weapon the shell starts below it and falls through: no bounce, no
// sound, and after 60 frames (one second) it is more than 3 m down.
TEST(GunFx, FloorCatchesOnlyFromAbove) {
    GunFxRig r;
    r.gun.shellEjectDelayFire = 0.0f;
    r.fx.fire(r.gun, r.weapon, {}, 1.0f, true); // the floor 1 m above the weapon
    for (int i = 0; i < 60; ++i)
        r.fx.update(kGunFxDt, {0, 0, 5}, nullptr);
    const GunFx::Shell& shell = r.fx.shells.at(0);
    EXPECT_EQ(shell.bounces, 0);
    EXPECT_LT(shell.position.y, -3.0f);
    EXPECT_TRUE(r.fx.shellSounds.empty());
}

// A fired shell flies straight along its shot, 30 m in half a second, so at 0.25 s it is at 0.5 +
// 15 = 15.5 on x and at 0.51 s it sits on the end point. A shell whose shot hit is released on
// arrival; one that missed stays in use there until a later timeout.
TEST(GunFx, FiredShellsFlyToTheirTarget) {
    struct Case {
        bool hit;
        bool inUseAfterArrival;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        GunFxRig r;
        r.gun.shellsFired = true;
        r.fire({{{0, 0, 0}, {30.5f, 0, 0}, c.hit}}); // 30 m from the muzzle: half a second
        const GunFx::Shell& shell = r.fx.shells.at(0);
        EXPECT_TRUE(shell.flying);
        r.fx.update(0.25f, {0, 0, 5}, nullptr);
        EXPECT_NEAR(shell.position.x, 15.5f, 1e-4f);
        EXPECT_FALSE(shell.atRest);
        r.fx.update(0.26f, {0, 0, 5}, nullptr);
        EXPECT_EQ(shell.position, (Vector3{30.5f, 0, 0}));
        EXPECT_EQ(shell.inUse, c.inUseAfterArrival) << c.hit;
        if (c.hit)
            continue;
        r.fx.update(7.5f, {0, 0, 5}, nullptr); // 8 s from the arrival
        EXPECT_TRUE(shell.inUse);
        r.fx.update(0.3f, {0, 0, 5}, nullptr);
        EXPECT_FALSE(shell.inUse);
    }
}

// Without a scene, fire and reload add nothing to any pool, even with both eject delays at zero.
TEST(GunFx, NothingWithoutAScene) {
    GunFx fx{1};
    Game::EntityType gun;
    gun.shellEjectDelayFire = 0.0f;
    gun.shellEjectDelayReload = 0.0f;
    fx.fire(gun, {}, {{{0, 0, 0}, {5, 0, 0}, false}}, 0.0f, true);
    fx.reload(gun, {}, 0.0f);
    EXPECT_TRUE(fx.quads.empty() && fx.lights.empty() && fx.shells.empty());
}

TEST(GunFx, ReloadEjectsByItsOwnDelay) {
    struct Case {
        float delay;
        bool fired;
        size_t shells;
    } cases[] = {{-1.0f, false, 0}, {0.5f, false, 1}, {0.5f, true, 0}};
    for (const Case& c : cases) {
        GunFxRig r;
        r.gun.shellEjectDelayReload = c.delay;
        r.gun.shellsFired = c.fired;
        r.fx.reload(r.gun, r.weapon, 0.0f);
        EXPECT_EQ(r.shellsInUse(), c.shells) << c.delay;
    }
}

// Loading from a root that has no effects dictionary prints one line naming both textures; firing
// afterwards still lights the muzzle but creates neither a flash sprite nor a streak.
TEST(GunFx, MissingTexturesAreReportedOnce) {
    TestSupport::TempDir root;
    Renderer::Scene scene;
    GunFx fx{1};
    testing::internal::CaptureStderr();
    fx.load(&scene, Assets::loadTxd(root.str() + GunFx::kDictionaryPath), nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gun fx: sfx_pc.txd lacks fx_streak / fx_fire1\n");
    fx.fire(Game::EntityType{}, {}, {{{0, 0, 0}, {5, 0, 0}, false}}, 0.0f, true);
    EXPECT_TRUE(fx.quads.empty()); // no sprite, no streak
    EXPECT_EQ(fx.lights.size(), 1u);
}

// The effects dictionary read by the caller stands for the file below the game root; a read that
// failed is reported as a missing file is.
TEST(GunFx, TheCallersDictionaryStandsForTheFile) {
    TestSupport::TempDir root; // holds no dictionary
    Renderer::Scene scene;
    std::vector<Assets::TxdImage> pictures{{"fx_streak", 1, 1, 1, 0, {255, 255, 200, 255}},
                                           {"fx_fire1", 1, 1, 1, 0, {255, 255, 200, 255}}};
    GunFx fx{1};
    testing::internal::CaptureStderr();
    // A dictionary holding both pictures loads silently and the texture keeps its pixels as given.
    fx.load(&scene, Assets::TxdResult(std::move(pictures)), nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(fx.streakTexture, nullptr);
    ASSERT_NE(fx.flashTexture, nullptr);
    EXPECT_EQ(fx.flashTexture->pixels, (std::vector<uint8_t>{255, 255, 200, 255}));

    GunFx failed{1};
    testing::internal::CaptureStderr();
    // A failed read carries a status instead of pictures and gives the same missing-textures line
    // as an absent file, leaving both textures null.
    failed.load(&scene, Assets::TxdResult(Engine::Status{3, "cannot open " + root.str()}), nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gun fx: sfx_pc.txd lacks fx_streak / fx_fire1\n");
    EXPECT_EQ(failed.streakTexture, nullptr);
}

// Any rand value maps into 1 plus or minus 16/256; rand 0 gives the low end, 16 exactly 1 and 32
// the high end.
TEST(GunFx, ShellPitchStaysWithinSixteenSteps) {
    for (int r : {0, 1, 16, 32, 33, 65, RAND_MAX - 1, RAND_MAX}) {
        const float pitch = Game::sfxPitchFromRand(r);
        EXPECT_GE(pitch, 1.0f - 16.0f / 256.0f) << r;
        EXPECT_LE(pitch, 1.0f + 16.0f / 256.0f) << r;
    }
    EXPECT_FLOAT_EQ(Game::sfxPitchFromRand(16), 1.0f);
    EXPECT_FLOAT_EQ(Game::sfxPitchFromRand(0), 1.0f - 16.0f / 256.0f);
    EXPECT_FLOAT_EQ(Game::sfxPitchFromRand(32), 1.0f + 16.0f / 256.0f);
}

} // namespace
