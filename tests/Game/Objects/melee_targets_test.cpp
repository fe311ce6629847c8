/*
 * Tests the free functions that pick a hunter for the player's melee moves: execution, grapple,
 * lying-hunter and kick checks, nearby allies and bodies, and the nearest hunter able to act. Each
 * hunter is built by hunterAt with a fake body, and each search gets the player's position and yaw
 * and sometimes an AiDirector or a line-of-sight callback. The cases sit on both sides of each
 * distance, angle and height limit. The tie cases show that later list entries win equal distances
 * for the hunter searches.
 */
#include "Game/AI/ai_director.h"
#include "Game/AI/hunter.h"
#include "Game/Characters/character.h"
#include "Game/Objects/melee_targets.h"
#include "Game/Tables/type_data.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Game::AlertMode;
using Game::Hunter;
using Game::HunterState;
using Math::Vector3;

constexpr float kPi = 3.14159265f;

// A fake body whose full character has meshes, so the hunter counts as loaded.
class LoadedBody : public TestSupport::FakeBody {
public:
    LoadedBody() { full.hasMeshes = true; }
    Game::Character* character() override { return &full; }
    // The body owns this character, so the pointer from character() lives as long as the body that
    // holds it.
    Game::Character full;
};

// Heading is in radians. When loaded is false, the plain FakeBody is used instead of LoadedBody.
std::unique_ptr<Hunter> hunterAt(const std::string& name, Vector3 feet, float heading, bool loaded = true) {
    std::unique_ptr<Game::HunterBody> body =
        loaded ? std::make_unique<LoadedBody>() : std::make_unique<TestSupport::FakeBody>();
    return std::make_unique<Hunter>(name, std::move(body), feet, heading, Game::HunterType{}, 0.0f, 'M',
                                    Game::HunterBodySize{});
}

// HunterList holds unique pointers, so the hunter is moved in. The tests push_back more hunters
// afterwards to control list order.
Game::HunterList listOf(std::unique_ptr<Hunter> hunter) {
    Game::HunterList list;
    list.push_back(std::move(hunter));
    return list;
}

// The player stands at the origin facing -Z; the hunter stands `distance` ahead of him.
TEST(MeleeTargets, ExecutionTarget) {
    struct Case {
        const char* what;
        float distance;
        float heading; // the hunter's
        float height;  // of its feet
        // change alters the freshly built hunter before the search; none leaves it as built.
        void (*change)(Hunter&);
        bool target;
    };
    auto none = [](Hunter&) {};
    // Targets count from 0.05 m to 1.6 m ahead. Heading 0 turns the hunter away from the player
    // and pi turns it toward him, with the limit lying between 60 and 75 degrees of turn. Feet may
    // be up to about 1 m higher. A sighting level of 2 and the chase and combat modes rule a
    // hunter out.
    const Case cases[] = {
        {"0.04 m", 0.04f, 0, 0, none, false},
        {"0.05 m", 0.05f, 0, 0, none, true},
        {"1.6 m", 1.6f, 0, 0, none, true},
        {"1.61 m", 1.61f, 0, 0, none, false},
        {"facing the player", 1.0f, kPi, 0, none, false},
        {"turned 60 degrees", 1.0f, kPi / 3, 0, none, true},
        {"turned 75 degrees", 1.0f, 75 * kPi / 180, 0, none, false},
        {"feet 0.99 m higher", 1.0f, 0, 0.99f, none, true},
        {"feet 1.01 m higher", 1.0f, 0, 1.01f, none, false},
        {"sighting 1", 1.0f, 0, 0, [](Hunter& h) { h.sightingLevel = 1; }, true},
        {"sighting 2", 1.0f, 0, 0, [](Hunter& h) { h.sightingLevel = 2; }, false},
        {"hunting", 1.0f, 0, 0, [](Hunter& h) { h.alertMode = AlertMode::Investigate; }, true},
        {"chasing", 1.0f, 0, 0, [](Hunter& h) { h.alertMode = AlertMode::Chase; }, false},
        {"in combat", 1.0f, 0, 0, [](Hunter& h) { h.alertMode = AlertMode::Combat; }, false},
        {"hurt", 1.0f, 0, 0, [](Hunter& h) { h.state = HunterState::Hurt; }, false},
        {"not executable", 1.0f, 0, 0, [](Hunter& h) { h.executable = false; }, false},
        {"no lock-on", 1.0f, 0, 0, [](Hunter& h) { h.lockOnable = false; }, false},
    };
    for (const Case& c : cases) {
        Game::HunterList hunters = listOf(hunterAt("h", {0, c.height, -c.distance}, c.heading));
        c.change(*hunters[0]);
        // The arguments are the list, an optional director, the player's position and the player's
        // yaw.
        EXPECT_EQ(Game::executionTarget(hunters, nullptr, {}, 0) != nullptr, c.target) << c.what;
    }

    // The unloaded hunter is not chosen even though it stands 1 m ahead with heading 0.
    Game::HunterList unloaded = listOf(hunterAt("h", {0, 0, -1}, 0, false));
    EXPECT_EQ(Game::executionTarget(unloaded, nullptr, {}, 0), nullptr);

    // Marked invisible by the director; equal distances: the later hunter.
    Game::AiDirector director;
    Game::HunterList hunters = listOf(hunterAt("h1", {0, 0, -1}, 0));
    hunters.push_back(hunterAt("h2", {0, 0, -1}, 0));
    EXPECT_EQ(Game::executionTarget(hunters, &director, {}, 0)->name, "h2");
    // The director knows only entities added to it. Flagging h2 leaderInvisible makes the search
    // fall back to h1.
    director.addEntity("h2");
    director.findEntity("h2")->leaderInvisible = true;
    EXPECT_EQ(Game::executionTarget(hunters, &director, {}, 0)->name, "h1");
}

