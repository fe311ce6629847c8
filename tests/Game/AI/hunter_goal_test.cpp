// What unalerted hunters do: their subpack's goals, idle actions, patrols and the way home, all
// through the real update on the 3 x 3 graph fixture.

#include "Assets/node_graph.h"
#include "Game/AI/ai_director.h"
#include "Game/AI/ai_natives.h"
#include "Game/AI/hunter.h"
#include "Game/Script/engine.h"
#include "Game/Script/qls_file.h"
#include "Game/Script/value.h"
#include "Game/Tables/type_data.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/math_constants.h"
#include "tests/support/qls_writer.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/sample_scripts.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Game::AiGoalDefinition;
using Game::AiGoalType;
using Game::AiIdleAction;
using Game::Hunter;
using TestSupport::HunterHarness;

using TestSupport::kDt;
using TestSupport::kPi;

using TestSupport::horizontal;

// One frame of the real update; returns the body calls it made.
std::vector<std::string> step(HunterHarness& h, Hunter& hunter) {
    auto& calls = HunterHarness::body(hunter).calls;
    const size_t before = calls.size();
    hunter.update(kDt, h.world());
    h.time += kDt;
    return {calls.begin() + std::ptrdiff_t(before), calls.end()};
}

bool startsClip(const std::vector<std::string>& calls, const std::string& prefix) {
    for (const std::string& call : calls)
        if (call.rfind("crossfade " + prefix, 0) == 0)
            return true;
    return false;
}

int nearestNode(const HunterHarness& h, const Hunter& hunter) {
    return h.graph.nearestNode(hunter.feet(), 2.5f);
}

// Loads the level's program as a level does (container, compilation, binding, the AI natives) and runs
// its OnCreate for one script update, which sets up the director.
void runLevelScript(HunterHarness& h, const std::string& level, const std::string& source) {
    TestSupport::QlsScriptChunk script;
    script.name = script.entityName = level;
    script.source = source;
    TestSupport::TempDir dir;
    const std::string path = dir.write("level.qls", TestSupport::qlsFile({script}));
    Game::Script::Engine engine;
    Assets::QlsFile container;
    testing::internal::CaptureStdout();
    const bool loaded = container.load(path);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);
    engine.compileAll(container.scripts, {});
    const std::string entity = Game::Script::toLower(level);
    engine.bindEntity(entity, 1);
    Game::bindAiNatives(engine, h.director, {});
    engine.startScript(entity, "OnCreate");
    engine.update(0.125);
    ASSERT_TRUE(engine.failedPrograms.empty());
}

float headingToward(const Math::Vector3& direction) {
    return std::atan2(-direction.x, -direction.z);
}

TEST(HunterGoals, ScriptedGoToNodeGoalWalksThereAndIdles) {
    HunterHarness h;
    h.aiLog = true;
    // A level script sets the goal up through the AI natives; h2 is in the subpack but never added.
    runLevelScript(h, "level1",
                   "scriptmain level1; entity level1 : et_level;\n"
                   "script OnCreate; begin\n"
                   "aiaddentity('H1'); aiaddsubpackforleader('leader1', 'sp1');\n"
                   "aiaddhuntertoleadersubpack('leader1', 'sp1', 'h1');\n"
                   "aiaddhuntertoleadersubpack('leader1', 'sp1', 'h2');\n"
                   "aidefinegoalgotonode('g8', 0, 1, 'n8', 1); aiaddgoalforsubpack('leader1', 'sp1', 'g8');\n"
                   "end; end\n");
    ASSERT_NE(h.director.currentGoal("h1", false), nullptr);

    auto hunter = h.makeHunter("h1", HunterHarness::node(0), 0.0f, HunterHarness::goalClips());
    auto idle = h.makeHunter("h2", HunterHarness::node(1), 0.0f, HunterHarness::goalClips());
    testing::internal::CaptureStderr();
    int arrival = -1;
    std::vector<int> clipFrames;
    std::vector<int> firstPlan;
    for (int frame = 1; frame <= 1500; ++frame) {
        const auto calls = step(h, *hunter);
        step(h, *idle);
        if (frame == 1)
            for (const Math::Vector3& point : hunter->route)
                firstPlan.push_back(h.graph.nearestNode(point, 2.5f));
        if (arrival < 0 && hunter->speed == 0.0f &&
            horizontal(hunter->position, HunterHarness::node(8)) <= 1.2f)
            arrival = frame;
        if (startsClip(calls, "Idle_Action_Idle_0"))
            clipFrames.push_back(frame);
    }
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(firstPlan, (std::vector<int>{0, 3, 6, 7, 8, 8})); // the nodes, then the node's own point
    EXPECT_NEAR(arrival, 426, 3);
    EXPECT_LE(horizontal(hunter->position, HunterHarness::node(8)), 1.2f);
    EXPECT_GT(horizontal(hunter->position, HunterHarness::node(8)), 1.1f);
    EXPECT_EQ(log, "[goal] h1 takes up g8\n");
    ASSERT_GE(clipFrames.size(), 2u);
    EXPECT_NEAR(clipFrames[0] - arrival, 180, 1);
    // The 3 s clip holds the hunter; the next one comes 8 to 16 s after it ended.
    for (size_t i = 1; i < clipFrames.size(); ++i) {
        const int gap = clipFrames[i] - clipFrames[i - 1] - 90;
        EXPECT_GE(gap, 240 - 1);
        EXPECT_LE(gap, 480 + 1);
    }
    EXPECT_EQ(idle->position.x, HunterHarness::node(1).x);
    EXPECT_EQ(idle->position.z, HunterHarness::node(1).z);
    EXPECT_EQ(idle->speed, 0.0f);
}

