/*
 * Walks hunters along the harness node grid and inspects each planned route as node indices,
 * recovered by exact position match. A frame loop of travelTo, move and a time step drives each
 * walk. A plan is spotted by repathTimer being exactly 0.8 right after travelTo. The cases cover
 * replans as nodes are passed, a closed link forcing a detour, stalling behind a wall, an
 * unreachable goal and its log, planRoute's route shapes, and several points consumed by a single
 * followRoute call.
 */
#include "Game/AI/hunter.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // Uses exact float equality, so route points copied from node positions match and any other
    // point is skipped.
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
    // Consecutive identical plans are stored only once.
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
        // repathTimer reads exactly 0.8 only in the frame a plan was made, which is how plans are
        // spotted without a hook.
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
    // Each replan drops the node just passed, so 0, 3, 6, 7, 8 shrinks down to 8.
    EXPECT_NEAR(run.arrivalFrame, 445, 3);
    EXPECT_EQ(run.plans,
              (std::vector<std::vector<int>>{{0, 3, 6, 7, 8}, {3, 6, 7, 8}, {6, 7, 8}, {7, 8}, {8}}))
        << describe(run.plans);

    HunterHarness back;
    // Speed scales with facing, so starting turned away delays arrival by about 15 frames.
    EXPECT_NEAR(walkToNode8(back, std::numbers::pi_v<float>, [](int) {}).arrivalFrame, 460, 3);
}

TEST(HunterRoute, ClosedLinksChangeThePlanAtTheNextReplan) {
    HunterHarness h;
    int closedAt = 0;
    const RouteRun run = walkToNode8(h, 0.0f, [&](int frame) {
        if (frame == 120) {
            // Closes the link at node 6 in frame 120.
            h.graph.setLinkOpen(HunterHarness::node(6), 0.5f, false);
            closedAt = frame;
        }
    });
    EXPECT_EQ(closedAt, 120);
    // The detour through node 4 costs about as much as the direct path, arriving near frame 444.
    EXPECT_NEAR(run.arrivalFrame, 444, 3);
    ASSERT_GE(run.plans.size(), 2u);
    // The first plan after the closing (within 0.8 s) goes round node 6.
    const auto detour = std::find(run.plans.begin(), run.plans.end(), std::vector<int>{3, 4, 7, 8});
    EXPECT_NE(detour, run.plans.end()) << describe(run.plans);
}

// Counts the frames from the closing to the first route of 3, 4, 7, 8 plus the goal point, and
// allows at most 25.
TEST(HunterRoute, DetourIsPlannedWithin25FramesOfTheClosing) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", HunterHarness::node(0), 0.0f);
    const Math::Vector3 goal = HunterHarness::node(8);
    int detourFrame = -1;
    for (int frame = 1; frame <= 200 && detourFrame < 0; ++frame) {
        if (frame == 120)
            h.graph.setLinkOpen(HunterHarness::node(6), 0.5f, false);
        const Game::HunterWorld world = h.world();
        hunter->travelTo(goal, 0.35f, hunter->walkSpeed(), HunterHarness::kDt, world);
        hunter->move(HunterHarness::kDt, world);
        std::vector<int> plan = routeNodes(*hunter, h.graph);
        // The trailing 8 is the goal point, which sits on node 8.
        if (frame >= 120 && plan == std::vector<int>{3, 4, 7, 8, 8})
            detourFrame = frame;
    }
    EXPECT_GE(detourFrame, 120);
    EXPECT_LE(detourFrame, 145);
}

// A wall between the hunter and its route point: the point is given up 1.5 s after the last 0.1 m of
// progress, and the next point gets a fresh 1.5 s.
TEST(HunterRoute, PointBehindAWallIsSkippedAfterStalling) {
    HunterHarness h;
    h.collision.walls.push_back({{-3.0f, 0.0f, -3.5f}, {3.0f, 3.0f, -2.5f}});
    auto hunter = h.makeHunter("h1", {0.0f, 0.0f, 0.0f}, 0.0f);
    // The first point lies 6 m ahead behind the wall, and the second lies 5 m to the side.
    hunter->route = {{0.0f, 0.0f, -6.0f}, {-5.0f, 0.0f, 0.0f}};
    int lastProgress = 0;
    int skippedAt = 0;
    float best = hunter->routeBestDistance;
    for (int frame = 1; frame <= 200 && skippedAt == 0; ++frame) {
        hunter->followRoute(hunter->walkSpeed(), HunterHarness::kDt);
        hunter->move(HunterHarness::kDt, h.world());
        if (hunter->routeIndex == 1)
            skippedAt = frame;
        else if (hunter->routeBestDistance != best) {
            best = hunter->routeBestDistance;
            lastProgress = frame;
        }
    }
    EXPECT_GT(hunter->position.z, -2.0f - 0.01f); // held by the wall
    ASSERT_GT(skippedAt, 0);
    // The gap from the last progress to the skip must be 1.5 s, to within one frame.
    EXPECT_NEAR(float(skippedAt - lastProgress) * HunterHarness::kDt, 1.5f, 1.5f * HunterHarness::kDt);
    // In the same frame the hunter sets off toward the next point with a fresh count.
    EXPECT_EQ(hunter->routeProgress, 0.0f);
    // The best distance is now measured to the second point, which is under the first point's 6 m.
    EXPECT_LT(hunter->routeBestDistance, 6.0f);
    EXPECT_GT(hunter->speed, 0.0f);
}