TEST(MeleeTargets, GrappleAndLyingHunters) {
    struct Case {
        const char* what;
        Vector3 feet;
        HunterState state;
        bool lying; // asked for a lying hunter
        bool found;
    };
    // Grapple reaches 1.6 m ahead, 0.2 m but not 0.4 m behind, and between 59 and 61 degrees to
    // the side. Lying hunters are found within 2 m and between 72 and 73 degrees.
    const Case cases[] = {
        {"0.2 m behind", {0, 0, 0.2f}, HunterState::Active, false, true},
        {"0.4 m behind", {0, 0, 0.4f}, HunterState::Active, false, false},
        {"1.6 m ahead", {0, 0, -1.6f}, HunterState::Stunned, false, true},
        {"1.61 m ahead", {0, 0, -1.61f}, HunterState::Hurt, false, false},
        {"59 degrees aside",
         {std::sin(-59 * kPi / 180), 0, -std::cos(59 * kPi / 180)},
         HunterState::Active,
         false,
         true},
        {"61 degrees aside",
         {std::sin(-61 * kPi / 180), 0, -std::cos(61 * kPi / 180)},
         HunterState::Active,
         false,
         false},
        {"attacking", {0, 0, -1}, HunterState::Attacking, false, false},
        {"1.1 m lower", {0, -1.1f, -1}, HunterState::Active, false, false},
        {"lying ahead", {0, 0, -1.9f}, HunterState::Lying, true, true},
        {"lying 72 degrees aside",
         {std::sin(-72 * kPi / 180), 0, -std::cos(72 * kPi / 180)},
         HunterState::Lying,
         true,
         true},
        {"lying 73 degrees aside",
         {std::sin(-73 * kPi / 180), 0, -std::cos(73 * kPi / 180)},
         HunterState::Lying,
         true,
         false},
        {"standing, asked for lying", {0, 0, -1}, HunterState::Active, true, false},
    };
    for (const Case& c : cases) {
        Game::HunterList hunters = listOf(hunterAt("h", c.feet, 0));
        hunters[0]->state = c.state;
        // The last argument is the reach. A stunned hunter can still be grappled at 1.6 m, but an
        // attacking one is not found at 1 m.
        Hunter* found = c.lying ? Game::lyingHunterInFront(hunters, {}, 0, 2.0f)
                                : Game::grappleTarget(hunters, {}, 0, 1.6f);
        EXPECT_EQ(found != nullptr, c.found) << c.what;
    }

    // The nearer one wins; on equal distances the later one.
    Game::HunterList hunters = listOf(hunterAt("far", {0, 0, -1.2f}, 0));
    hunters.push_back(hunterAt("near", {0, 0, -0.8f}, 0));
    hunters.push_back(hunterAt("near too", {0, 0, -0.8f}, 0));
    hunters.push_back(hunterAt("farther", {0, 0, -1.0f}, 0));
    // The distances are 1.2, 0.8, 0.8 and 1.0. The two 0.8 m hunters tie, and the later one, "near
    // too", is returned.
    EXPECT_EQ(Game::grappleTarget(hunters, {}, 0, 1.6f)->name, "near too");
}