TEST(HunterGoals, PatrolVisitsThePathAndPausesAtItsStops) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", HunterHarness::node(0), 0.0f);
    h.director.addEntity("h1");
    h.director.setIdleAction("h1", {1, 1, 2.0f, 4.0f, 0.0f, "Patrol1"});
    h.director.addIdlePatrolStop("h1", {"N2", 5.0f, false});

    std::vector<int> arrivals;
    std::vector<float> pauses;
    std::vector<int> standFrames;
    bool passedNode5 = false;
    int standing = -1;
    for (int frame = 1; frame <= 3000 && arrivals.size() < 5; ++frame) {
        const float pauseBefore = hunter->searchPause;
        step(h, *hunter);
        if (hunter->searchPause > 0.0f && pauseBefore <= 0.0f) {
            arrivals.push_back(nearestNode(h, *hunter));
            pauses.push_back(hunter->searchPause);
            standing = 0;
        } else if (standing >= 0) {
            ++standing;
            if (hunter->speed > 0.0f) {
                standFrames.push_back(standing - 1); // the frames it stood after arriving
                standing = -1;
            }
        }
        if (arrivals.size() == 1 && horizontal(hunter->position, HunterHarness::node(5)) < 1.0f)
            passedNode5 = true;
    }
    EXPECT_EQ(arrivals, (std::vector<int>{0, 2, 8, 0, 2}));
    EXPECT_TRUE(passedNode5); // link 1 -> 2 is closed: the way to node 2 comes from node 5
    ASSERT_EQ(pauses.size(), 5u);
    ASSERT_GE(standFrames.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        if (arrivals[i] == 2) {
            EXPECT_EQ(pauses[i], 5.0f);
            EXPECT_NEAR(standFrames[i], 150, 1);
        } else {
            EXPECT_GE(pauses[i], 2.0f);
            EXPECT_LT(pauses[i], 4.001f);
            EXPECT_NEAR(standFrames[i], pauses[i] / kDt, 1.5f);
        }
    }
}

TEST(HunterGoals, PatrolSkipsEntriesThatAreNoNode) {
    const struct {
        std::vector<int32_t> path;
        std::vector<int> arrivals;
    } cases[] = {{{0, 42, 4, -1}, {0, 4, 0, 4}}, {{42, -1}, {}}};
    for (const auto& c : cases) {
        HunterHarness h;
        h.graph.paths.push_back({"odd", c.path});
        auto hunter = h.makeHunter("h1", HunterHarness::node(0), 0.0f);
        h.director.addEntity("h1");
        h.director.setIdleAction("h1", {1, 1, 1.0f, 1.0f, 0.0f, "odd"});
        std::vector<int> arrivals;
        float farthest = 0.0f;
        for (int frame = 1; frame <= 1200 && arrivals.size() < 4; ++frame) {
            const float pauseBefore = hunter->searchPause;
            step(h, *hunter);
            if (hunter->searchPause > 0.0f && pauseBefore <= 0.0f)
                arrivals.push_back(nearestNode(h, *hunter));
            farthest = std::max(farthest, horizontal(hunter->position, HunterHarness::node(0)));
        }
        EXPECT_EQ(arrivals, c.arrivals);
        if (c.arrivals.empty()) {
            EXPECT_EQ(farthest, 0.0f); // stands
        }
    }
}