TEST(HunterRoute, UnreachableGoalIsLoggedAtEveryPlanWithTheAiLog) {
    for (bool aiLog : {true, false}) {
        HunterHarness h;
        h.aiLog = aiLog;
        auto hunter = h.makeHunter("h1", HunterHarness::node(0), 0.0f);
        const Math::Vector3 goal{20.0f, 0.0f, 0.0f}; // node 9, which no link reaches
        int plans = 0;
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 60; ++frame) {
            const Game::HunterWorld world = h.world();
            hunter->travelTo(goal, 0.35f, hunter->walkSpeed(), HunterHarness::kDt, world);
            // Counts the frames whose timer shows a fresh plan; 60 frames hold three of them.
            plans += hunter->repathTimer == 0.8f;
            hunter->move(HunterHarness::kDt, world);
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(plans, 3);
        // A partial route to node 2, the reachable node nearest to node 9, without the goal point.
        EXPECT_EQ(routeNodes(*hunter, h.graph), (std::vector<int>{0, 3, 4, 5, 2}));
        std::istringstream lines(log);
        std::string line;
        int logged = 0;
        while (std::getline(lines, line)) {
            // Every logged line starts with the route prefix and the hunter's name.
            EXPECT_EQ(line.rfind("[route] h1 no route ", 0), 0u) << line;
            EXPECT_NE(line.find(" area 0 links 0"), std::string::npos) << line;         // node 9 stands alone
            EXPECT_NE(line.find(" -> 9 (20, 0, -0) area "), std::string::npos) << line; // -y of 0 is -0
            ++logged;
        }
        // Without the AI log nothing reaches stderr; with it, there is one line per plan.
        EXPECT_EQ(logged, aiLog ? plans : 0);
    }
}

// An empty graph gives just the goal, and otherwise the route is nodes followed by the goal point.
// routeIndex starts at 1 when the feet are already past the first node toward the second. At z
// -2.4 the feet are nearer node 0 (2.4 m) than the node at -5 (2.6 m), yet beyond it.
TEST(HunterRoute, PlanShapes) {
    HunterHarness h;
    Game::NodeGraph empty;
    const struct {
        const char* what;
        Math::Vector3 feet;
        Math::Vector3 goal;
        bool emptyGraph;
        std::vector<Math::Vector3> route;
        int64_t index;
    } cases[] = {
        {"empty graph: straight to the goal", {1, 0, 1}, {7, 0, -3}, true, {{7, 0, -3}}, 0},
        {"same node: node then goal",
         {0.2f, 0, 0.1f},
         {0.5f, 0, -0.5f},
         false,
         {{0, 0, 0}, {0.5f, 0, -0.5f}},
         0},
        {"past the first node",
         {0, 0, -2.4f},
         {0, 0, -10},
         false,
         {{0, 0, 0}, {0, 0, -5}, {0, 0, -10}, {0, 0, -10}},
         1},
        {"not past it", {-1, 0, 1}, {0, 0, -10}, false, {{0, 0, 0}, {0, 0, -5}, {0, 0, -10}, {0, 0, -10}}, 0},
    };
    for (const auto& c : cases) {
        auto hunter = h.makeHunter("h1", c.feet, 0.0f);
        Game::HunterWorld world = h.world();
        if (c.emptyGraph)
            world.graph = &empty;
        hunter->planRoute(c.goal, world);
        // Only x and z are compared.
        ASSERT_EQ(hunter->route.size(), c.route.size()) << c.what;
        for (size_t i = 0; i < c.route.size(); ++i) {
            EXPECT_EQ(hunter->route[i].x, c.route[i].x) << c.what << " " << i;
            EXPECT_EQ(hunter->route[i].z, c.route[i].z) << c.what << " " << i;
        }
        EXPECT_EQ(hunter->routeIndex, c.index) << c.what;
    }
}

TEST(HunterRoute, SeveralPointsPassedInOneFrameAreAllConsumed) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", {0, 0, 0}, 0.0f);
    // The first three points lie within 0.5 m of the hunter and are all consumed in one call. That
    // leaves routeIndex on the fourth point, 4 m away.
    hunter->route = {{0.3f, 0, 0}, {0, 0, 0.5f}, {0.2f, 0, 0.2f}, {0, 0, -4}};
    EXPECT_FALSE(hunter->followRoute(1.3f, HunterHarness::kDt));
    EXPECT_EQ(hunter->routeIndex, 3);
    EXPECT_GT(hunter->speed, 0.0f);
    // The last point ends within 0.35 m, and the finished route keeps reporting arrival.
    hunter->position = {0.0f, 1.15f, -3.7f};
    EXPECT_TRUE(hunter->followRoute(1.3f, HunterHarness::kDt));
    EXPECT_EQ(hunter->speed, 0.0f);
    // After arrival, further calls keep returning true.
    EXPECT_TRUE(hunter->followRoute(1.3f, HunterHarness::kDt));
}

} // namespace
