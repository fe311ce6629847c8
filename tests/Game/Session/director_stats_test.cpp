#include "Game/Session/director_stats.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace {

using Game::DirectorStats;
using Milestones3 = std::array<int8_t, 3>;
using Milestones5 = std::array<int8_t, 5>;

// The director's draws written out from their rules, on a generator of the test's own.
struct Draws {
    std::mt19937 generator{0x44495245};
    float frac() { return static_cast<float>(generator() >> 21) / 2047.0f; }
    int8_t rnd(int lo, int hi) {
        if (lo == hi)
            return static_cast<int8_t>(lo);
        const uint64_t n = static_cast<uint64_t>(hi - lo) * 255;
        const uint64_t threshold = ((uint64_t{1} << 32) - n) % n;
        uint64_t product = 0;
        do
            product = generator() * n;
        while ((product & 0xFFFFFFFFu) < threshold);
        const double v = lo + static_cast<double>(product >> 32) / 255.0;
        const double whole = std::floor(v);
        return static_cast<int8_t>(whole + (v - whole > 0.5 ? 1 : 0));
    }
    int8_t share(double low, double span, int hunters) {
        return static_cast<int8_t>(std::trunc((frac() * span + low) * hunters));
    }
};

DirectorStats drawn(int scene, int hunters, std::array<int32_t, 4> saved = {}, bool highExecution = false) {
    DirectorStats stats;
    stats.highExecution = highExecution;
    std::mt19937 generator(0x44495245);
    stats.init(scene, hunters, generator, saved);
    return stats;
}

TEST(DirectorMilestones, SceneZeroFreshStart) {
    Draws d;
    const int8_t x3 = d.rnd(4, 6), kt2 = d.rnd(2, 3), kt3 = d.rnd(4, 6);
    Milestones5 s;
    const int ranges[5][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 9}, {10, 14}};
    for (int i = 0; i < 5; ++i)
        s[size_t(i)] = d.rnd(ranges[i][0], ranges[i][1]);

    const DirectorStats stats = drawn(0, 2);
    EXPECT_EQ(stats.xMilestones, (Milestones3{2, 3, x3}));
    EXPECT_EQ(stats.ktMilestones, (Milestones3{1, kt2, kt3}));
    EXPECT_EQ(stats.hMilestones, (Milestones3{-1, -1, -1}));
    EXPECT_EQ(stats.sMilestones, s);
    EXPECT_GE(x3, 4);
    EXPECT_LE(x3, 6);
}

TEST(DirectorMilestones, SceneFiveWithTenHunters) {
    Draws d;
    const int8_t x1 = d.share(0.1, 0.1, 10), x2 = d.share(0.2, 0.3, 10);
    const int8_t kt1 = d.share(0.1, 0.1, 10), kt2 = d.share(0.2, 0.3, 10), kt3 = d.share(0.5, 0.5, 10);
    const int8_t h1 = d.rnd(4, 6), h2 = d.rnd(8, 12);
    d.rnd(14, 20); // H3, dropped: X3 waits for a high execution, so it counts as passed
    const int8_t s1 = d.rnd(3, 6), s4 = d.rnd(10, 12), s5 = d.rnd(15, 20);

    const DirectorStats stats = drawn(5, 10);
    EXPECT_EQ(stats.xMilestones, (Milestones3{x1, x2, -2}));
    EXPECT_EQ(stats.ktMilestones, (Milestones3{kt1, kt2, kt3}));
    EXPECT_EQ(stats.hMilestones, (Milestones3{h1, h2, -1}));
    EXPECT_EQ(stats.sMilestones, (Milestones5{s1, -1, -1, s4, s5}));
    EXPECT_TRUE(x1 >= 1 && x1 <= 2);
    EXPECT_TRUE(x2 >= 2 && x2 <= 5);
}

TEST(DirectorMilestones, NegativeSceneAndManyHunters) {
    const DirectorStats none = drawn(-1, 5);
    for (int8_t m : none.xMilestones)
        EXPECT_EQ(m, -1);
    for (int8_t m : none.sMilestones)
        EXPECT_EQ(m, -1);
    EXPECT_EQ(none.hMilestones, (Milestones3{-1, -1, -1}));
    EXPECT_EQ(none.ktMilestones, (Milestones3{-1, -1, -1}));

    // Past 127 hunters a share would wrap to the markers -1 and -2: it stays at the byte's top.
    for (int scene : {3, 4, 11}) {
        const DirectorStats many = drawn(scene, 200);
        for (int8_t m : many.ktMilestones) {
            EXPECT_GE(m, 20) << scene;
            EXPECT_LE(m, 127) << scene;
        }
        const DirectorStats crowd = drawn(scene, 1000);
        EXPECT_EQ(crowd.ktMilestones[1], 127) << scene;
        EXPECT_EQ(crowd.ktMilestones[2], 127) << scene;
    }
}

TEST(DirectorMilestones, SavedTalliesDropWhatTheyReached) {
    // X 2 and KT 1 reached in scene 0: X1 and KT1 are used.
    const DirectorStats scene0 = drawn(0, 2, {2, 0, 0, 1});
    EXPECT_EQ(scene0.xMilestones[0], -1);
    EXPECT_EQ(scene0.xMilestones[1], 3);
    EXPECT_EQ(scene0.ktMilestones[0], -1);
    EXPECT_EQ(scene0.executions, 2);
    EXPECT_EQ(scene0.kills, 1);

    // Scene 5: past X2 the third X milestone is used only when a high execution was counted.
    const DirectorStats without = drawn(5, 10, {9, 0, 0, 0}, false);
    const DirectorStats with = drawn(5, 10, {9, 0, 0, 0}, true);
    EXPECT_EQ(without.xMilestones[2], -2);
    EXPECT_EQ(with.xMilestones[2], -1);
    EXPECT_TRUE(with.highExecution); // kept across draws
}

