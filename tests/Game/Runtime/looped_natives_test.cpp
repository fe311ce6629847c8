// Level scripts that call a native in an endless loop, with a new name at every call: what the
// native keeps stays within its cap, and the refusal is logged once.
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

namespace {

using Game::AiDirector;
using Game::LevelRuntime;
using TestSupport::TestLevel;

// The test level whose level script runs `statement` for ever from OnCreate, `name` being "n" followed
// by the number of calls so far, counted in the level variable `calls`; `setup` runs once before.
struct LoopLevel {
    TestLevel level;
    LevelRuntime& runtime = *level.runtime;
    std::string log;

    explicit LoopLevel(const std::string& statement, const std::string& setup = "") {
        level.files.scripts[0].source = "scriptmain testlvl;\nentity testlvl : et_level;\n"
                                        "var calls : level_var integer;\n"
                                        "script OnCreate;\nvar name : string; centre : vec3d;\nbegin\n"
                                        "  setvector(centre, 1, 0, 1);\n  " +
                                        setup +
                                        "\n  while true do begin\n"
                                        "    stringcat(name, 'n', calls);\n    " +
                                        statement + "\n    calls := calls + 1;\n  end;\nend;\nend\n";
        level.load();
        level.start();
    }
    int64_t calls() const { return level.levelInteger("calls"); }
    // Updates until the loop has called the native more than `count` times (at most 400 updates);
    // `log` gathers what they write to std::cerr and to the C stream (the script engine's lines).
    void runPast(size_t count) {
        testing::internal::CaptureStderr();
        for (int update = 0; update < 400 && calls() <= int64_t(count); ++update)
            log += level.update(0.05f);
        log += testing::internal::GetCapturedStderr();
        ASSERT_GT(calls(), int64_t(count)) << log.substr(0, 2000);
    }
    // The log lines that hold `text`.
    std::vector<std::string> linesWith(const std::string& text) const {
        std::vector<std::string> lines;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos)
                lines.push_back(line);
        return lines;
    }
};

// Copies onto names that no entity holds count against the engine's program list.
TEST(LoopedNatives, ProgramCopiesOntoNewNamesStopAtTheProgramCap) {
    using Game::Script::Engine;
    LoopLevel s("setentityscriptsfromentity('testlvl', name);");
    const size_t before = s.runtime.scripts.programs.size();
    s.runPast(Engine::kMaxPrograms + 100);
    EXPECT_EQ(s.runtime.scripts.programs.size(), Engine::kMaxPrograms);
    EXPECT_LE(s.runtime.scripts.entityPrograms.size(), Engine::kMaxPrograms);
    const auto refusals = s.linesWith("further copies beyond the cap are refused");
    ASSERT_EQ(refusals.size(), 1u) << s.log.substr(0, 2000);
    EXPECT_EQ(refusals[0], "[script] " + std::to_string(Engine::kMaxPrograms) +
                               " programs are loaded; copying testlvl's onto n" +
                               std::to_string(Engine::kMaxPrograms - before) +
                               " and further copies beyond the cap are refused");
}

