/*
 * Checks that a mover travels to its target offset at its set speed and stops there, that a speed
 * from a script is raised to a floor, and that overlapping actors are pushed apart in the
 * horizontal plane. SeparatedCrowd builds hunters through the harness and runs separateActors over
 * all of them with one player snapshot. apartXZ measures distance on x and z only, so a height
 * difference never counts.
 */
#include "Game/Runtime/movers.h"

#include "Game/AI/player_snapshot.h"
#include "Renderer/mesh.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Math::Vector3;

// advanceMover returns true while it still moves the mover, and the loop counts those calls. At 2
// m/s a 0.25 s step covers 0.5 m, so the 10 m trip takes 20 calls that return true, and the call
// after them finds the mover at rest.
TEST(Movers, TravelsToItsTargetAndStopsThere) {
    Renderer::Mesh mesh;
    Game::Mover mover;
    mover.name = "cart01";
    mover.meshes = {&mesh};
    mover.targetOffset = {6, 0, -8}; // 10 m away
    Game::setMoverSpeed(mover, 2.0f);
    // The capture lets the test compare the line sendMover prints, word for word.
    testing::internal::CaptureStderr();
    Game::sendMover(mover);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[mover] cart01 goes to (6, 0, -8) from its place at 2 m/s\n");

    int frames = 0;
    while (Game::advanceMover(mover, 0.25f))
        ++frames;
    EXPECT_EQ(frames, 20); // 5 s
    EXPECT_EQ(mover.offset, mover.targetOffset);
    // The mesh's transform must follow the mover's offset as a plain translation.
    EXPECT_EQ(mesh.transform, Math::Matrix4::translation({6, 0, -8}));
    EXPECT_FALSE(Game::advanceMover(mover, 0.25f)); // at rest nothing moves
}

TEST(Movers, SpeedFromAScriptCrawlsAtLeast) {
    // Zero, negative and NaN speeds all become 0.01, a speed of exactly 0.01 is kept, and 0.5
    // passes through unchanged, so 0.01 is the floor.
    const std::pair<float, float> cases[] = {
        {0.0f, 0.01f}, {-3.0f, 0.01f}, {NAN, 0.01f}, {0.01f, 0.01f}, {0.5f, 0.5f}};
    for (const auto& [given, speed] : cases) {
        Game::Mover mover;
        Game::setMoverSpeed(mover, given);
        EXPECT_EQ(mover.speed, speed) << given;
    }
}

struct SeparatedCrowd {
    TestSupport::HunterHarness harness;
    std::vector<std::unique_ptr<Game::Hunter>> hunters;
    Game::PlayerSnapshot player;

    // Each hunter is named "h" plus the crowd's size before it is added, so names are h0, h1 and
    // so on and never repeat.
    Game::Hunter& add(const Vector3& feet, float radius) {
        hunters.push_back(harness.makeHunter("h" + std::to_string(hunters.size()), feet, 0.0f));
        hunters.back()->bodyRadius = radius;
        return *hunters.back();
    }
    void separate() { Game::separateActors(hunters, player); }
};

float apartXZ(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Two 0.4 m bodies with centres 0.5 m apart overlap by 0.3 m. Each moves 0.15 m away along x, a to
// -0.15 and b to 0.65, which leaves them exactly 0.8 m apart. The player stands far off so that he
// pushes neither.
TEST(ActorSeparation, HuntersMoveApartByHalfTheOverlapEach) {
    SeparatedCrowd crowd;
    crowd.player.position = {50, 0, 50};
    Game::Hunter& a = crowd.add({0, 0, 0}, 0.4f);
    Game::Hunter& b = crowd.add({0.5f, 0, 0}, 0.4f);
    crowd.separate();
    EXPECT_NEAR(a.position.x, -0.15f, 1e-6f);
    EXPECT_NEAR(b.position.x, 0.65f, 1e-6f);
    EXPECT_NEAR(apartXZ(a.position, b.position), 0.8f, 1e-6f);
}

TEST(ActorSeparation, ThePlayerPushesHuntersOnHisFloor) {
    struct Case {
        const char* what;
        float hunterFeetY;
        bool alive;
        Game::HunterState state;
        float distance; // afterwards, from the player
    } cases[] = {
        {"same floor", 0.0f, true, Game::HunterState::Active, 0.7f},
        {"stunned", 0.0f, true, Game::HunterState::Stunned, 0.7f},
        {"2 m below", -2.0f, true, Game::HunterState::Active, 0.6f},
        {"dead player", 0.0f, false, Game::HunterState::Active, 0.6f},
        {"lying", 0.0f, true, Game::HunterState::Lying, 0.6f},
        {"held", 0.0f, true, Game::HunterState::Held, 0.6f},
    };
    // The hunter starts 0.6 m from the player with a 0.5 m body. Active or stunned hunters on his
    // floor, with a live player, end 0.7 m away. Hunters 2 m below, lying or held ones, and any
    // hunter when the player is dead stay at 0.6. Height never changes.
    for (const Case& c : cases) {
        SeparatedCrowd crowd;
        crowd.player.alive = c.alive;
        Game::Hunter& h = crowd.add({0.6f, c.hunterFeetY, 0}, 0.5f);
        h.state = c.state;
        const float y = h.position.y;
        crowd.separate();
        EXPECT_NEAR(apartXZ(h.position, crowd.player.position), c.distance, 1e-6f) << c.what;
        EXPECT_EQ(h.position.y, y) << c.what;
    }
}

// Two bodies on the same spot give no direction to push along, so they must stay together.
TEST(ActorSeparation, SameSpotIsLeftAlone) {
    SeparatedCrowd crowd;
    Game::Hunter& a = crowd.add({2, 0, 2}, 0.5f);
    Game::Hunter& b = crowd.add({2, 0, 2}, 0.5f);
    crowd.separate();
    EXPECT_EQ(a.position.x, b.position.x);
    EXPECT_EQ(a.position.z, b.position.z);
}

} // namespace