// Idle actions take turns by priority; equal priorities keep the order the scripts added them in.
TEST(HunterGoals, IdleActionsRunInPriorityOrderForTheirSpans) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", HunterHarness::node(4), 0.0f);
    h.director.addEntity("h1");
    h.director.setIdleAction("h1", {2, 3, 3.0f, 3.0f, 0.0f, ""}); // priority 3: 3 s
    h.director.setIdleAction("h1", {3, 1, 1.0f, 1.0f, 0.0f, ""}); // first priority 1: 1 s
    h.director.setIdleAction("h1", {4, 1, 2.0f, 1.5f, 0.0f, ""}); // second, max below min: 2 s
    std::vector<int> switches;
    std::vector<float> spans;
    uint64_t index = hunter->idleActionIndex;
    for (int frame = 1; frame <= 400; ++frame) {
        step(h, *hunter);
        if (hunter->idleActionIndex != index) {
            index = hunter->idleActionIndex;
            switches.push_back(frame);
            spans.push_back(hunter->idleActionTimer);
        }
    }
    ASSERT_GE(switches.size(), 5u);
    // Spans 1, 2 and 3 s, then 1 and 2 again; the first span starts in frame 1.
    const int expected[] = {30, 60, 90, 30, 60};
    int previous = 0;
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(switches[i] - previous, expected[i], 1) << i;
        previous = switches[i];
    }
    // The second priority-1 action asks for 2 to 1.5 s: it lasts 2 to 2.001 s.
    for (size_t i : {size_t(0), size_t(3)}) {
        EXPECT_GE(spans[i], 2.0f);
        EXPECT_LT(spans[i], 2.001f);
    }
    EXPECT_EQ(hunter->speed, 0.0f);
}

TEST(HunterGoals, WanderingStaysNearHomeAndPauses) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", {5.0f, 0.0f, -4.0f}, 0.0f);
    h.director.addEntity("h1");
    h.director.setIdleAction("h1", {0, 1, 1000.0f, 1000.0f, 0.0f, ""});
    std::vector<float> pauses;
    float farthest = 0.0f;
    for (int frame = 1; frame <= 1800; ++frame) {
        const float before = hunter->searchPause;
        step(h, *hunter);
        if (hunter->searchPause > 0.0f && before <= 0.0f)
            pauses.push_back(hunter->searchPause);
        farthest = std::max(farthest, horizontal(hunter->feet(), hunter->homePosition));
    }
    EXPECT_LE(farthest, 3.0f);
    EXPECT_GT(farthest, 0.5f); // it did walk to the home node
    ASSERT_GE(pauses.size(), 5u);
    for (float pause : pauses) {
        EXPECT_GE(pause, 2.0f);
        EXPECT_LT(pause, 5.0f);
    }
}

// Without idle actions a hunter walks home and faces its look-at entity, its idle direction or its
// home heading, in that order of precedence.
TEST(HunterGoals, ReturnsHomeAndFacesWhatItWatches) {
    const struct {
        bool lookAt;
        bool idleDirection;
        float heading;
    } cases[] = {{true, true, 0.0f}, {false, true, headingToward({1.0f, 0.0f, 0.0f})}, {false, false, 0.7f}};
    for (const auto& c : cases) {
        HunterHarness h;
        auto hunter = h.makeHunter("h1", HunterHarness::node(4), 0.7f);
        hunter->position.x += 4.0f; // pushed off home
        h.director.addEntity("h1");
        h.entityPositions["crate"] = HunterHarness::node(4) + Math::Vector3{0.0f, 0.0f, 6.0f};
        if (c.lookAt)
            h.director.setLookAtEntity("h1", "crate");
        if (c.idleDirection)
            h.director.setIdleDirection("h1", {1.0f, 0.0f, 0.0f});
        for (int frame = 0; frame < 300; ++frame)
            step(h, *hunter);
        EXPECT_LE(horizontal(hunter->feet(), HunterHarness::node(4)), 0.6f);
        const float expected =
            c.lookAt ? headingToward(h.entityPositions["crate"] - hunter->position) : c.heading;
        EXPECT_NEAR(Game::wrapAngle(hunter->heading - expected), 0.0f, 0.01f);
        EXPECT_EQ(hunter->speed, 0.0f);
    }
}

