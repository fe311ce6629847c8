/*
 * Checks how sceneResult grades a finished scene and how SceneProgress keeps one slot per scene.
 * sceneResult takes a SceneStats counter array, a scene index and a difficulty flag, and returns a
 * grade and an in-time flag. It echoes the scene, the difficulty and the counters back.
 * recordResult and storeItems write the slots, and carriedItems, sceneOpen, pageOpen, gradeTotal,
 * resumeScene and nextScene read them back. Scene indices outside 0 to 23, including INT_MIN, are
 * fed in to show that writes ignore them and reads report nothing for them.
 */
#include "Game/Saves/scene_progress.h"

#include <gtest/gtest.h>

#include <climits>

using Game::CarriedItem;
using Game::SceneProgress;

namespace {

// Lays the counters out as elapsed milliseconds, c1, c2, score, count4, count5. c1 and c2 default
// to 0 and are exercised only by the scene 19 checks further down.
Game::SceneStats stats(int32_t ms, int32_t score, int32_t count4, int32_t count5, int32_t c1 = 0,
                       int32_t c2 = 0) {
    Game::SceneStats s;
    s.counters = {ms, c1, c2, score, count4, count5};
    return s;
}

// Slot 0 holds the named item and slot 2 a spare with count 2. Slots 1 and 3 stay
// default-constructed, so a copied array can be told apart from a default one.
std::array<CarriedItem, 4> items(const char* first, int32_t count) {
    return {CarriedItem{first, count}, CarriedItem{}, CarriedItem{"spare", 2}, CarriedItem{}};
}

} // namespace

TEST(SceneResult, Grades) {
    // Target = 2 x (count4 - count5) + 6 x count5.
    struct Case {
        const char* what;
        Game::SceneStats stats;
        int32_t scene;
        bool difficulty;
        int32_t grade;
        bool inTime;
    } cases[] = {
        {"19 of 20 normal: 0.95 is not above 0.95", stats(0, 19, 10, 0), 0, false, 3, true},
        {"19 of 20 normal, late", stats(600000, 19, 10, 0), 0, false, 2, false},
        {"score equals target, normal", stats(0, 20, 10, 0), 0, false, 4, true},
        {"score equals target, easy", stats(0, 20, 10, 0), 0, true, 5, true},
        {"score above target, easy, late", stats(900000, 99, 10, 0), 0, true, 4, false},
        {"target 0: any score reaches it", stats(700000, 0, 0, 0), 0, false, 3, false},
        {"count5 weighs 6: target 14", stats(700000, 14, 3, 2), 0, false, 3, false},
        {"count5 weighs 6, one short", stats(700000, 13, 3, 2), 0, false, 2, false},
        {"normal 0.67", stats(700000, 67, 50, 0), 0, false, 2, false},
        {"normal 0.66 is not above 0.66", stats(700000, 66, 50, 0), 0, false, 1, false},
        {"normal 0.34", stats(700000, 34, 50, 0), 0, false, 1, false},
        {"normal 0.33", stats(700000, 33, 50, 0), 0, false, 0, false},
        {"easy 0.96", stats(700000, 96, 50, 0), 0, true, 4, false},
        {"easy 0.76", stats(700000, 76, 50, 0), 0, true, 3, false},
        {"easy 0.75", stats(700000, 75, 50, 0), 0, true, 2, false},
        {"easy 0.51", stats(700000, 51, 50, 0), 0, true, 2, false},
        {"easy 0.5", stats(700000, 50, 50, 0), 0, true, 1, false},
        {"easy 0.26", stats(700000, 26, 50, 0), 0, true, 1, false},
        {"easy 0.25", stats(700000, 25, 50, 0), 0, true, 0, false},
        {"scene 15 at 419 999 ms is in time", stats(419999, 0, 0, 0), 15, false, 4, true},
        {"scene 15 at 420 000 ms is late", stats(420000, 0, 0, 0), 15, false, 3, false},
        {"scene 13 at 1499 s", stats(1499999, 0, 0, 0), 13, false, 4, true},
        {"bonus scene 23 at 599 s", stats(599999, 0, 0, 0), 23, false, 4, true},
        {"scene 24 is never in time", stats(0, 0, 0, 0), 24, false, 3, false},
        {"scene -1 is never in time", stats(0, 0, 0, 0), -1, false, 3, false},
        {"negative score against target 0", stats(0, -5, 0, 0), 3, false, 1, true},
        {"extreme counters", stats(INT_MIN, INT_MIN, INT_MAX, INT_MIN), 3, true, 5, true},
    };
    // From the cases, normal difficulty gives 3 for a score at or above the target, 2 at ratios
    // 0.67 and 0.95, 1 at 0.34 and 0.66, and 0 at 0.33. Easy gives 4 at or above the target and at
    // 0.96, 3 at 0.76, 2 at 0.51 to 0.75, 1 at 0.26 to 0.5, and 0 at 0.25. A score of -5 does not
    // reach a target of 0, so it gets 0 + 1 for being in time.
    for (const auto& c : cases) {
        Game::SceneResult r = Game::sceneResult(c.stats, c.scene, c.difficulty);
        EXPECT_EQ(r.grade, c.grade) << c.what;
        EXPECT_EQ(r.inTime, c.inTime) << c.what;
        EXPECT_EQ(r.scene, c.scene) << c.what;
        EXPECT_EQ(r.difficulty, c.difficulty) << c.what;
    }
}

