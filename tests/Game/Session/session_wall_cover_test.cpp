#include "Game/AI/hunter.h"
#include "Game/Objects/hit_zones.h"
#include "tests/Game/Session/traversal_fixture.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/math_constants.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using SessionTests::TraversalSession;

namespace {

using TestSupport::kPi;
// An empty spot of the sample room: the player's feet, and a wall 0.6 m north of him (its face at
// z = 1.9, facing south), 2 m tall, from x = kWallEndX (1.5 m to his west) to x = kWallFarX.
using SessionTests::kSpot;
constexpr float kWallZ = 1.9f;
constexpr float kWallEndX = -7.5f;
constexpr float kWallFarX = -3.0f;

struct CoverSession : TraversalSession {
    explicit CoverSession(float top = 0.5f, float endX = kWallEndX, float farX = kWallFarX) {
        standAt(kSpot, 0.1f);
        s.runtime->playerHealth = 100.0f;
        addQuad({endX, -1.5f, kWallZ}, {farX, -1.5f, kWallZ}, {farX, top, kWallZ}, {endX, top, kWallZ});
    }
    void addQuad(const Math::Vector3& a, const Math::Vector3& b, const Math::Vector3& c,
                 const Math::Vector3& d) {
        Game::CollisionWorld& world = s.collision;
        std::vector<Game::TriangleGrid::Triangle> triangles = world.grid.trianglesOfSources(0, UINT32_MAX);
        triangles.push_back({a, b, c});
        triangles.push_back({a, c, d});
        world.grid.build(triangles, 4.0f);
    }
    // Enters cover against the wall ahead and lets the entry clip run out.
    void enter() {
        ASSERT_EQ(logOf([&] { ASSERT_TRUE(s.enterWallCover(s.motion.yaw)); }),
                  "session: wall strafe (Wall_Stand_Trans_Left)\n");
        update({}, 0.5f);
    }
    std::string update(Game::PlayerInput input, float dt) {
        return logOf([&] { lastResult = s.updateWallCover(dt, input); });
    }
    bool lastResult = false;
};

using SessionTests::stick;

TEST(SessionWallCover, ProbeFindsWallsThatFaceIt) {
    CoverSession f;
    Game::GameSession& s = f.s;
    const Math::Vector3 origin =
        kSpot + Math::Vector3{1.0f, 1.0f, -0.2f}; // 0.4 m from the wall, 2.5 m inside its ends
    struct Row {
        float dot; // normal · direction
        bool found;
    };
    for (const Row row : {Row{-1.0f, true}, Row{-0.71f, true}, Row{-0.69f, false}}) {
        const float angle = std::acos(-row.dot);
        const Math::Vector3 direction{std::sin(angle), 0.0f, -std::cos(angle)};
        const Game::WallProbe probe = s.probeWall(origin, direction, 0.9f);
        EXPECT_EQ(probe.found, row.found) << row.dot;
        if (probe.found) {
            EXPECT_NEAR(probe.normal.x, 0.0f, 1e-4f);
            EXPECT_NEAR(probe.normal.z, 1.0f, 1e-4f);
        }
    }
    // Too short, or one ray past the wall's end.
    EXPECT_FALSE(s.probeWall(origin, {0.0f, 0.0f, -1.0f}, 0.35f).found);
    EXPECT_FALSE(s.probeWall({kWallEndX - 0.1f, -0.5f, kSpot.z}, {0.0f, 0.0f, -1.0f}, 0.9f).found);
    EXPECT_TRUE(s.probeWall({kWallEndX + 0.2f, -0.5f, kSpot.z}, {0.0f, 0.0f, -1.0f}, 0.9f).found);
}

TEST(SessionWallCover, EnteringTriesForwardRightLeftBackAndFacesAway) {
    struct Row {
        float yaw;       // the body's yaw when the use action comes
        const char* log; // the side follows the turn to the facing yaw (π, away from the wall)
    };
    for (const Row row : {Row{0.1f, "session: wall strafe (Wall_Stand_Trans_Left)\n"},         // ahead
                          Row{-0.1f, "session: wall strafe (Wall_Stand_Trans_Right)\n"},       // ahead
                          Row{kPi / 2.0f, "session: wall strafe (Wall_Stand_Trans_Left)\n"},   // on his right
                          Row{-kPi / 2.0f, "session: wall strafe (Wall_Stand_Trans_Right)\n"}, // on his left
                          Row{kPi - 0.1f, "session: wall strafe (Wall_Stand_Trans_Left)\n"}})  // behind
    {
        CoverSession f;
        Game::GameSession& s = f.s;
        f.standAt(kSpot, row.yaw);
        EXPECT_EQ(f.logOf([&] { EXPECT_TRUE(s.enterWallCover(row.yaw)); }), row.log) << row.yaw;
        EXPECT_TRUE(s.actions.inCover);
        EXPECT_NEAR(s.wallDirection.z, 1.0f, 1e-4f);
        EXPECT_NEAR(std::remainder(s.facingYaw() - kPi, 2.0f * kPi), 0.0f, 1e-4f);
        EXPECT_NEAR(std::remainder(s.motion.yaw - s.facingYaw() - kPi, 2.0f * kPi), 0.0f, 1e-4f);
        EXPECT_EQ(s.useContext(), 0);
    }
    CoverSession far;
    far.standAt(kSpot + Math::Vector3{0.0f, 0.0f, 0.5f}, 0.0f); // 1.1 m from the wall
    EXPECT_FALSE(far.s.enterWallCover(0.0f));
    EXPECT_FALSE(far.s.actions.inCover);
}

TEST(SessionWallCover, GapToTheWall) {
    for (const auto& [distance, gap] :
         {std::pair{0.2f, 0.0f}, std::pair{0.6f, 0.35f}, std::pair{0.85f, 0.4f}}) {
        CoverSession f;
        f.standAt({kSpot.x, kSpot.y, kWallZ + distance}, 0.0f);
        f.logOf([&] { ASSERT_TRUE(f.s.enterWallCover(0.0f)); });
        f.update({}, 0.1f);
        EXPECT_NEAR(f.s.actions.coverOffset, gap, 1e-3f) << distance;
    }
}

TEST(SessionWallCover, WaysOutOfCover) {
    enum class Way { Death, Cutscene, Use, PullBack, WallGone };
    for (const Way way : {Way::Death, Way::Cutscene, Way::Use, Way::PullBack, Way::WallGone}) {
        CoverSession f;
        Game::GameSession& s = f.s;
        f.enter();
        Game::PlayerInput input;
        switch (way) {
        case Way::Death:
            s.runtime->playerHealth = 0.0f;
            break;
        case Way::Cutscene:
            s.runtime->cutsceneActive = true;
            break;
        case Way::Use:
            s.actions.usePressed = true;
            break;
        case Way::PullBack:
            input = stick(0.0f, -0.8f);
            break;
        case Way::WallGone:
            s.motion.position.z += 1.0f;
            break;
        }
        f.update(input, 0.05f);
        if (way == Way::Death || way == Way::Cutscene) {
            EXPECT_FALSE(f.lastResult);
            EXPECT_FALSE(s.actions.inCover);
            EXPECT_EQ(s.wallDirection.z, 1.0f);
            continue;
        }
        EXPECT_TRUE(f.lastResult);
        EXPECT_EQ(s.player.currentClipName(), "Wall_Stand_Trans_Quick") << int(way);
        EXPECT_TRUE(s.cover.leaving);
        f.update({}, 0.2f);
        EXPECT_TRUE(s.actions.inCover);
        f.update({}, 0.25f);
        EXPECT_TRUE(f.lastResult);
        EXPECT_FALSE(s.actions.inCover);
        EXPECT_NEAR(std::remainder(s.motion.yaw - kPi, 2.0f * kPi), 0.0f, 1e-4f); // faces away from the wall
    }
    // Pulling back a little, or sideways, stays.
    CoverSession f;
    f.enter();
    f.update(stick(0.0f, -0.6f), 0.05f);
    EXPECT_FALSE(f.s.cover.leaving);
}

TEST(SessionWallCover, MovingAlongTheWallStopsAtItsEndAndPeeks) {
    CoverSession f;
    Game::GameSession& s = f.s;
    f.enter();
    // The stick's left is the player's right (he faces away from the wall, the camera looks at it):
    // toward -x and the wall's end.
    const float speed = s.player.clipRootSpeed("Wall_Walk_Right");
    ASSERT_GT(speed, 0.0f);
    const Math::Vector3 before = s.motion.position;
    f.update(stick(-1.0f, 0.0f), 0.1f);
    EXPECT_NEAR(s.motion.position.x, before.x - 0.1f * speed, 1e-4f);
    EXPECT_NEAR(s.motion.position.z, before.z - 0.05f, 1e-4f); // 0.5 m/s into the wall
    EXPECT_EQ(s.player.currentClipName(), "Wall_Walk_Right");
    EXPECT_EQ(s.cover.strafeSide, 1);
    // Stops where the wall ends within 0.4 m (the wall holds him 0.3 m from it).
    const auto push = [&] {
        f.update(stick(-1.0f, 0.0f), 0.125f);
        s.motion.position.z = std::max(s.motion.position.z, kWallZ + 0.3f);
    };
    for (int i = 0; i < 40; ++i)
        push();
    const float stopped = s.motion.position.x;
    EXPECT_GT(stopped, kWallEndX);
    EXPECT_LT(stopped, kWallEndX + 0.6f);
    EXPECT_EQ(s.cover.peekSide, 1);
    EXPECT_EQ(s.player.currentClipName(), "Wall_Peek_Right");
    // Pushing again: the peek starts after 0.5 s.
    f.update({}, 0.1f);
    EXPECT_EQ(s.player.currentClipName(), "Wall_Stand_Right");
    for (int i = 0; i < 3; ++i) {
        push();
        EXPECT_EQ(s.cover.peekSide, 0) << i;
    }
    push();
    EXPECT_EQ(s.cover.peekSide, 1);
    EXPECT_EQ(s.motion.position.x, stopped);
}

TEST(SessionWallCover, CameraShiftFollowsTheRootBoneAside) {
    CoverSession f;
    Game::GameSession& s = f.s;
    f.enter();
    EXPECT_EQ(Math::length(s.coverCameraShift()), 0.0f); // side 0
    Math::Vector3 forward, right;
    Game::forwardRightFromYaw(s.facingYaw(), forward, right);
    for (const auto& [aside, shift] : {std::pair{0.2f, 0.8f}, std::pair{0.5f, 1.5f}}) {
        s.cover.peekSide = -1;
        s.player.setTransform(s.playerFeet() + right * aside, s.facingYaw());
        s.player.update(0.0f);
        const Math::Vector3 got = s.coverCameraShift();
        EXPECT_NEAR(got.x, -right.x * shift, 1e-3f) << aside;
        EXPECT_NEAR(got.z, -right.z * shift, 1e-3f) << aside;
    }
}

// Blows and throws from cover with items of the test's own making.
struct CoverItems : CoverSession {
    Game::EntityType brick, club;
    explicit CoverItems(float top = 0.5f, float endX = kWallEndX) : CoverSession(top, endX) {
        brick.name = "TestBrick";
        brick.isWeapon = true;
        brick.weapon = "Bottle";
        club.name = "TestClub";
        club.isWeapon = true;
        club.number = Game::kMeleeItemNumber;
    }
};

TEST(SessionWallCover, ThrowOncePerHoldAroundTheWallEnd) {
    CoverItems f;
    Game::GameSession& s = f.s;
    s.runtime->heldItem = &f.brick;
    ASSERT_NE(s.runtime->heldThrowDamage(), nullptr);
    f.enter();
    s.actions.aimHeld = true;
    // The wall ends 0.3 m to his right (-x).
    s.motion.position.x = kWallEndX + 0.3f;
    EXPECT_EQ(f.update({}, 0.05f), "session: wall throw (Wall_Fire_Throw_Right)\n");
    const size_t thrown = s.runtime->thrownItems.size();
    f.update({}, 0.2f);
    EXPECT_EQ(s.runtime->thrownItems.size(), thrown); // 0.25 of the 0.6 s clip
    f.update({}, 0.1f);
    ASSERT_EQ(s.runtime->thrownItems.size(), thrown + 1); // at half the clip
    const Game::ThrownItem& item = s.runtime->thrownItems.back();
    const std::array<float, 3> most = s.runtime->typeData.maxThrowVelocity;
    const Math::Vector3 feet = s.playerFeet();
    EXPECT_NEAR(item.position.x, feet.x - 0.5f, 1e-3f);
    EXPECT_NEAR(item.position.y, feet.y + 1.5f, 1e-3f);
    EXPECT_NEAR(item.position.z, feet.z + 0.3f, 1e-3f);
    EXPECT_NEAR(item.velocity.x, -most[0], 1e-3f);
    EXPECT_NEAR(item.velocity.y, most[1], 1e-3f);
    EXPECT_NEAR(item.velocity.z, most[2], 1e-3f);
    // The clip ends; the aim action still held throws nothing more until it is pressed again.
    EXPECT_EQ(f.update({}, 0.5f), "");
    EXPECT_EQ(f.update({}, 0.5f), "");
    EXPECT_EQ(s.cover.actionPhase, 0);
    s.actions.aimHeld = false;
    f.update({}, 0.05f);
    s.actions.aimHeld = true;
    EXPECT_EQ(f.update({}, 0.05f), "session: wall throw (Wall_Fire_Throw_Right)\n");
}

TEST(SessionWallCover, ThrowOverALowWallOrNowhere) {
    {
        CoverItems low(-0.3f); // 1.2 m tall: clear at 1.8 m
        Game::GameSession& s = low.s;
        s.runtime->heldItem = &low.brick;
        s.motion.crouched = true;
        low.logOf([&] { ASSERT_TRUE(s.enterWallCover(0.0f)); });
        Game::PlayerInput crouch;
        crouch.crouch = 1;
        low.update(crouch, 0.5f);
        s.actions.aimHeld = true;
        EXPECT_EQ(low.update(crouch, 0.05f), "session: wall throw (Wall_Crouch_Fire_Throw)\n");
        EXPECT_EQ(s.cover.fireStance, 2);
        low.update(crouch, 0.3f);
        const Game::ThrownItem& item = s.runtime->thrownItems.back();
        EXPECT_LT(item.velocity.z, 0.0f); // over the wall
        EXPECT_NEAR(item.position.z, s.playerFeet().z - 0.3f, 1e-3f);
    }
    CoverItems wide(0.5f, -12.0f); // no end within reach on either side
    Game::GameSession& s = wide.s;
    s.runtime->heldItem = &wide.brick;
    wide.enter();
    s.actions.aimHeld = true;
    EXPECT_EQ(wide.update({}, 0.05f), "");
    EXPECT_EQ(s.cover.actionPhase, 0);
}

TEST(SessionWallCover, BlowAndStrike) {
    CoverItems f;
    Game::GameSession& s = f.s;
    s.runtime->heldItem = &f.club;
    f.enter();
    s.motion.position.x = kWallEndX + 0.3f;
    s.actions.aimHeld = true;
    EXPECT_EQ(f.update({}, 0.05f), "session: wall blow (Wall_Attack_Melee_Right)\n");
    EXPECT_EQ(s.cover.actionPhase, 1);
    f.update({}, 1.0f);
    EXPECT_EQ(s.cover.actionPhase, 0);
    // Bare hands: ACTION1 strikes toward the last move's side and lures the hunters.
    s.actions.aimHeld = false;
    s.runtime->heldItem = nullptr;
    s.cover.strafeSide = -1;
    s.actions.action1Pressed = true;
    f.update({}, 0.05f);
    EXPECT_EQ(s.player.currentClipName(), "Wall_Attack_Melee_Left");
    EXPECT_GT(s.actionTimer, 0.0f);
}

// Fire from cover with the sample's pistol: no spread, a known recoil, 20 rounds.
struct CoverGun : CoverSession {
    Game::Firearm* firearm = nullptr;