TEST(MeleeTargets, KickReach) {
    struct Case {
        const char* what;
        Vector3 feet;
        HunterState state;
        bool hit;
    };
    // With these settings the limit ahead lies between 1.4 and 1.41 m, feet may be up to 1.2 m
    // lower, and the kick reaches 0.3 m behind but not 0.5 m.
    const Case cases[] = {
        {"1.4 m ahead", {0, 0, -1.4f}, HunterState::Active, true},
        {"1.41 m ahead", {0, 0, -1.41f}, HunterState::Active, false},
        {"feet 1.2 m lower", {0, -1.2f, -1}, HunterState::Active, true},
        {"feet 1.21 m lower", {0, -1.21f, -1}, HunterState::Active, false},
        {"behind within 0.3 m", {0, 0, 0.3f}, HunterState::Stunned, true},
        {"behind at 0.5 m", {0, 0, 0.5f}, HunterState::Active, false},
        {"lying", {0, 0, -1}, HunterState::Lying, false},
        {"held", {0, 0, -1}, HunterState::Held, false},
        {"dead", {0, 0, -1}, HunterState::Dead, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Hunter> h = hunterAt("h", c.feet, 0);
        // Every case depends on this radius. Lying, held and dead hunters are not hit even at 1 m
        // ahead.
        h->bodyRadius = 0.4f;
        h->state = c.state;
        EXPECT_EQ(Game::kickReaches(*h, {}, 0, 0.7f), c.hit) << c.what;
    }
}

TEST(MeleeTargets, AlliesBodiesAndTheNearestLivingHunter) {
    // Allies: the first qualifying in list order, not the nearest; sight is asked of the eyes.
    Game::HunterList hunters = listOf(hunterAt("dead buddy", {0, 0, -1}, 0));
    hunters.push_back(hunterAt("stranger", {0, 0, -2}, 0));
    hunters.push_back(hunterAt("behind", {0, 0, 3}, 0));
    hunters.push_back(hunterAt("far buddy", {0, 0, -9}, 0));
    hunters.push_back(hunterAt("near buddy", {0, 0, -3}, 0));
    hunters.push_back(hunterAt("too far", {0, 0, -10}, 0));
    hunters[0]->state = HunterState::Dead;
    // Every hunter except the stranger is a buddy. The dead one comes first in the list but is
    // skipped.
    for (size_t i : {0u, 2u, 3u, 4u, 5u})
        hunters[i]->playerBuddy = true;
    std::vector<std::pair<Vector3, Vector3>> sightLines;
    // The callback records each query and blocks any target with z at or below -8, which hides far
    // buddy at -9.
    Game::LineOfSight sight = [&](const Vector3& from, const Vector3& to) {
        sightLines.emplace_back(from, to);
        return to.z > -8.0f;
    };
    EXPECT_EQ(Game::allyInFront(hunters, {}, 0, sight)->name, "near buddy");
    ASSERT_EQ(sightLines.size(), 2u); // far buddy (blocked), then near buddy
    // The line runs from the player's eyes at 1.7 m to a point at the same height on the ally.
    EXPECT_EQ(sightLines[0].first, (Vector3{0, 1.7f, 0}));
    EXPECT_NEAR(sightLines[0].second.y, 1.7f, 1e-5f);
    // With sight always clear, list order beats distance: far buddy at 9 m comes before near buddy
    // at 3 m.
    EXPECT_EQ(Game::allyInFront(hunters, {}, 0, [](const Vector3&, const Vector3&) { return true; })->name,
              "far buddy");

    // Bodies: dead, not removed or carried, loaded, within 1 m of height and the reach.
    Game::HunterList bodies = listOf(hunterAt("gone", {0, 0, -0.5f}, 0));
    bodies.push_back(hunterAt("carried", {0, 0, -0.5f}, 0));
    bodies.push_back(hunterAt("unloaded", {0, 0, -0.5f}, 0, false));
    bodies.push_back(hunterAt("below", {0, -1.1f, -0.5f}, 0));
    bodies.push_back(hunterAt("alive", {0, 0, -0.5f}, 0));
    bodies.push_back(hunterAt("body", {0, 0, -1.3f}, 0));
    for (auto& h : bodies)
        if (h->name != "alive")
            h->state = HunterState::Dead;
    bodies[0]->removed = true;
    bodies[1]->posed = true;
    // Only "body" passes every check, and it is 1.3 m away, so a reach of 1.3 finds it and 1.29
    // does not.
    EXPECT_EQ(Game::deadHunterNear(bodies, {}, 1.3f)->name, "body");
    EXPECT_EQ(Game::deadHunterNear(bodies, {}, 1.29f), nullptr);

    // The nearest hunter able to act, in 3D; lying, executed and dead ones and invisible ones do not count.
    Game::AiDirector director;
    Game::HunterList living = listOf(hunterAt("lying", {0, 0, -1}, 0));
    living.push_back(hunterAt("above", {0, 3, 0}, 0));
    living.push_back(hunterAt("hidden", {0, 0, -1.5f}, 0));
    living.push_back(hunterAt("aside", {3.5f, 0, 0}, 0));
    living[0]->state = HunterState::Lying;
    director.addEntity("hidden");
    director.findEntity("hidden")->leaderInvisible = true;
    // The distances are 1 (lying), 3 (above), 1.5 (hidden) and 3.5 (aside). With the director,
    // lying and hidden are excluded and above wins. Without a director, hidden is nearest.
    EXPECT_EQ(Game::nearestLivingHunter(living, &director, {})->name, "above");
    EXPECT_EQ(Game::nearestLivingHunter(living, nullptr, {})->name, "hidden");
    // An empty list gives null.
    EXPECT_EQ(Game::nearestLivingHunter({}, nullptr, {}), nullptr);
}

} // namespace