TEST(SceneResult, TimeLimitsAndScene19Counters) {
    // Limits are in seconds for scenes 0 to 23. sceneResult compares them with elapsed
    // milliseconds.
    const int32_t limits[24] = {600,  600,  600,  900, 1200, 1200, 1200, 600, 1200, 900, 1200, 900,
                                1200, 1500, 1500, 420, 1200, 1200, 1200, 900, 600,  600, 600,  600};
    for (int32_t scene = 0; scene < 24; ++scene) {
        EXPECT_EQ(Game::sceneTimeLimit(scene), limits[scene]) << scene;
        // In time means strictly below limit × 1000 ms, so scene 0 passes at 599 999 and fails at
        // 600 000.
        EXPECT_TRUE(Game::sceneResult(stats(limits[scene] * 1000 - 1, 0, 0, 0), scene, false).inTime)
            << scene;
        EXPECT_FALSE(Game::sceneResult(stats(limits[scene] * 1000, 0, 0, 0), scene, false).inTime) << scene;
    }
    // Out-of-range scenes have limit 0, so no elapsed time is below it. This is why scenes 24 and
    // -1 are never in time, even at 0 ms.
    EXPECT_EQ(Game::sceneTimeLimit(24), 0);
    EXPECT_EQ(Game::sceneTimeLimit(-1), 0);

    // Scene 19 lowers counter 1 by 1 and counter 2 by 2 (10 to 9, 20 to 18). Scene 18 passes the
    // counters through unchanged.
    auto r19 = Game::sceneResult(stats(5, 6, 7, 8, 10, 20), 19, false);
    EXPECT_EQ(r19.counters, (std::array<int32_t, 6>{5, 9, 18, 6, 7, 8}));
    auto r18 = Game::sceneResult(stats(5, 6, 7, 8, 10, 20), 18, false);
    EXPECT_EQ(r18.counters, (std::array<int32_t, 6>{5, 10, 20, 6, 7, 8}));
    // The lowering wraps rather than saturating: INT_MIN - 1 and (INT_MIN + 1) - 2 both come out
    // as INT_MAX.
    auto wraps = Game::sceneResult(stats(0, 0, 0, 0, INT_MIN, INT_MIN + 1), 19, false);
    EXPECT_EQ(wraps.counters[1], INT_MAX);
    EXPECT_EQ(wraps.counters[2], INT_MAX);
}

