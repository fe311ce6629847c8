/*
 * Checks what TestLevel's load builds and logs. This includes the summary line, triggers and save
 * points, entity handles and kinds, and the light taken from the floor at each graph node. It also
 * checks how load copes with a missing tuning pack, AI graph or world file, and with unusual
 * placed instances. summaryOf cuts the summary line out of the log and masks its timings, so
 * comparisons do not depend on how long the load took.
 */
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>

namespace {

using Math::Vector3;
using TestSupport::TestLevel;

// Reinterprets a float's bits as a 32-bit word, the form in which trigger parameters are given
// here.
int32_t word(float value) {
    return std::bit_cast<int32_t>(value);
}

// The summary line with each number of its timings (after the last "(") replaced by <t>.
std::string summaryOf(const std::string& log) {
    // Returns "" when the log has no summary line.
    const size_t start = log.find("runtime: entities ");
    if (start == std::string::npos)
        return "";
    // When the line is last and has no '\n', find returns npos and substr takes the rest of the
    // log.
    const std::string line = log.substr(start, log.find('\n', start) - start);
    // rfind takes the last '(', so the earlier "(2 dark)" is kept as it is. With no '(' at all,
    // substr copies the whole line and the loop does not run.
    const size_t timings = line.rfind('(');
    std::string out = line.substr(0, timings);
    for (size_t i = timings; i < line.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
            out += line[i];
            continue;
        }
        // A run of digits becomes a single <t>: "(12 ms: hunters 3" gives "(<t> ms: hunters <t>".
        out += "<t>";
        while (i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))
            ++i;
    }
    return out;
}