    explicit CoverGun(float top = 0.5f, float endX = kWallEndX, float farX = kWallFarX)
        : CoverSession(top, endX, farX) {
        Game::LevelRuntime& level = *s.runtime;
        level.giveItem("Glock_(CT)");
        firearm = const_cast<Game::Firearm*>(level.heldFirearm());
        EXPECT_NE(firearm, nullptr);
        if (!firearm)
            return;
        firearm->shotSpread = 0.0f;
        firearm->recoilDist = {2.0f, 3.0f};
        firearm->maxRecoilVertDist = 0.0f;
        rounds(20);
    }
    void rounds(int32_t total) {
        s.runtime->ammo.setTotal(*firearm, "glock", total);
        while (s.runtime->ammo.loaded("glock") > total)
            s.runtime->ammo.useRound("glock");
    }
    // Enters cover standing with his feet at x (yaw 0.1: "Left") or crouched, and lets the entry end.
    void enterAt(float x, bool crouched) {
        standAt({x, kSpot.y, kSpot.z}, 0.1f);
        s.motion.crouched = crouched;
        logOf([&] { ASSERT_TRUE(s.enterWallCover(s.motion.yaw)); });
        update(crouchInput(crouched), 0.5f);
    }
    Game::PlayerInput crouchInput(bool crouched) const {
        Game::PlayerInput input;
        input.crouch = crouched ? 1 : 0;
        return input;
    }
    // One frame with the aim action held, and ACTION1 pressed in it when `fire`.
    std::string aimed(float dt, bool fire, bool crouched = false) {
        s.actions.aimHeld = true;
        s.actions.action1Pressed = fire;
        return update(crouchInput(crouched), dt);
    }
    // The shots of this frame's update: the origin and unit direction of each tracer.
    std::vector<std::pair<Math::Vector3, Math::Vector3>> takeShots() {
        std::vector<std::pair<Math::Vector3, Math::Vector3>> shots;
        for (const Game::GunfireEvent& event : s.runtime->gunfire)
            for (const Game::ShotTracer& tracer : event.tracers)
                shots.emplace_back(tracer.from, Math::normalize(tracer.to - tracer.from));
        s.runtime->gunfire.clear();
        return shots;
    }
};

void expectNear(const Math::Vector3& got, const Math::Vector3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST(SessionWallCoverFire, TheFireStanceFollowsTheWallsEnds) {
    // He faces +z, away from the wall, so his right is -x (toward kWallEndX).
    const struct Row {
        const char* what;
        float x;
        bool crouched;
        float top; // of the wall: 0.5 is 2 m tall, -0.3 a low wall clear at 1.8 m
        float endX, farX;
        int32_t strafeSide;
        bool secondCrouch;
        const char* clip; // "" when no stance is taken
        int32_t stance, peek;
    } rows[] = {
        {"end on the right", kWallEndX + 0.3f, false, 0.5f, kWallEndX, kWallFarX, 0, false,
         "Wall_Fire_1Handed_Right", 1, 1},
        {"end on the left", kWallFarX - 0.3f, false, 0.5f, kWallEndX, kWallFarX, 1, false,
         "Wall_Fire_1Handed_Left", -1, -1},
        {"both ends, last moved left", -6.0f, false, 0.5f, -6.3f, -5.7f, -1, false, "Wall_Fire_1Handed_Left",
         -1, -1},
        {"both ends, last moved right", -6.0f, false, 0.5f, -6.3f, -5.7f, 1, false, "Wall_Fire_1Handed_Right",
         1, 1},
        {"no end near", -6.0f, false, 0.5f, kWallEndX, kWallFarX, 0, false, "", 0, 0},
        {"crouched behind a low wall", -6.0f, true, -0.3f, kWallEndX, kWallFarX, 0, false,
         "Wall_Crouch_Fire_1Handed", 2, 0},
        {"crouched, second pose", -6.0f, true, -0.3f, kWallEndX, kWallFarX, 0, true,
         "Wall_Crouch_Fire_1Handed2", 2, 0},
        {"crouched by the end of a tall wall", kWallEndX + 0.3f, true, 0.5f, kWallEndX, kWallFarX, 0, false,
         "", 0, 0},
    };
    for (const Row& row : rows) {
        CoverGun f(row.top, row.endX, row.farX);
        Game::GameSession& s = f.s;
        f.enterAt(row.x, row.crouched);
        s.cover.strafeSide = row.strafeSide;
        s.cover.secondCrouch = row.secondCrouch;
        const std::string log = f.aimed(0.05f, false, row.crouched);
        EXPECT_EQ(log, *row.clip ? "session: wall fire (" + std::string(row.clip) + ")\n" : "") << row.what;
        EXPECT_EQ(s.cover.fireStance, row.stance) << row.what;
        EXPECT_EQ(s.cover.peekSide, row.peek) << row.what;
        if (*row.clip) {
            EXPECT_EQ(s.player.currentClipName(), row.clip) << row.what;
        }
        EXPECT_TRUE(f.takeShots().empty()) << row.what << ": taking the stance fires nothing";
    }
}

TEST(SessionWallCoverFire, ShotsTakeAFreshPressOnceTheRefireTimerRanOut) {
    CoverGun f;
    Game::GameSession& s = f.s;
    ASSERT_NE(f.firearm, nullptr);
    f.enterAt(kWallEndX + 0.3f, false);
    ASSERT_EQ(f.aimed(0.05f, false), "session: wall fire (Wall_Fire_1Handed_Right)\n");
    const Math::Vector3 feet = s.playerFeet();
    const float refire = std::max(0.1f, s.player.clipDuration(f.firearm->clipPrefix + "_Fire_T"));

    s.actions.firedThisFrame = false;
    f.aimed(0.05f, true);
    auto shots = f.takeShots();
    ASSERT_EQ(shots.size(), 1u);
    // From 1.5 m up, 0.5 m around the right end (-x), along the wall normal.
    expectNear(shots[0].first, feet + Math::Vector3{-0.5f, 1.5f, 0.0f}, "origin");
    expectNear(shots[0].second, {0.0f, 0.0f, 1.0f}, "direction");
    EXPECT_TRUE(s.actions.firedThisFrame);
    EXPECT_EQ(s.runtime->ammo.loaded("glock"), std::min(19, f.firearm->clipAmmo - 1));
    EXPECT_FLOAT_EQ(s.cover.refireTimer, refire);

    // A press before the timer ran out is lost; holding on afterwards fires nothing.
    f.aimed(refire * 0.5f, true);
    EXPECT_TRUE(f.takeShots().empty());
    f.aimed(refire, false);
    EXPECT_TRUE(f.takeShots().empty());
    f.aimed(0.05f, true);
    EXPECT_EQ(f.takeShots().size(), 1u);

    // A shot that does not go off (empty clip) waits 0.3 s.
    f.rounds(0);
    f.aimed(refire + 0.05f, false);
    s.actions.firedThisFrame = false;
    f.aimed(0.05f, true);
    EXPECT_FALSE(s.actions.firedThisFrame);
    EXPECT_FLOAT_EQ(s.cover.refireTimer, 0.3f);
    f.rounds(5);
    f.aimed(0.2f, true);
    EXPECT_FALSE(s.actions.firedThisFrame);
    EXPECT_TRUE(f.takeShots().empty());
    f.aimed(0.11f, true);
    EXPECT_TRUE(s.actions.firedThisFrame);
    EXPECT_EQ(f.takeShots().size(), 1u);

    // Without the aim action ACTION1 neither fires nor strikes, and the stance ends.
    s.actions.aimHeld = false;
    s.actions.action1Pressed = true;
    f.update({}, 0.5f);
    EXPECT_TRUE(f.takeShots().empty());
    EXPECT_EQ(s.cover.fireStance, 0);
    EXPECT_EQ(s.cover.peekSide, 0);
    EXPECT_NE(s.player.currentClipName(), "Wall_Attack_Melee_Right");
    EXPECT_NE(s.player.currentClipName(), "Wall_Crouch_Trans2");
}

TEST(SessionWallCoverFire, OverTheWallShotsKickByTheGeneratorsTopBit) {
    for (const bool positive : {true, false}) {
        CoverGun f(-0.3f);
        Game::GameSession& s = f.s;
        ASSERT_NE(f.firearm, nullptr);
        s.runtime->typeData.crouchRecoil = 0.5f;
        f.enterAt(-6.0f, true);
        ASSERT_EQ(f.aimed(0.05f, false, true), "session: wall fire (Wall_Crouch_Fire_1Handed)\n");
        // A seed whose first output has the top bit as the row wants.
        uint32_t seed = 1;
        while (((std::mt19937(seed)() & 0x80000000u) != 0) != positive)
            ++seed;
        s.firearmRandom.seed(seed);
        const Math::Vector3 feet = s.playerFeet();
        f.aimed(0.05f, true, true);
        const auto shots = f.takeShots();
        ASSERT_EQ(shots.size(), 1u);
        // From 1.2 m up, over the wall (against its normal).
        expectNear(shots[0].first, feet + Math::Vector3{0.0f, 1.2f, 0.0f}, "origin");
        expectNear(shots[0].second, {0.0f, 0.0f, -1.0f}, "direction");
        EXPECT_TRUE(s.actions.firedThisFrame);
        // Crouched: the kick scaled by CROUCH_RECOIL, its yaw's sign from the generator.
        EXPECT_FLOAT_EQ(s.actions.recoil.yaw, positive ? 1.5f : -1.5f);
        EXPECT_FLOAT_EQ(s.actions.recoil.pitch, 1.0f);

        // Letting the aim go leaves the stance through the second crouch pose.
        s.actions.aimHeld = false;
        f.update(f.crouchInput(true), 0.05f);
        EXPECT_EQ(s.cover.fireStance, 0);
        EXPECT_TRUE(s.cover.secondCrouch);
        EXPECT_EQ(s.player.currentClipName(), "Wall_Crouch_Trans2");
        f.update(f.crouchInput(true), 0.45f); // the transition runs out: the second pose's still clip
        EXPECT_EQ(s.player.currentClipName(), "Wall_Crouch_Fwd2");
        EXPECT_EQ(f.aimed(0.05f, false, true), "session: wall fire (Wall_Crouch_Fire_1Handed2)\n");
    }
}

// A hunter 4 m in front of the wall, to lock on to.
TEST(SessionWallCoverFire, ALockOnTargetChoosesTheSideAndTheAim) {
    for (const bool blocked : {false, true}) {
        CoverGun f; // no wall end within reach of x = -6
        Game::GameSession& s = f.s;
        ASSERT_NE(f.firearm, nullptr);
        f.enterAt(-6.0f, false);
        const Math::Vector3 feet = s.playerFeet();
        Game::Hunter& target =
            TestSupport::addFakeHunter(*s.runtime, "target", feet + Math::Vector3{0.0f, 0.0f, 4.0f}, 0.0f,
                                       std::make_unique<TestSupport::LoadedBody>());
        if (blocked) // a screen that hides the target from 0.5 m to his right (-x) only
            f.addQuad({-7.0f, -1.5f, 3.5f}, {-6.25f, -1.5f, 3.5f}, {-6.25f, 1.0f, 3.5f}, {-7.0f, 1.0f, 3.5f});
        const int32_t side = blocked ? -1 : 1; // right is preferred without a move
        EXPECT_EQ(f.aimed(0.05f, false), std::string("session: wall fire (Wall_Fire_1Handed_") +
                                             (blocked ? "Left" : "Right") + ")\n")
            << blocked;
        EXPECT_EQ(s.cover.fireStance, side);
        f.aimed(0.05f, true);
        const auto shots = f.takeShots();
        ASSERT_EQ(shots.size(), 1u);
        const Math::Vector3 origin = feet + Math::Vector3{-0.5f * float(side), 1.5f, 0.0f};
        expectNear(shots[0].first, origin, "origin");
        expectNear(shots[0].second, Math::normalize(Game::aimOrigin(target.feet(), true) - origin), "aimed");
    }
}

} // namespace