TEST(SceneProgress, RecordAndStore) {
    SceneProgress p;
    p.slots[3].grade = 4; // not completed: a new grade replaces it
    // The first recordResult on an uncompleted slot overwrites the grade, even with a lower one,
    // and marks the slot completed.
    p.recordResult(3, 1);
    EXPECT_EQ(p.slots[3].grade, 1);
    EXPECT_TRUE(p.slots[3].completed);
    // Once a slot is completed, the higher grade is kept: 4 then 2 leaves 4.
    p.recordResult(3, 4);
    p.recordResult(3, 2); // the best grade stays
    EXPECT_EQ(p.slots[3].grade, 4);

    // storeItems copies the whole array into the slot, including the spare in slot 2, and sets
    // itemsStored.
    p.storeItems(3, items("knife", 1));
    EXPECT_TRUE(p.slots[3].itemsStored);
    EXPECT_EQ(p.slots[3].items[0].name, "knife");
    EXPECT_EQ(p.slots[3].items[2].count, 2);

    SceneProgress untouched;
    // Writes to out-of-range scenes must touch no slot.
    for (int32_t scene : {24, 100, -1, INT_MIN}) {
        p.recordResult(scene, 5);
        p.storeItems(scene, items("x", 1));
    }
    // Slot 3 is reset to defaults so the loop below can require every slot to be untouched.
    p.slots[3] = untouched.slots[3];
    for (size_t i = 0; i < p.slots.size(); ++i) {
        EXPECT_FALSE(p.slots[i].completed) << i;
        EXPECT_FALSE(p.slots[i].itemsStored) << i;
    }
}

TEST(SceneProgress, CarriedItems) {
    // Scenes that take items over from the scene before, once that one is completed.
    for (int32_t scene = -1; scene <= 24; ++scene) {
        SceneProgress p;
        // With nothing completed, no scene carries items, whether or not it is one of the carrying
        // scenes.
        EXPECT_FALSE(p.carriedItems(scene)) << scene;
        for (auto& slot : p.slots) {
            slot.completed = true;
            slot.items = items("pipe", 3);
        }
        // These scenes take over the previous scene's items once that scene is completed. All
        // other indices, including -1 and 24, get nothing.
        bool carries = scene == 1 || scene == 2 || scene == 4 || scene == 6 || scene == 12 || scene == 15 ||
                       scene == 16 || scene == 18;
        auto carried = p.carriedItems(scene);
        ASSERT_EQ(carried.has_value(), carries) << scene;
        if (carries) {
            EXPECT_EQ((*carried)[0].name, "pipe");
            EXPECT_EQ((*carried)[0].count, 3);
        }
    }
    // Items count although they were never stored.
    SceneProgress p;
    // Scene 3 is completed but storeItems was never called, so scene 4 receives scene 3's default
    // items. The first of these has count -1.
    p.recordResult(3, 2);
    EXPECT_FALSE(p.carriedItems(3));
    auto fromThree = p.carriedItems(4);
    ASSERT_TRUE(fromThree);
    EXPECT_EQ((*fromThree)[0].count, -1);
}

TEST(SceneProgress, OpenScenesAndPages) {
    SceneProgress p;
    // Only scene 0 and page 0 start open; indices outside 0 to 23 stay closed.
    EXPECT_TRUE(p.sceneOpen(0));
    EXPECT_FALSE(p.sceneOpen(1));
    EXPECT_FALSE(p.sceneOpen(-1));
    EXPECT_FALSE(p.sceneOpen(24));
    EXPECT_TRUE(p.pageOpen(0));
    for (int32_t page = 1; page <= 5; ++page)
        EXPECT_FALSE(p.pageOpen(page)) << page;

    // A scene opens once the scene before it is completed, even with grade 0. Scene 6 stays closed
    // because scene 5 is not completed.
    p.recordResult(4, 0);
    EXPECT_TRUE(p.sceneOpen(5));
    EXPECT_FALSE(p.sceneOpen(6));

    for (int32_t scene = 0; scene < 4; ++scene)
        p.recordResult(scene, 0);
    // With scenes 0 to 4 completed, page 1 opens and page 2 does not.
    EXPECT_TRUE(p.pageOpen(1));
    EXPECT_FALSE(p.pageOpen(2));

    // Bonus scene 21 and page 5 open when scenes 5 to 9 all have a grade above 2.
    for (int32_t scene = 5; scene <= 9; ++scene)
        p.recordResult(scene, 3);
    EXPECT_TRUE(p.sceneOpen(21));
    EXPECT_FALSE(p.sceneOpen(20));
    EXPECT_TRUE(p.pageOpen(5));
    // Writing the grade directly drops scene 7 to 2, which breaks the group's "above 2" condition.
    p.slots[7].grade = 2;
    EXPECT_FALSE(p.sceneOpen(21));
    EXPECT_FALSE(p.pageOpen(5));
    for (int32_t scene = 15; scene <= 19; ++scene)
        p.recordResult(scene, 5);
    EXPECT_TRUE(p.pageOpen(5)) << "another group qualifies";
    EXPECT_TRUE(p.sceneOpen(23));
    // Scenes 0 to 4 add 0, scenes 5 to 9 add 3 + 3 + 2 + 3 + 3 = 14, and scenes 15 to 19 add 25,
    // for a total of 39.
    EXPECT_EQ(p.gradeTotal(), 4 * 3 + 2 + 5 * 5);

    SceneProgress all;
    // unlockAll opens every scene from 0 to 23 and every page from 0 to 5, but the range bounds
    // still hold.
    all.unlockAll = true;
    for (int32_t scene = 0; scene < 24; ++scene)
        EXPECT_TRUE(all.sceneOpen(scene)) << scene;
    for (int32_t page = 0; page <= 5; ++page)
        EXPECT_TRUE(all.pageOpen(page)) << page;
    EXPECT_FALSE(all.sceneOpen(24));
    EXPECT_FALSE(all.pageOpen(6));
}