TEST(HunterGoals, NodeGoalArrivesWithinTheNodeRadius) {
    const struct {
        float radius;
        float arrival;
    } cases[] = {{0.0f, 0.5f}, {1.0f, 1.2f}, {0.1f, 0.5f}, {2.0f, 2.2f}};
    for (const auto& c : cases) {
        HunterHarness h;
        h.graph.nodes[2].radius = c.radius;
        auto hunter = h.makeHunter("h1", HunterHarness::node(1) + Math::Vector3{0.0f, 0.0f, -5.0f}, -kPi / 2);
        AiGoalDefinition goal;
        goal.name = "g";
        goal.node = "n2";
        h.giveGoal("h1", goal);
        for (int frame = 0; frame < 300; ++frame)
            step(h, *hunter);
        const float distance = horizontal(hunter->position, HunterHarness::node(2));
        EXPECT_LE(distance, c.arrival) << c.radius;
        EXPECT_GT(distance, c.arrival - 0.1f) << c.radius;
        EXPECT_EQ(hunter->speed, 0.0f);
    }
}

// Go-to-entity stops within 1.5 m and faces the entity; go-to-position within 0.5 m; an entity nobody
// knows leaves the hunter to its way home.
TEST(HunterGoals, EntityAndPositionGoals) {
    const Math::Vector3 spot = HunterHarness::node(8) + Math::Vector3{0.5f, 0.0f, 0.0f};
    const struct {
        AiGoalType type;
        const char* entity;
        float arrival; // 0: stays home
    } cases[] = {{AiGoalType::GoToEntity, "crate", 1.5f},
                 {AiGoalType::GoToEntity, "nobody", 0.0f},
                 {AiGoalType::GoToPosition, "", 0.5f}};
    for (const auto& c : cases) {
        HunterHarness h;
        h.entityPositions["crate"] = spot;
        auto hunter = h.makeHunter("h1", HunterHarness::node(0), 0.0f);
        AiGoalDefinition goal;
        goal.name = "g";
        goal.type = c.type;
        goal.entity = c.entity;
        goal.position = spot;
        h.giveGoal("h1", goal);
        for (int frame = 0; frame < 600; ++frame)
            step(h, *hunter);
        EXPECT_EQ(hunter->speed, 0.0f);
        if (c.arrival == 0.0f) {
            EXPECT_LE(horizontal(hunter->feet(), HunterHarness::node(0)), 0.6f);
            continue;
        }
        const float distance = horizontal(hunter->position, spot);
        EXPECT_LE(distance, c.arrival) << int(c.type);
        EXPECT_GT(distance, c.arrival - 0.15f) << int(c.type);
        if (c.type == AiGoalType::GoToEntity) {
            EXPECT_NEAR(Game::wrapAngle(hunter->heading - headingToward(spot - hunter->position)), 0.0f,
                        0.01f);
        }
    }
}

