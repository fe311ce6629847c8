#include "Game/AI/hunter.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Game::Hunter;
using TestSupport::HunterHarness;

// The node indices of a route (points that lie on a node), for comparing plans.
std::vector<int> routeNodes(const Hunter& hunter, const Game::NodeGraph& graph) {
    std::vector<int> nodes;
    for (const Math::Vector3& point : hunter.route)
        for (size_t n = 0; n < graph.nodes.size(); ++n) {
            const Math::Vector3& p = graph.nodes[n].position;
            if (p.x == point.x && p.y == point.y && p.z == point.z) {
                nodes.push_back(int(n));
                break;
            }
        }
    return nodes;
}

struct RouteRun {
    int arrivalFrame = -1;
    std::vector<std::vector<int>> plans; // each distinct plan, from its routeIndex on
};

// Walks a hunter from node 0 to node 8 at walking speed; `beforeFrame` may change the world.
template <typename BeforeFrame>
RouteRun walkToNode8(HunterHarness& h, float heading, BeforeFrame beforeFrame, int frames = 700) {
    auto hunter = h.makeHunter("h1", HunterHarness::node(0), heading);
    RouteRun run;
    const Math::Vector3 goal = HunterHarness::node(8);
    for (int frame = 1; frame <= frames; ++frame) {
        beforeFrame(frame);
        const Game::HunterWorld world = h.world();
        const bool arrived = hunter->travelTo(goal, 0.35f, hunter->walkSpeed(), HunterHarness::kDt, world);
        hunter->move(HunterHarness::kDt, world);
        h.time += HunterHarness::kDt;
        if (hunter->repathTimer == 0.8f && !hunter->route.empty()) { // planned in this frame
            std::vector<int> plan = routeNodes(*hunter, h.graph);
            if (!plan.empty())
                plan.pop_back(); // the goal point itself
            if (run.plans.empty() || run.plans.back() != plan)
                run.plans.push_back(plan);
        }
        if (arrived) {
            run.arrivalFrame = frame;
            break;
        }
    }
    return run;
}

std::string describe(const std::vector<std::vector<int>>& plans) {
    std::ostringstream out;
    for (const auto& plan : plans) {
        out << "[";
        for (int n : plan)
            out << n << " ";
        out << "] ";
    }
    return out.str();
}

TEST(HunterRoute, WalksAcrossTheGridReplanningOnTheWay) {
    HunterHarness h;
    const RouteRun run = walkToNode8(h, 0.0f, [](int) {});
    EXPECT_NEAR(run.arrivalFrame, 445, 3);
    EXPECT_EQ(run.plans,
              (std::vector<std::vector<int>>{{0, 3, 6, 7, 8}, {3, 6, 7, 8}, {6, 7, 8}, {7, 8}, {8}}))
        << describe(run.plans);

    HunterHarness back;
    EXPECT_NEAR(walkToNode8(back, std::numbers::pi_v<float>, [](int) {}).arrivalFrame, 460, 3);
}

} // namespace
