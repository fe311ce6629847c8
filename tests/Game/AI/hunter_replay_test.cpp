/*
 * Runs four hunters through the same 600-frame simulation twice and requires identical output, so
 * any difference between the two runs in movement, routing or alerts fails. Each frame the hunters
 * travel, may flip alert mode, then update. Position, heading and speed are written as %a hex
 * floats, which are exact to the bit, along with the pending clip and state. The captured stderr
 * route log is appended after the dump.
 */
#include "Game/AI/hunter.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Game::Hunter;
using TestSupport::HunterHarness;

// Four hunters walking between random nodes of the grid (one with a wall in its way) with the route
// traces on: the per-frame dump and the error stream.
std::string simulate() {
    HunterHarness h;
    h.aiLog = true;
    h.collision.walls.push_back({{6.0f, 0.0f, -8.0f}, {7.0f, 3.0f, -2.0f}});
    std::vector<std::unique_ptr<Hunter>> hunters;
    std::vector<Math::Vector3> goals;
    for (int i = 0; i < 4; ++i) {
        hunters.push_back(h.makeHunter("h" + std::to_string(i + 1), HunterHarness::node(i * 2), 0.0f));
        // Start nodes 0, 2, 4 and 6 head for nodes 9, 8, 7 and 6.
        goals.push_back(HunterHarness::node(9 - i));
    }
    std::string dump;
    char line[256];
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 600; ++frame) {
        const Game::HunterWorld world = h.world();
        for (size_t i = 0; i < hunters.size(); ++i) {
            Hunter& hunter = *hunters[i];
            if (hunter.travelTo(goals[i], 0.35f, hunter.walkSpeed(), HunterHarness::kDt, world))
                goals[i] = HunterHarness::node(int(Game::uniformDraw(h.rng) * 9.0f));
            // Rarely flips between calm and hunt, so alert walk clips appear.
            if (Game::elevenBitDraw(h.rng) > 0.999f)
                hunter.alertMode = hunter.alertMode == Game::AlertMode::NotOnAlert ? Game::AlertMode::Hunt
                                                                                   : Game::AlertMode::NotOnAlert;
            hunter.update(HunterHarness::kDt, world);
            std::snprintf(line, sizeof line, "%d %zu %a %a %a %a %a %s %d\n", frame, i, hunter.position.x,
                          hunter.position.y, hunter.position.z, hunter.heading, hunter.speed,
                          hunter.pendingClip.c_str(), int(hunter.state));
            dump += line;
        }
        h.time += HunterHarness::kDt;
    }
    return dump + testing::internal::GetCapturedStderr();
}

TEST(HunterReplay, SameSeedGivesTheSameRun) {
    const std::string first = simulate();
    const std::string second = simulate();
    EXPECT_EQ(first, second);
    // Only alert hunters pick the aware walk clip, so its presence shows the flips happened.
    EXPECT_NE(first.find("Walk_Fwd_Aware_M"), std::string::npos); // the alert flips took effect
}

} // namespace