// At its node a guard turns to its direction, a look-at guard to its entity, a melee goal to its
// position; a shooter turns along its direction and fires at the point 10 m out along the direction's
// horizontal part over its full length: (2, 2, 0) aims 7.07 m east, where only a player can be hit.
TEST(HunterGoals, NodeGoalsTurnAndShootAtTheirNode) {
    const Math::Vector3 east{1.0f, 0.0f, 0.0f};
    const struct {
        AiGoalType type;
        float heading;
        float playerEast; // 0: far to the south
        bool hits;
    } cases[] = {{AiGoalType::GoToNode, 0.0f, 0.0f, false},
                 {AiGoalType::Guard, headingToward(east), 0.0f, false},
                 {AiGoalType::GuardLookAt, headingToward({0.0f, 0.0f, 1.0f}), 0.0f, false},
                 {AiGoalType::MeleeAttackPosition, headingToward({-1.0f, 0.0f, -1.0f}), 0.0f, false},
                 {AiGoalType::ShootAtPosition, headingToward(east), 7.07f, true},
                 {AiGoalType::ShootAtPosition, headingToward(east), 10.0f, false}};
    for (const auto& c : cases) {
        HunterHarness h;
        Game::Firearm gun;
        auto hunter = h.makeHunter("h1", HunterHarness::node(5), 0.0f);
        hunter->firearm = &gun;
        hunter->roundsInClip = gun.clipAmmo;
        const Math::Vector3 node = HunterHarness::node(5);
        h.entityPositions["lamp"] = node + Math::Vector3{0.0f, 0.0f, 8.0f};
        h.player.position = node + (c.playerEast > 0.0f ? Math::Vector3{c.playerEast, 0.0f, 0.0f}
                                                        : Math::Vector3{0.0f, 0.0f, 30.0f});
        AiGoalDefinition goal;
        goal.name = "g";
        goal.type = c.type;
        goal.node = "n5";
        goal.direction = {2.0f, 2.0f, 0.0f};
        goal.entity = "lamp";
        goal.position = node + Math::Vector3{-3.0f, 0.0f, -3.0f};
        h.giveGoal("h1", goal);
        int shots = 0;
        int hits = 0;
        for (int frame = 0; frame < 90; ++frame) {
            Game::HunterWorld world = h.world();
            world.fireAtPlayer = [&](Hunter&, float, const Game::Firearm&, bool hit) {
                ++shots;
                hits += hit;
            };
            hunter->update(kDt, world);
            h.time += kDt;
        }
        EXPECT_NEAR(Game::wrapAngle(hunter->heading - c.heading), 0.0f, 0.01f) << int(c.type);
        EXPECT_EQ(shots > 1, c.type == AiGoalType::ShootAtPosition) << int(c.type);
        EXPECT_EQ(hits > 0, c.hits) << int(c.type) << " " << c.playerEast;
    }
}

// Orbit (2, 6) around a crate: runs in at 0.75 of the run speed to 5.5 m, stands between 2.5 and 5.5 m,
// backs off facing it below 2.5 m.
TEST(HunterGoals, OrbitKeepsItsRing) {
    const struct {
        float start;
        float fastest;
        float end;
        bool backwards;
    } cases[] = {{12.0f, 0.75f * 5.0f, 5.5f, false}, {4.0f, 0.0f, 4.0f, false}, {1.5f, 1.3f, 2.5f, true}};
    for (const auto& c : cases) {
        HunterHarness h;
        h.graph = {}; // straight at it
        const Math::Vector3 crate{0.0f, 0.0f, -20.0f};
        h.entityPositions["crate"] = crate;
        auto hunter =
            h.makeHunter("h1", crate + Math::Vector3{0.0f, 0.0f, c.start}, 0.0f, HunterHarness::goalClips());
        AiGoalDefinition goal;
        goal.name = "orbit";
        goal.type = AiGoalType::OrbitEntity;
        goal.entity = "crate";
        goal.orbitMin = 2.0f;
        goal.orbitMax = 6.0f;
        h.giveGoal("h1", goal);
        float fastest = 0.0f;
        bool backwardsClip = false;
        for (int frame = 0; frame < 240; ++frame) {
            backwardsClip = startsClip(step(h, *hunter), "Walk_Bkw_Aware") || backwardsClip;
            fastest = std::max(fastest, hunter->speed);
        }
        const float distance = horizontal(hunter->position, crate);
        EXPECT_NEAR(fastest, c.fastest, 1e-4f) << c.start;
        EXPECT_NEAR(distance, c.end, 0.1f) << c.start;
        EXPECT_EQ(hunter->speed, 0.0f) << c.start;
        EXPECT_EQ(backwardsClip, c.backwards) << c.start;
        EXPECT_NEAR(Game::wrapAngle(hunter->heading - headingToward(crate - hunter->position)), 0.0f, 0.01f);
    }
}