DirectorStats::Input step(float dt, bool alerted = false, bool safe = false) {
    DirectorStats::Input input;
    input.dt = dt;
    input.alerted = alerted;
    input.inSafeZone = safe;
    return input;
}

DirectorStats quiet(int scene) {
    DirectorStats stats = drawn(13, 0); // no milestones
    stats.scene = scene;
    return stats;
}

TEST(DirectorUpdate, AlertEpisodesAndSafeZoneStays) {
    struct Case {
        const char* what;
        float calm; // seconds between an alert's end and the next
        int episodes;
    };
    for (const Case& c : {Case{"9 s apart", 9.0f, 1}, Case{"11 s apart", 11.0f, 2}}) {
        DirectorStats stats = quiet(13);
        stats.update(step(0.5f, true));
        stats.update(step(1.0f, false)); // the alert ends
        stats.update(step(c.calm, true));
        EXPECT_EQ(stats.alerts, c.episodes) << c.what;
    }

    struct Stay {
        const char* what;
        float seconds;
        int stays;
    };
    for (const Stay& c : {Stay{"5.9 s", 5.9f, 0}, Stay{"6.0 s", 6.0f, 1}}) {
        DirectorStats stats = quiet(13);
        stats.update(step(0.5f, false, true));
        stats.update(step(c.seconds, false, false));
        EXPECT_EQ(stats.safeStays, c.stays) << c.what;
    }

    // An alert ends the stay at 3 s; staying on and leaving later adds nothing.
    DirectorStats alerted = quiet(13);
    alerted.update(step(0.5f, false, true));
    alerted.update(step(3.0f, true, true));
    alerted.update(step(10.0f, false, true));
    alerted.update(step(1.0f, false, false));
    EXPECT_EQ(alerted.safeStays, 0);
}

TEST(DirectorUpdate, AlertLineWaitsThreeSecondsForAnAlertedHunter) {
    for (bool stillAlerted : {true, false}) {
        DirectorStats stats = quiet(0);
        stats.sMilestones = {1, -1, -1, -1, -1};
        EXPECT_EQ(stats.update(step(0.5f, true)), -1); // S reaches 1: armed
        EXPECT_EQ(stats.update(step(2.75f, true)), -1);
        EXPECT_EQ(stats.update(step(0.25f, stillAlerted)), stillAlerted ? 19 : -1);
        EXPECT_EQ(stats.update(step(5.0f, true)), -1) << "the milestone is used either way";
    }
}

TEST(DirectorUpdate, BusySpeechAndCutscenes) {
    // While the director speaks, a reached X milestone is used up without a line.
    DirectorStats busy = quiet(0);
    busy.xMilestones = {1, -1, -1};
    busy.countExecution(1);
    DirectorStats::Input speaking = step(0.1f);
    speaking.speechBusy = true;
    EXPECT_EQ(busy.update(speaking), -1);
    EXPECT_EQ(busy.update(step(0.1f)), -1);

    // In a cut-scene the X milestone waits; the KT milestone is used up.
    DirectorStats film = quiet(0);
    film.xMilestones = {1, -1, -1};
    film.ktMilestones = {1, -1, -1};
    film.countKill();
    film.countExecution(1);
    DirectorStats::Input cutscene = step(0.1f);
    cutscene.cutscene = true;
    EXPECT_EQ(film.update(cutscene), -1);
    EXPECT_EQ(film.update(step(0.1f)), 1);
    EXPECT_EQ(film.update(step(0.1f)), -1);

    // Scenes 5 to 8 speak their own lines; a KT milestone reached on its own speaks once.
    DirectorStats later = quiet(6);
    later.ktMilestones = {-1, 2, -1};
    later.countKill();
    later.countKill();
    EXPECT_EQ(later.update(step(0.1f)), 34);
    EXPECT_EQ(later.update(step(0.1f)), -1);
}

TEST(DirectorUpdate, SecondExecutionThatIsAlsoAKillSpeaksForBoth) {
    DirectorStats stats = drawn(0, 2);
    stats.countExecution(1);
    EXPECT_EQ(stats.update(step(0.1f)), -1);
    stats.countExecution(2); // X = 2, the first X milestone
    stats.countKill();       // KT = 1, the first KT milestone: dropped
    EXPECT_EQ(stats.ktMilestones[0], -1);
    EXPECT_EQ(stats.update(step(0.1f)), 1);
    EXPECT_EQ(stats.update(step(0.1f)), -1);
}

TEST(DirectorUpdate, ThirdExecutionLineAfterAHighExecution) {
    DirectorStats stats = quiet(5);
    stats.xMilestones = {1, 2, -2};
    stats.countExecution(1);
    EXPECT_EQ(stats.update(step(0.1f)), 4);
    stats.countExecution(1);
    EXPECT_EQ(stats.update(step(0.1f)), 5);
    stats.countExecution(2); // past X2 but no high execution yet
    EXPECT_EQ(stats.update(step(0.1f)), -1);
    stats.countExecution(4);
    EXPECT_EQ(stats.update(step(0.1f)), 6);
    EXPECT_EQ(stats.xMilestones[2], -1);
}

} // namespace
