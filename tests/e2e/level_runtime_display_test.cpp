#include "Assets/instance_file.h"
#include "Assets/node_graph.h"
#include "Game/Script/value.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

std::string lineWith(const std::string& log, const std::string& part) {
    const size_t at = log.find(part);
    if (at == std::string::npos)
        return "";
    const size_t start = log.rfind('\n', at) + 1;
    return log.substr(start, log.find('\n', at) - start);
}

struct LevelRuntimeRun : TestSupport::SampleRootRun {};

// The sample level's runtime loads, starts its scripts and notices the player hiding in the dark
// corner: the safe-zone handler runs once and the AI trace reports the player hidden.
TEST_F(LevelRuntimeRun, SampleLevelStartsAndThePlayerHides) {
    const std::string level = TestSupport::sampleLevelName();
    const std::string folder = root + "levels/" + level + "/";

    // What the level's files hold: its placed instances (entities and triggers) and its graph.
    // Every sample hunter spawns and becomes an entity of its own.
    size_t entities = 2, triggers = 0, hunters = 0;
    std::set<std::string> names{Game::Script::toLower(level), "player"};
    for (const char* file : {"entity.inst", "entity2.inst"}) {
        auto instances = Assets::parseInst(folder + file);
        ASSERT_TRUE(instances) << file;
        for (const Assets::InstRecord& instance : instances.value()) {
            if (instance.className == "Player_Inst")
                continue;
            ++entities;
            triggers += instance.className == "Trigger_Inst";
            hunters += instance.className == "Hunter_Inst";
            names.insert(Game::Script::toLower(instance.name));
        }
    }
    auto graph = Assets::loadGrf(folder + "mapAI.grf");
    ASSERT_TRUE(graph);
    // The sample floor's dark corner lies where x and z are below -2 m (the world is centred on x and
    // z, and a file's y is the level's -z).
    size_t dark = 0;
    for (const Assets::GrfNode& node : graph.value().nodes)
        dark += node.position[0] < -2.0f && -node.position[1] < -2.0f;
    ASSERT_GT(dark, 0u);

    // The player stands in that corner on a dark node: at file (-8, 4), level (-8, -4).
    // The AI log comes every two seconds of play: the run ends a little after its first line.
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene", "--ai-log",
         "--player-at", "-8,-4"},
        TestSupport::engineRunEnvironment(home.str(), TestSupport::frameAt(2.5)), out.file("engine.log"),
        [](const std::string&) { return false; });
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    const std::string& log = run.output;

    std::ostringstream summary;
    summary << "runtime: entities " << entities << ", triggers " << triggers << ", hunters " << hunters
            << ", ";
    const std::string summaryLine = lineWith(log, "runtime: entities ");
    EXPECT_EQ(summaryLine.rfind(summary.str(), 0), 0u) << log;
    std::ostringstream nodes;
    nodes << ", graph nodes " << graph.value().nodes.size() << " (" << dark << " dark) (";
    EXPECT_NE(summaryLine.find(nodes.str()), std::string::npos) << summaryLine;

    std::ostringstream start;
    start << "\nruntime: OnCreate for " << names.size()
          << " entities; programs waiting for their entity: none\nruntime: 0 natives the scripts call are "
             "not bound:\n";
    EXPECT_NE(log.find(start.str()), std::string::npos) << log;

    EXPECT_EQ(TestSupport::countOf(log, "[script] player OnEnteredSafeZone\n"), 1u) << log;
    EXPECT_EQ(TestSupport::countOf(log, "[script] player OnLeftSafeZone"), 0u) << log;
    // The standing player may settle by a hundredth of a millimetre.
    const std::string trace = lineWith(log, "[ai] player hp ");
    float x = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(trace.c_str(), "[ai] player hp 100 at (%f, %f) light ", &x, &z), 2) << log;
    EXPECT_NEAR(x, -8.0f, 1e-3f) << trace;
    EXPECT_NEAR(z, -4.0f, 1e-3f) << trace;
    EXPECT_NE(trace.find(") light "), std::string::npos) << trace;
    EXPECT_NE(trace.find(" HIDDEN"), std::string::npos) << trace;
}

} // namespace