// A wall between the graph's second and third rows, open at column 0, hides nodes 6, 7 and 8 from a
// player at node 1; the links through it are closed. Hide takes the nearest hidden node of the fewest
// hops; seek-cover-backwards only one that lies away from the player, and gives up (the hunter keeps to
// its idle behaviour) without one.
TEST(HunterGoals, HideGoalsRunToHiddenNodesAndCrouch) {
    const struct {
        AiGoalType type;
        int from;
        int node; // -1: none
    } cases[] = {{AiGoalType::Hide, 6, 7},
                 {AiGoalType::Hide, 3, 6},
                 {AiGoalType::SeekCoverBackwards, 3, 6},
                 {AiGoalType::SeekCoverBackwards, 6, -1}};
    for (const auto& c : cases) {
        HunterHarness h;
        h.collision.walls.push_back({{1.0f, 0.0f, -8.0f}, {11.0f, 3.0f, -7.0f}});
        h.graph.setLinkOpen({5.0f, 0.0f, -7.5f}, 0.5f, false);
        h.graph.setLinkOpen({10.0f, 0.0f, -7.5f}, 0.5f, false);
        h.player.position = HunterHarness::node(1);
        auto hunter = h.makeHunter("h1", HunterHarness::node(c.from), 0.0f, HunterHarness::goalClips());
        AiGoalDefinition goal;
        goal.name = "hide";
        goal.type = c.type;
        h.giveGoal("h1", goal);
        float fastest = 0.0f;
        for (int frame = 0; frame < 240; ++frame) {
            step(h, *hunter);
            fastest = std::max(fastest, hunter->speed);
        }
        EXPECT_EQ(hunter->goalNode, c.node) << int(c.type) << " " << c.from;
        if (c.node < 0) {
            EXPECT_EQ(hunter->idleClip, "");
            EXPECT_LE(horizontal(hunter->feet(), HunterHarness::node(c.from)), 0.6f); // home
            continue;
        }
        EXPECT_LE(horizontal(hunter->position, HunterHarness::node(c.node)), 0.75f);
        EXPECT_NEAR(fastest, 5.0f, 1e-4f); // runs
        EXPECT_EQ(hunter->idleClip, "Sneak_Stand");
        EXPECT_NEAR(Game::wrapAngle(hunter->heading - headingToward(h.player.position - hunter->position)),
                    0.0f, 0.01f);
    }
}

// The crouch belongs to the hide goal: when the scripts take the goal away, the hunter stands again
// wherever it next stands still.
TEST(HunterGoals, TheHideGoalsCrouchEndsWithTheGoal) {
    HunterHarness h;
    h.collision.walls.push_back({{1.0f, 0.0f, -8.0f}, {11.0f, 3.0f, -7.0f}});
    h.graph.setLinkOpen({5.0f, 0.0f, -7.5f}, 0.5f, false);
    h.graph.setLinkOpen({10.0f, 0.0f, -7.5f}, 0.5f, false);
    h.player.position = HunterHarness::node(1);
    auto hunter = h.makeHunter("h1", HunterHarness::node(6), 0.0f, HunterHarness::goalClips());
    AiGoalDefinition goal;
    goal.name = "hide";
    goal.type = AiGoalType::Hide;
    h.giveGoal("h1", goal);
    for (int frame = 0; frame < 120; ++frame)
        step(h, *hunter);
    ASSERT_EQ(hunter->idleClip, "Sneak_Stand");

    h.director.removeGoalFromSubpack("leader1", "sp1", "hide");
    bool crouched = false;
    for (int frame = 0; frame < 300; ++frame) {
        step(h, *hunter);
        crouched = crouched || hunter->idleClip == "Sneak_Stand";
    }
    EXPECT_FALSE(crouched);
    EXPECT_EQ(hunter->speed, 0.0f); // back home, standing
}

