/*
 * Tests classifyMeleeSituation, which turns one snapshot of a fight into a situation number. The
 * snapshot covers distance, facing angle, the timing of the player's blow, the player's grab and
 * block flags, and the hunter's own block and hurt state. Small builders fill a
 * MeleeSituationInput, and each table row changes one input so that a boundary in distance, angle
 * or time is crossed on either side.
 */
#include "Game/AI/melee_situation.h"

#include <gtest/gtest.h>

namespace {

using Game::MeleeSituationInput;

// The player's blow: t seconds in, landing at i, over at e.
MeleeSituationInput blow(float d, float a, float t, float i, float e, bool hard = false) {
    // Only the fields of an attacking player are set. Reach, recovery and quick impact keep their
    // defaults.
    MeleeSituationInput in;
    in.distance = d;
    in.angle = a;
    in.playerAttacking = true;
    in.playerHardBlow = hard;
    in.blowTime = t;
    in.blowImpact = i;
    in.blowEnd = e;
    return in;
}

// Only the position is set, so the player is neither attacking, grabbing nor blocking unless a row
// adds it.
MeleeSituationInput idle(float d, float a) {
    MeleeSituationInput in;
    in.distance = d;
    in.angle = a;
    return in;
}

// Reach 1.4 (fists + 0.3), quick impact 0.4 and recovery 0.6 unless a row changes them.
TEST(MeleeSituation, EveryResultAndBoundary) {
    auto grab = [](float d, float a) {
        MeleeSituationInput in = idle(d, a);
        in.playerGrabbing = true;
        return in;
    };
    auto longReach = [](MeleeSituationInput in) {
        in.reach = 3.0f;
        return in;
    };
    auto blocking = [](MeleeSituationInput in, float seconds) {
        in.hunterBlocking = true;
        in.blockedFor = seconds;
        return in;
    };
    auto hurt = [](MeleeSituationInput in) {
        in.hunterHurtOrStunned = true;
        return in;
    };
    // The blow is still in its wind-up, yet the player's block decides the result.
    MeleeSituationInput playerBlocks = blow(1.0f, 0.0f, 0.1f, 0.4f, 0.8f);
    playerBlocks.playerBlocking = true;

    // At 20 degrees the player counts as turned, while 19.9 still faces. With the default reach,
    // 2.5 m gives 13 at any angle and 2.49 m does not. When turned, 1.4 m gives 0 and 1.39 m gives
    // 1. A reach of 3 keeps 2.6 m in play.
    const struct {
        const char* what;
        MeleeSituationInput in;
        // For blow rows, the result follows the time left. More than 0.11 s before impact is a
        // wind-up (4). A hard blow that is coming gives 14, or 5 or 6 depending on how long the
        // hunter has blocked. After impact, more than recovery + 0.01 left gives 9, more than
        // quick impact + 0.01 gives 8, 0.12 s still gives 7, and 0.1 s no longer does.
        int32_t situation;
    } cases[] = {
        {"player blocks (before his blow counts)", playerBlocks, 3},
        {"grab, close and facing", grab(1.0f, 0.0f), 11},
        {"grab at 20 degrees, in reach", grab(1.0f, 20.0f), 1},
        {"grab at 19.9 degrees", grab(1.0f, 19.9f), 11},
        {"grab, turned away, out of reach", grab(2.0f, 30.0f), 0},
        {"grab at 2.5 m", grab(2.5f, 0.0f), 13},
        {"grab at 2.49 m facing", grab(2.49f, 0.0f), 11},
        {"grab far but in a long reach", longReach(grab(2.6f, 0.0f)), 1},
        {"idle, facing", idle(1.0f, 0.0f), 2},
        {"idle at 20 degrees in reach", idle(1.0f, 20.0f), 1},
        {"idle at reach + 0.3 exactly", idle(1.4f, 30.0f), 0},
        {"idle just inside reach + 0.3", idle(1.39f, 30.0f), 1},
        {"idle at 2.5 m", idle(2.5f, 0.0f), 13},
        {"idle far, long reach", longReach(idle(2.6f, 0.0f)), 1},
        {"blow before impact, out of reach, facing", blow(2.0f, 0.0f, 0.1f, 0.4f, 0.8f), 2},
        {"blow before impact, out of reach, turned", blow(2.0f, 30.0f, 0.1f, 0.4f, 0.8f), 0},
        {"blow before impact at 2.5 m", blow(2.5f, 0.0f, 0.1f, 0.4f, 0.8f), 13},
        {"wind-up, 0.111 s to impact", blow(1.0f, 0.0f, 0.289f, 0.4f, 0.8f), 4},
        {"quick blow 0.109 s from impact, facing", blow(1.0f, 0.0f, 0.291f, 0.4f, 0.8f), 2},
        {"quick blow coming, turned", blow(1.0f, 30.0f, 0.35f, 0.4f, 0.8f), 1},
        {"quick blow coming, long reach, far", longReach(blow(2.6f, 0.0f, 0.35f, 0.4f, 0.8f)), 1},
        {"hard blow coming, not blocking", blow(1.0f, 0.0f, 0.35f, 0.4f, 0.8f, true), 14},
        {"hard blow on a block of 0.303 s", blocking(blow(1.0f, 0.0f, 0.35f, 0.4f, 0.8f, true), 0.303f), 5},
        {"hard blow on a block of 0.301 s", blocking(blow(1.0f, 0.0f, 0.35f, 0.4f, 0.8f, true), 0.301f), 6},
        {"after impact, far", blow(2.6f, 0.0f, 0.5f, 0.4f, 1.5f), 13},
        {"after impact, far, long reach", longReach(blow(2.6f, 0.0f, 0.5f, 0.4f, 1.5f)), 1},
        {"recovery 0.615 s left (over v + 0.01)", blow(1.0f, 0.0f, 0.5f, 0.4f, 1.115f), 9},
        {"recovery 0.605 s left", blow(1.0f, 0.0f, 0.5f, 0.4f, 1.105f), 8},
        {"recovery 0.415 s left (over q + 0.01)", blow(1.0f, 0.0f, 0.5f, 0.4f, 0.915f), 8},
        {"recovery 0.405 s left", blow(1.0f, 0.0f, 0.5f, 0.4f, 0.905f), 7},
        {"recovery 0.12 s left", blow(1.0f, 0.0f, 0.5f, 0.4f, 0.62f), 7},
        {"recovery 0.1 s left, facing", blow(1.0f, 0.0f, 0.5f, 0.4f, 0.6f), 2},
        {"blow over while blocking", blocking(blow(1.0f, 30.0f, 0.9f, 0.4f, 0.8f), 1.0f), 10},
        {"blow over while hurt", hurt(blow(1.0f, 30.0f, 0.9f, 0.4f, 0.8f)), 10},
        {"blow over, nothing else, turned in reach", blow(1.0f, 30.0f, 0.9f, 0.4f, 0.8f), 1},
        {"blow over, out of reach and turned", blow(2.0f, 30.0f, 0.9f, 0.4f, 0.8f), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Game::classifyMeleeSituation(c.in), c.situation) << c.what;

    // A different recovery value and quick impact move the recovery rows.
    MeleeSituationInput slow = blow(1.0f, 0.0f, 0.5f, 0.4f, 1.5f); // 1 s left
    slow.recovery = 1.0f;
    // One second is left. That is not over the recovery of 1.0 + 0.01, but it is over the quick
    // impact of 0.4 + 0.01.
    EXPECT_EQ(Game::classifyMeleeSituation(slow), 8);
    slow.quickImpact = 1.0f;
    // With quick impact also at 1.0, one second is over neither limit.
    EXPECT_EQ(Game::classifyMeleeSituation(slow), 7);
}

} // namespace