// A trigger is added at every call, under a new name or an old one, until the table is full; a new
// name adds no entity after that.
TEST(LoopedNatives, TriggerTableStopsAtItsCap) {
    const struct Case {
        const char* statement;
        bool newNames;
    } cases[] = {
        {"createspheretrigger(centre, 1.0, name);", true},
        {"createboxtrigger(centre, centre, name);", true},
        {"createlinetrigger(centre, centre, name);", true},
        {"createspheretrigger(centre, 1.0, 'again');", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        LoopLevel s(c.statement);
        const size_t triggers = s.runtime.triggers.size();
        const size_t entities = s.runtime.entities.size();
        s.runPast(LevelRuntime::kMaxTriggers + 100);
        EXPECT_EQ(s.runtime.triggers.size(), LevelRuntime::kMaxTriggers);
        const size_t added = LevelRuntime::kMaxTriggers - triggers;
        EXPECT_EQ(s.runtime.entities.size(), entities + (c.newNames ? added : 1));
        const auto refusals = s.linesWith("triggers exist");
        EXPECT_EQ(refusals.size(), 1u);
        if (refusals.size() == 1) {
            EXPECT_EQ(refusals[0], "runtime: " + std::to_string(LevelRuntime::kMaxTriggers) +
                                       " triggers exist; " +
                                       (c.newNames ? "n" + std::to_string(added) : std::string("again")) +
                                       " and further triggers are refused");
        }
        // The last trigger made under a reused name is the one its entity points at.
        if (!c.newNames) {
            EXPECT_EQ(s.runtime.entity(s.runtime.findEntity("again"))->triggerIndex,
                      int32_t(LevelRuntime::kMaxTriggers) - 1);
        }
    }
}

// Each AI record, and each list a record keeps, stops at its cap with one line; the level goals too.
TEST(LoopedNatives, DirectorRecordsAndLevelGoalsStopAtTheirCaps) {
    using Count = std::function<size_t(const LevelRuntime&)>;
    const auto entities = [](const LevelRuntime& r) { return r.director.entities.size(); };
    const auto pack = [](const LevelRuntime& r) { return r.director.findSubpack("pack"); };
    const auto hunter = [](const LevelRuntime& r) { return r.director.findEntity("h"); };
    const struct Case {
        const char* statement;
        const char* setup;
        Count count;
        size_t cap;
        const char* logged; // the start of the refusal line
    } cases[] = {
        {"aiaddentity(name);", "", entities, AiDirector::kMaxEntities, "[ai] 2048 entities are recorded; "},
        {"aimakeentityblind(name, 1);", "", entities, AiDirector::kMaxEntities,
         "[ai] 2048 entities are recorded; "},
        {"aisethunterashostage(name, 1);", "", entities, AiDirector::kMaxEntities,
         "[ai] 2048 entities are recorded; "},
        {"aiaddhuntertoleadersubpack('boss', 'pack', name);", "", entities, AiDirector::kMaxEntities,
         "[ai] 2048 entities are recorded; "},
        {"aiaddsubpackforleader('boss', name);", "",
         [](const LevelRuntime& r) { return r.director.subpacks.size(); }, AiDirector::kMaxSubpacks,
         "[ai] 256 subpacks are recorded; "},
        {"aidefinegoalguard(name, 1, 'node', 1.0, 2.0, 0);", "",
         [](const LevelRuntime& r) { return r.director.goalDefinitions.size(); },
         AiDirector::kMaxGoalDefinitions, "[ai] 1024 goals are defined; "},
        {"aidefinegoalgotovector(name, 1, 'x', centre, 1, 0);", "",
         [](const LevelRuntime& r) { return r.director.goalDefinitions.size(); },
         AiDirector::kMaxGoalDefinitions, "[ai] 1024 goals are defined; "},
        {"aiaddleaderenemy(name, 'player');", "",
         [](const LevelRuntime& r) { return r.director.leaderEnemies.size(); }, AiDirector::kMaxLeaders,
         "[ai] 512 leaders have enemies recorded; "},
        {"aiassociateoneactiveareawithplayerarea(name, 'there');", "",
         [](const LevelRuntime& r) { return r.director.areaAssociations.size(); },
         AiDirector::kMaxAreaAssociations, "[ai] 1024 area associations are recorded; "},
        {"aiaddgoalforsubpack('boss', 'pack', name);", "",
         [&](const LevelRuntime& r) { return pack(r)->goals.size(); }, AiDirector::kMaxListEntries,
         "[ai] pack lists 128 goals; "},
        {"aiaddareaforsubpack('pack', name);", "aiaddsubpackforleader('boss', 'pack');",
         [&](const LevelRuntime& r) { return pack(r)->areas.size(); }, AiDirector::kMaxListEntries,
         "[ai] pack lists 128 areas; "},
        {"aiaddleaderenemy('boss', name);", "",
         [](const LevelRuntime& r) {
             for (const Game::AiLeaderEnemies& entry : r.director.leaderEnemies)
                 if (entry.leader == "boss")
                     return entry.enemies.size();
             return size_t{0};
         },
         AiDirector::kMaxListEntries, "[ai] boss lists 128 enemies; "},
        {"aisetidlepatrolstop('h', name, 1.0, 0);", "",
         [&](const LevelRuntime& r) { return hunter(r)->patrolStops.size(); }, AiDirector::kMaxListEntries,
         "[ai] h lists 128 patrol stops; "},
        {"aisethunteridleaction('h', calls, 1);", "",
         [&](const LevelRuntime& r) { return hunter(r)->idleActions.size(); }, AiDirector::kMaxListEntries,
         "[ai] h lists 128 idle actions; "},
        {"setlevelgoal(name);", "", [](const LevelRuntime& r) { return r.screenMessages.goals.size(); },
         Game::ScreenMessages::kMaxGoals, "runtime: 64 level goals are set; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        LoopLevel s(c.statement, c.setup);
        s.runPast(c.cap + 100);
        EXPECT_EQ(c.count(s.runtime), c.cap);
        const auto refusals = s.linesWith("refused");
        EXPECT_EQ(refusals.size(), 1u) << s.log.substr(0, 2000);
        if (refusals.size() == 1) {
            EXPECT_EQ(refusals[0].rfind(c.logged, 0), 0u) << refusals[0];
        }
    }
}

// The tuning pack is read once, at the level's load: forcing a weather in a loop reads nothing, and
// still works once the pack has gone.
TEST(LoopedNatives, ForcedWeatherReadsThePackOnlyAtLoad) {
    LoopLevel s("forceweathertype(5);");
    ASSERT_EQ(s.runtime.weather.name, "RAINY");
    std::filesystem::remove(s.level.packPath());
    s.runPast(1000);
    EXPECT_EQ(s.runtime.weather.name, "CLEAR");
    EXPECT_GE(s.linesWith("[script] weather 5: weather CLEAR").size(), 1000u);
}

} // namespace
