/*
 * Checks the trigger building blocks without a level. The make functions set shape, radius floors
 * and defaults, and triggerContains decides whether a player's feet are inside each shape.
 * renewTriggerLists moves entries between entered, inside and left, and updatePlayerInTrigger sets
 * the player's one-update flags. Each test feeds in fixed points or presence lists and compares
 * the results row by row.
 */
#include "Game/Runtime/trigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Game::Trigger;
using Game::TriggerEntry;
using Math::Vector3;

// One containment row: a trigger, the feet position tested, and whether that position should count
// as inside.
struct ShapeCase {
    const char* what;
    Trigger trigger;
    Vector3 feet;
    bool inside;
};

TEST(Trigger, ShapeTests) {
    const Trigger sphere = Game::makeSphereTrigger("s", {0, 1, 0}, 1.0f);
    const Trigger box = Game::makeBoxTrigger("b", {2, 0, 2}, {-2, 2, -2});
    const Trigger line = Game::makeLineTrigger("l", {-5, 0, 0}, {5, 2, 0});
    // With both ends at the same point, the trigger becomes the upright cylinder that the later
    // rows measure.
    const Trigger upright = Game::makeLineTrigger("u", {3, 4, 3}, {3, 4, 3});
    // Edges are inclusive for the sphere's 1.5 m and the line's 0.75 m side distance, and
    // exclusive for the 3 m height limit of lines; past a line's end, 0.7 m still counts and 0.8 m
    // does not.
    const ShapeCase cases[] = {
        // The player's point is raised 1 m: standing on the ground 1.4 m from the centre's foot
        // gives 1.4 <= 1 + 0.5.
        {"sphere 1.4 m away", sphere, {1.4f, 0, 0}, true},
        {"sphere 1.6 m away", sphere, {1.6f, 0, 0}, false},
        // The box reaches 1 m above and below its corners for the raised point.
        {"box raised point 1 m above", box, {0, 2, 0}, true},
        {"box raised point 1.01 m above", box, {0, 2.01f, 0}, false},
        {"box raised point 1 m below", box, {0, -2, 0}, true},
        {"box outside on x", box, {2.01f, 1, 0}, false},
        // Mid-height 1: the unraised height must differ by less than 3 m.
        {"line 2.99 m above mid-height", line, {0, 3.99f, 0}, true},
        {"line 3 m above mid-height", line, {0, 4.0f, 0}, false},
        {"line 3 m below mid-height", line, {0, -2.0f, 0}, false},
        {"line 0.75 m to the side", line, {0, 1, 0.75f}, true},
        {"line 0.76 m to the side", line, {0, 1, 0.76f}, false},
        {"line beyond its end", line, {5.7f, 1, 0}, true},
        {"line farther beyond its end", line, {5.8f, 1, 0}, false},
        // Coinciding points: an upright cylinder of radius 0.75 reaching 3 m above and below.
        {"cylinder edge", upright, {3.75f, 4, 3}, true},
        {"cylinder outside", upright, {3, 4, 3.76f}, false},
        {"cylinder high", upright, {3, 6.99f, 3}, true},
        {"cylinder too high", upright, {3, 7.0f, 3}, false},
        {"cylinder low", upright, {3.5f, 1.01f, 3}, true},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(Game::triggerContains(c.trigger, c.feet), c.inside) << c.what;
}

TEST(Trigger, CreatedShapes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A radius under 0.2, whether small, negative or NaN, is raised to 0.2; 0.21 shows that values
    // just above the floor are kept unchanged.
    for (float radius : {0.1f, -1.0f, nan, 0.2f})
        EXPECT_EQ(Game::makeSphereTrigger("s", {}, radius).radius, 0.2f) << radius;
    EXPECT_EQ(Game::makeSphereTrigger("s", {}, 0.21f).radius, 0.21f);

    const Trigger sphere = Game::makeSphereTrigger("s", {1, 2, 3}, 4);
    EXPECT_TRUE(sphere.sphere);
    EXPECT_FALSE(sphere.box);
    const Trigger line = Game::makeLineTrigger("l", {1, 2, 3}, {4, 5, 6});
    EXPECT_FALSE(line.sphere || line.box);
    // Line triggers get a fixed 0.75 radius and keep their second point in b; boxes report radius
    // 1.
    EXPECT_EQ(line.radius, 0.75f);
    EXPECT_EQ(line.b, (Vector3{4, 5, 6}));
    const Trigger box = Game::makeBoxTrigger("b", {1, 2, 3}, {4, 5, 6});
    EXPECT_TRUE(box.box);
    EXPECT_EQ(box.radius, 1.0f);
    // All three shapes start with an empty class mask, no instance, an activation time of -1 and
    // no flags set.
    for (const Trigger* t : {&sphere, &line, &box}) {
        EXPECT_EQ(t->classMask, 0u);
        EXPECT_EQ(t->instanceId, -1);
        EXPECT_EQ(t->activationTime, -1.0f);
        EXPECT_FALSE(t->isSavePoint || t->disabled || t->playerInside);
    }
}

TEST(Trigger, ListsCycleThroughEnteredInsideAndLeft) {
    const TriggerEntry h1{"h1", Game::kTriggerHunterClass};
    const TriggerEntry h2{"h2", Game::kTriggerHunterClass};
    const TriggerEntry item{"h1", Game::kTriggerItemClass}; // same name, other class: another entry
    Trigger t = Game::makeSphereTrigger("t", {}, 5);

    // Each call rebuilds all three lists from the previous inside and entered entries. New entries
    // become entered, ones seen before become inside, and ones missing now become left.
    Game::renewTriggerLists(t, {h1});
    EXPECT_EQ(t.entered, std::vector<TriggerEntry>{h1});
    EXPECT_TRUE(t.inside.empty() && t.left.empty());

    Game::renewTriggerLists(t, {h1, item});
    EXPECT_EQ(t.inside, std::vector<TriggerEntry>{h1});
    EXPECT_EQ(t.entered, std::vector<TriggerEntry>{item});

    // One in and one out in the same update.
    Game::renewTriggerLists(t, {item, h2});
    EXPECT_EQ(t.inside, std::vector<TriggerEntry>{item});
    EXPECT_EQ(t.entered, std::vector<TriggerEntry>{h2});
    EXPECT_EQ(t.left, std::vector<TriggerEntry>{h1});

    Game::renewTriggerLists(t, {});
    EXPECT_TRUE(t.inside.empty() && t.entered.empty());
    // left keeps the earlier order, with inside entries before entered ones.
    EXPECT_EQ(t.left, (std::vector<TriggerEntry>{item, h2}));
    // left holds only one update's leavings, so a second empty call clears it.
    Game::renewTriggerLists(t, {});
    EXPECT_TRUE(t.left.empty());
}

TEST(Trigger, PlayerFlagsLastOneUpdate) {
    Trigger t = Game::makeSphereTrigger("t", {}, 5);
    struct Step {
        bool inside, entered, stays, left;
    };
    // Each row gives the state fed in, then what the call should return and leave in
    // playerEntered, playerInside and playerLeft. Entering sets inside at once, and left lasts for
    // one update.
    const Step steps[] = {{false, false, false, false},
                          {true, true, true, false},
                          {true, false, true, false},
                          {false, false, false, true},
                          {false, false, false, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(Game::updatePlayerInTrigger(t, s.inside), s.entered);
        EXPECT_EQ(t.playerEntered, s.entered);
        EXPECT_EQ(t.playerInside, s.stays);
        EXPECT_EQ(t.playerLeft, s.left);
    }
}

} // namespace