// Within 2.5 m of its squad leader a hunter faces the way the leader's back faces; farther off it walks
// to it; a dead leader is dropped and the hunter's own goal takes over.
TEST(HunterGoals, SquadMembersKeepToTheirLeader) {
    HunterHarness h;
    auto leader = h.makeHunter("boss", HunterHarness::node(4), 0.5f);
    auto hunter = h.makeHunter("h1", HunterHarness::node(4) + Math::Vector3{2.0f, 0.0f, 0.0f}, 0.0f);
    h.director.addEntity("h1");
    hunter->squadLeader = leader.get();
    for (int frame = 0; frame < 60; ++frame)
        step(h, *hunter);
    EXPECT_NEAR(Game::wrapAngle(hunter->heading - (0.5f + kPi)), 0.0f, 0.01f);
    EXPECT_EQ(hunter->speed, 0.0f);

    leader->position = {HunterHarness::node(0).x, leader->position.y, HunterHarness::node(0).z};
    for (int frame = 0; frame < 300; ++frame)
        step(h, *hunter);
    EXPECT_LE(horizontal(hunter->position, leader->position), 2.5f);

    leader->state = Game::HunterState::Dead;
    step(h, *hunter);
    EXPECT_EQ(hunter->squadLeader, nullptr);
}

// A scripted aim target holds an armed hunter aiming at it; one without a gun ignores it.
TEST(HunterGoals, AimTargetNeedsAFirearm) {
    for (bool armed : {true, false}) {
        HunterHarness h;
        Game::Firearm gun;
        auto hunter = h.makeHunter("h1", HunterHarness::node(4), 0.0f);
        hunter->homePosition = HunterHarness::node(3); // without the target it walks home
        hunter->firearm = armed ? &gun : nullptr;
        h.director.addEntity("h1");
        hunter->aimTarget = HunterHarness::node(5);
        hunter->aimTargetSet = true;
        for (int frame = 0; frame < 60; ++frame)
            step(h, *hunter);
        const bool aimed =
            std::count(HunterHarness::body(*hunter).calls.begin(), HunterHarness::body(*hunter).calls.end(),
                       "layer " + Game::TypeData::aimClipName(gun, false) + " loop") == 1;
        EXPECT_EQ(aimed, armed);
        EXPECT_EQ(hunter->aiming, armed);
        if (armed) {
            EXPECT_EQ(hunter->position.x, HunterHarness::node(4).x);
            EXPECT_NEAR(Game::wrapAngle(hunter->heading - headingToward({1.0f, 0.0f, 0.0f})), 0.0f, 0.01f);
        } else {
            EXPECT_LT(hunter->position.x, HunterHarness::node(4).x - 1.0f);
        }
    }
}

// The sample level's guard: its script gives "hunter01" the walking goal "g_gate"; from its placement
// at the graph's centre it walks to the gate and idles there, and its subpack keeps to the yard.
TEST(HunterGoals, SampleLevelGuardWalksToTheGate) {
    HunterHarness h;
    auto file = Assets::parseGrf(TestSupport::writeSampleGraph());
    ASSERT_TRUE(file.has_value());
    h.graph = Game::NodeGraph::build(file.value(), {}, 1.0f);
    h.player.position = {100.0f, 0.0f, 100.0f};
    runLevelScript(h, TestSupport::sampleLevelName(),
                   TestSupport::sampleLevelScript(TestSupport::sampleLevelName()));
    const Game::AiSubpack* guards = h.director.findSubpack("guards");
    ASSERT_NE(guards, nullptr);
    EXPECT_EQ(guards->areas, std::vector<std::string>{"yard"});
    EXPECT_TRUE(guards->stayInTerritory);

    const Math::Vector3 gate = h.graph.nodes[size_t(h.graph.nodeIndex("gate"))].position;
    auto hunter = h.makeHunter("hunter01", {}, 0.0f, HunterHarness::goalClips());
    h.aiLog = true;
    testing::internal::CaptureStderr();
    int stopped = -1;
    int idled = -1;
    for (int frame = 1; frame <= 900 && idled < 0; ++frame) {
        const auto calls = step(h, *hunter);
        if (stopped < 0 && hunter->speed == 0.0f && horizontal(hunter->position, gate) <= 1.2f)
            stopped = frame;
        if (startsClip(calls, "Idle_Action_Idle_0"))
            idled = frame;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[goal] hunter01 takes up g_gate\n");
    ASSERT_GT(stopped, 0);
    EXPECT_NEAR(idled - stopped, 180, 1);
}

} // namespace