TEST(SceneProgress, ResumeAndNext) {
    SceneProgress p;
    // A fresh progress has currentScene -1 and nothing completed.
    EXPECT_EQ(p.resumeScene(), -1);
    EXPECT_EQ(p.nextScene(), 0); // current -1 + 1

    // reset sets currentScene to 0 and checkpointScene to -2.
    p.reset();
    EXPECT_EQ(p.currentScene, 0);
    EXPECT_EQ(p.checkpointScene, -2);
    EXPECT_EQ(p.nextScene(), 0);
    EXPECT_EQ(p.resumeScene(), 0);

    // Each case records grade 1 for scenes 0 through completedUpTo (none when it is -1), then sets
    // current and checkpoint directly.
    struct Case {
        int32_t completedUpTo; // scenes 0 .. this one completed
        int32_t current, checkpoint;
        bool unlockAll;
        int32_t resume, next;
    } cases[] = {
        {2, 1, -1, false, 3, 2},                                  // the first closed scene is 4: resume at 3
        {2, 7, -1, false, 7, 8},                                  // a later current scene wins
        {2, 2, 2, false, 3, 2},                                   // a checkpoint leads back into its scene
        {17, 17, -1, false, 18, 18}, {18, 18, -1, false, 19, 19}, // 18 completed, 19 not
        {19, 18, -1, false, 18, 19},                              // both completed: back to 18
        {19, 19, -1, false, 19, 19},                              // 19 leads nowhere further
        {-1, 18, -1, true, 19, 19},                               // unlocked 18 counts as done
        {-1, 23, -1, false, 23, 23}, {-1, 5, -1, true, 5, 6},
    };
    for (const Case& c : cases) {
        SceneProgress q;
        q.unlockAll = c.unlockAll;
        for (int32_t s = 0; s <= c.completedUpTo; ++s)
            q.recordResult(s, 1);
        q.currentScene = c.current;
        q.checkpointScene = c.checkpoint;
        EXPECT_EQ(q.resumeScene(), c.resume) << c.completedUpTo << " " << c.current;
        EXPECT_EQ(q.nextScene(), c.next) << c.completedUpTo << " " << c.current;
    }

    // A save's largest scene index has no next one.
    SceneProgress last;
    // nextScene returns INT32_MAX unchanged rather than overflowing.
    last.currentScene = INT32_MAX;
    EXPECT_EQ(last.nextScene(), INT32_MAX);

    // Reset keeps the unlock flag.
    SceneProgress r;
    r.unlockAll = true;
    r.recordResult(2, 3);
    // reset clears the slots but leaves unlockAll set.
    r.reset();
    EXPECT_TRUE(r.unlockAll);
    EXPECT_FALSE(r.slots[2].completed);
}