TEST(LevelLoad, TestLevelSummaryAndSavePoint) {
    TestLevel level;
    const std::string log = level.load();
    EXPECT_NE(log.find("runtime: save point save01 at (0, 0, -5)\n"), std::string::npos) << log;
    EXPECT_EQ(summaryOf(log), "runtime: entities 7, triggers 2, hunters 1, graph nodes 4 (2 dark) "
                              "(<t> ms: hunters <t>, scripts <t>)");
    // The summary ends the load.
    EXPECT_EQ(log.substr(log.size() - 1), "\n");
    // The last line starts right after the previous newline, so the summary is the final line of
    // the load.
    EXPECT_EQ(log.rfind("runtime: entities "), log.rfind('\n', log.size() - 2) + 1);

    Game::LevelRuntime& runtime = *level.runtime;
    EXPECT_FLOAT_EQ(runtime.typeData.safeZone, 0.2f);
    // Handle 1 is the level entity and handle 2 is the player.
    EXPECT_EQ(runtime.entity(1)->name, "testlvl");
    EXPECT_EQ(runtime.entity(1)->kind, Game::LevelRuntime::EntityKind::Level);
    EXPECT_EQ(runtime.playerHandle, 2u);
    const Game::LevelRuntime::EntityRecord* save = runtime.entity(runtime.findEntity("save01"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->kind, Game::LevelRuntime::EntityKind::Trigger);
    ASSERT_EQ(save->triggerIndex, 1);
    const Game::LevelRuntime::Trigger& trigger = runtime.triggers[1];
    EXPECT_TRUE(trigger.isSavePoint && trigger.sphere);
    EXPECT_FLOAT_EQ(trigger.radius, 1.5f);
    EXPECT_EQ(trigger.activationTime, -1.0f);
    EXPECT_EQ(runtime.triggers[0].name, "trig_a");
    EXPECT_FLOAT_EQ(runtime.triggers[0].radius, 2.0f);
    EXPECT_FALSE(runtime.triggers[0].isSavePoint);
    EXPECT_EQ(runtime.entity(runtime.findEntity("crate01"))->kind, Game::LevelRuntime::EntityKind::Object);
    // The player's start never becomes an entity of its own; the hunter does only by its spawn.
    EXPECT_EQ(runtime.findEntity("player_start"), 0u);
    EXPECT_EQ(runtime.entity(runtime.findEntity("hunter01"))->kind, Game::LevelRuntime::EntityKind::Hunter);

    // Node light from the floor 0.5 m above each node: the dark half's 10/255, the lit half's white.
    ASSERT_EQ(runtime.nodeLight.size(), 4u);
    // Nodes 0 and 1 lie over the dark half and node 2 over the lit half; node 3 is checked only
    // for its area name.
    EXPECT_NEAR(runtime.nodeLight[0], 10.0f / 255, 1e-5f);
    EXPECT_NEAR(runtime.nodeLight[1], 10.0f / 255, 1e-5f);
    EXPECT_FLOAT_EQ(runtime.nodeLight[2], 1.0f);
    EXPECT_EQ(runtime.graph.areaName(runtime.graph.nodes[3].area), "area_lit");
}

TEST(LevelLoad, MissingPackOrGraph) {
    {
        TestLevel level;
        level.files.extraPackFiles.reset();
        const std::string log = level.load();
        EXPECT_NE(
            log.find("runtime: no tuning pak (cannot open " + level.packPath() + "), shipped AI defaults\n"),
            std::string::npos)
            << log;
        // The built-in thresholds: the two dark nodes are darker than 0.08 too.
        EXPECT_EQ(summaryOf(log), "runtime: entities 7, triggers 2, hunters 1, graph nodes 4 (2 dark) "
                                  "(<t> ms: hunters <t>, scripts <t>)");
        // Without the pack, safeZone falls from the pack's 0.2 to 0.06.
        EXPECT_FLOAT_EQ(level.runtime->typeData.safeZone, 0.06f);
    }
    {
        TestLevel level;
        // Without the graph there are no nodes and no node light, while entities, triggers and
        // hunters load as before.
        level.files.levelFiles.erase("mapAI.grf");
        const std::string log = level.load();
        EXPECT_NE(log.find("runtime: no AI graph (cannot open " + level.levelFolder() + "mapAI.grf)\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(summaryOf(log), "runtime: entities 7, triggers 2, hunters 1, graph nodes 0 (0 dark) "
                                  "(<t> ms: hunters <t>, scripts <t>)");
        EXPECT_TRUE(level.runtime->nodeLight.empty());
    }
}

TEST(LevelLoad, PlacedInstanceRules) {
    TestLevel level;
    // Builds a Trigger_Inst record at file position (1, 2, 0) with the given parameter words.
    const auto trigger = [](const std::string& type, const std::string& name, std::vector<int32_t> params) {
        return TestSupport::InstRecordDesc{type,         name,           {1, 2, 0},
                                           {0, 0, 0, 1}, "Trigger_Inst", std::move(params)};
    };
    auto& instances = level.files.instances;
    instances.push_back(trigger("Gen_Trigger", "no_params", {}));
    instances.push_back(trigger("Gen_Trigger", "one_param", {7}));
    instances.push_back(trigger("Gen_Trigger", "tiny", {0, word(0.1f)}));
    instances.push_back(trigger("Gen_Trigger", "huge", {0, word(80.0f)}));
    instances.push_back(trigger("Gen_Trigger", "not_a_number", {0, word(std::nanf(""))}));
    instances.push_back(trigger("gen_save_point", "save02", {0, word(2.0f)}));
    instances.push_back({"crate", "Twin", {1, 0, 0}, {0, 0, 0, 1}, "Base_Inst", {}});
    instances.push_back({"crate", "twin", {2, 0, 0}, {0, 0, 0, 1}, "Base_Inst", {}});
    instances.push_back({"cart_(m)b", "cart01", {4, -2, 0}, {0, 0, 0, 1}, "Base_Inst", {}});
    const std::string log = level.load();
    Game::LevelRuntime& runtime = *level.runtime;

    // Returns −1 for a missing entity or for one that is not a trigger.
    const auto radiusOf = [&](const char* name) {
        const Game::LevelRuntime::EntityRecord* record = runtime.entity(runtime.findEntity(name));
        return record && record->triggerIndex >= 0 ? runtime.triggers[size_t(record->triggerIndex)].radius
                                                   : -1.0f;
    };
    // With fewer than two parameters the radius is 1. Otherwise the second word is read as a
    // float: 0.1 comes out as 0.5, 80 as 50 and NaN as 0.5.
    const struct {
        const char* name;
        float radius;
    } radii[] = {{"no_params", 1.0f}, {"one_param", 1.0f},    {"tiny", 0.5f},
                 {"huge", 50.0f},     {"not_a_number", 0.5f}, {"save02", 2.0f}};
    for (const auto& row : radii)
        EXPECT_FLOAT_EQ(radiusOf(row.name), row.radius) << row.name;

    // A save point's type in any letter case.
    EXPECT_NE(log.find("runtime: save point save02 at (1, 0, -2)\n"), std::string::npos) << log;
    EXPECT_TRUE(
        runtime.triggers[size_t(runtime.entity(runtime.findEntity("save02"))->triggerIndex)].isSavePoint);

    // Two records with one name: the index and the script engine's binding give the later one.
    const uint32_t twin = runtime.findEntity("TWIN");
    ASSERT_NE(twin, 0u);
    EXPECT_FLOAT_EQ(runtime.entity(twin)->position.x, 2.0f);
    EXPECT_EQ(runtime.entity(twin - 1)->name, "twin");
    EXPECT_EQ(runtime.scripts.entityHandles.at("twin"), twin);

    // The mover tag anywhere in the type name, any case; its place by the placement rule.
    ASSERT_EQ(runtime.movers.size(), 1u);
    EXPECT_EQ(runtime.movers[0].name, "cart01");
    EXPECT_EQ(runtime.movers[0].basePosition, (Vector3{4, 0, 2}));
    EXPECT_FLOAT_EQ(runtime.movers[0].speed, 1.0f);
    // taggedInstanceName gives the mover record for a tagged entity and null for an untagged one.
    EXPECT_EQ(runtime.taggedInstanceName(runtime.findEntity("cart01")), &runtime.movers[0]);
    EXPECT_EQ(runtime.taggedInstanceName(runtime.findEntity("crate01")), nullptr);
}

TEST(LevelLoad, GraphNodeWithoutFloorIsLit) {
    TestLevel level;
    // No world file: no node finds a floor below it.
    level.files.levelFiles.erase("scene1.bsp");
    const std::string log = level.load();
    // With no floor found, every node counts as lit at 1 and none as dark.
    ASSERT_EQ(level.runtime->nodeLight.size(), 4u);
    for (float light : level.runtime->nodeLight)
        EXPECT_EQ(light, 1.0f);
    EXPECT_NE(summaryOf(log).find("graph nodes 4 (0 dark)"), std::string::npos) << log;
}

} // namespace
