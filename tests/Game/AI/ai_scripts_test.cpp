// Level scripts drive the AI director through the natives, loaded the way a level loads them:
// the graph, the script container, compilation, entity binding, the AI natives, OnCreate, one update.

#include "Assets/node_graph.h"
#include "Game/AI/ai_director.h"
#include "Game/AI/ai_natives.h"
#include "Game/AI/node_graph.h"
#include "Game/Script/engine.h"
#include "Game/Script/qls_file.h"
#include "tests/support/qls_writer.h"
#include "tests/support/sample_root.h"
#include "tests/support/script_assembler.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using Game::Script::NativeCall;
using Game::Script::Value;
using TestSupport::QlsScriptChunk;

namespace {

// Runs a level's script container the way a level loads it, keeping the director for inspection.
// Every call to the script's "out" is recorded as text in outputs.
struct LevelScripts {
    Game::Script::Engine engine;
    Game::AiDirector director;
    Assets::QlsFile container;
    std::vector<std::string> outputs;
    // Console text captured while loading and compiling, and the errors printed while OnCreate and
    // the update run.
    std::string loadOut, loadErr, runErr;

    // Loads and compiles the container, binds the entities (handles 1, 2, ...), the AI natives and a
    // recording "out", starts OnCreate of the first entity and runs one update of 0.125 s.
    void run(const std::string& path, const std::vector<std::string>& entities) {
        // Both streams are captured before loading, so the loader's and compiler's messages go
        // into loadOut and loadErr rather than the console.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Compiles only when the container loads; otherwise no programs exist and the start below
        // has nothing to run.
        if (container.load(path))
            engine.compileAll(container.scripts, {});
        for (size_t i = 0; i < entities.size(); ++i)
            engine.bindEntity(entities[i], uint32_t(i + 1));
        Game::bindAiNatives(engine, director, {});
        // Registered after the AI natives, so this "out" is the one the scripts reach.
        engine.registerNative("out", [this](NativeCall& call) {
            outputs.push_back(TestSupport::valueText(call.arg(0)));
            return Value::nil();
        });
        loadOut = testing::internal::GetCapturedStdout();
        loadErr = testing::internal::GetCapturedStderr();
        // The stderr capture is restarted so runErr holds only what the run prints.
        testing::internal::CaptureStderr();
        // at(0) throws on an empty list; only the first entity's OnCreate is started.
        engine.startScript(entities.at(0), "OnCreate");
        engine.update(0.125);
        runErr = testing::internal::GetCapturedStderr();
    }
};

using TestSupport::entityScript;

} // namespace

// The level script adds two hunters to a leader's subpack and defines three goals. It queries the
// subpack by index and sets a combat type of 7.5. Door01's script does not compile and Crate01's
// is empty, so only the level's program runs.
TEST(AiScripts, LevelScriptBuildsSubpacksAndGoals) {
    const char* level =
        "scriptmain level1; entity level1 : et_level; var name : string; found : boolean;\n"
        "script OnCreate; begin\n"
        "aiaddentity('Hunter01'); aiaddentity('hunter02'); aiaddsubpackforleader('Leader1', 'SP1');\n"
        "aiaddhuntertoleadersubpack('leader1', 'sp1', 'HUNTER01'); aiaddhuntertoleadersubpack('LEADER1', "
        "'Sp1', "
        "'hunter02');\n"
        "aidefinegoalguard('G1', 5, 'Gate', 1.5, 2.5, 3); aidefinegoalgotonode('G2', 0, 2, 'Yard', 0);\n"
        "aidefinegoalhuntenemy('H', 'Player', 7, 4); aiaddgoalforsubpack('leader1', 'sp1', 'G1');\n"
        "aiaddgoalforsubpack('leader1', 'sp1', 'g2'); aiaddgoalforsubpack('leader1', 'sp1', 'H');\n"
        "found := aireturnsubpackentityname('leader1', 'sp1', 2, name); out(found); out(name);\n"
        "found := aireturnsubpackentityname('leader1', 'sp1', 3, name); out(found); out(name);\n"
        "aisetsubpackcombattype('leader1', 'sp1', 7.5); out(aiisinsubpack('x', 'SP1', 'hunter01'));\n"
        "end; end\n";
    TestSupport::TempDir dir;
    // Entity names are given mixed-case here and bound lowered below.
    const std::string path =
        dir.write("levels/level1/scripts/level1.qls",
                  TestSupport::qlsFile({entityScript("level1", level),
                                        entityScript("Door01", "scriptmain door01\nentity\n"),
                                        entityScript("Crate01", "")}));
    LevelScripts s;
    s.run(path, {"level1", "door01", "crate01"});

    // All three scripts load, including the empty one.
    EXPECT_EQ(s.loadOut, "[qls] loaded 3 scripts from " + path + "\n");
    EXPECT_NE(s.loadErr.find("[script] Door01: line 2: expected ';', found 'entity'\n"), std::string::npos)
        << s.loadErr;
    // Only level1 compiles and Door01 fails, so the empty Crate01 script gives no program. Its two
    // level variables are name and found.
    EXPECT_NE(s.loadErr.find("[script] compiled 1 programs (1 failed), 2 level variables\n"),
              std::string::npos)
        << s.loadErr;
    // Index 2 returns true with 'hunter02' and index 3 returns false with an empty name. The last
    // true is the membership query made with leader 'x'.
    EXPECT_EQ(s.outputs, (std::vector<std::string>{"true", "'hunter02'", "false", "''", "true"})) << s.runErr;
    // Every native the level script calls is bound by the AI natives or "out".
    EXPECT_TRUE(s.engine.unboundNatives().empty());

    // Not alerted, the current goal is g2 rather than G1, although G1 has priority 5 and g2 has 2.
    const Game::AiGoalDefinition* calm = s.director.currentGoal("hunter01", false);
    ASSERT_NE(calm, nullptr);
    EXPECT_EQ(calm->name, "g2");
    EXPECT_EQ(calm->type, Game::AiGoalType::GoToNode);
    EXPECT_EQ(calm->priority, 2);
    EXPECT_EQ(calm->node, "yard");
    EXPECT_TRUE(calm->run);
    // The uppercase lookup finds the same hunter; alerted, the hunt goal is current.
    const Game::AiGoalDefinition* alerted = s.director.currentGoal("HUNTER01", true);
    ASSERT_NE(alerted, nullptr);
    EXPECT_EQ(alerted->name, "h");
    EXPECT_EQ(alerted->type, Game::AiGoalType::HuntEnemy);
    EXPECT_EQ(alerted->priority, 0);
    EXPECT_EQ(alerted->target, "player");
    EXPECT_EQ(alerted->param3, 4);
    std::vector<std::string> names;
    for (const Game::AiEntity& e : s.director.entities)
        names.push_back(e.name);
    // Entities are listed in creation order, so the leader added by aiaddsubpackforleader comes
    // after the two hunters added before it.
    EXPECT_EQ(names, (std::vector<std::string>{"hunter01", "hunter02", "leader1"}));
    // The 7.5 combat type set on the subpack reads back as -1 for its member.
    EXPECT_EQ(s.director.combatTypeOf("hunter02"), -1);
}

// Loads the sample root's level with its AI graph and scripts and binds only the level entity. It
// checks which runtime natives stay unbound and the errors they print, then resolves the guard's
// goal, patrol path and stop against graph node indices.
TEST(AiScripts, SampleRootLevelSetsUpItsGuard) {
    TestSupport::TempDir root;
    TestSupport::writeSampleRoot(root.path());
    const std::string level = TestSupport::sampleLevelName();
    const std::string levelDir = root.str() + "levels/" + level + "/";

    auto file = Assets::loadGrf(levelDir + "mapAI.grf");
    // Prints the loader's error message when the graph fails to load.
    ASSERT_TRUE(file.has_value()) << file.error().message;
    // Built with a zero origin and a scale of 1.0; its node indices are what the checks below
    // compare against.
    const Game::NodeGraph graph = Game::NodeGraph::build(file.value(), {0, 0, 0}, 1.0f);

    LevelScripts s;
    // Only the level entity is bound, under its lowered name.
    s.run(levelDir + "scripts/" + level + ".qls", {Game::Script::toLower(level)});
    EXPECT_TRUE(s.engine.failedPrograms.empty()) << s.loadErr;
    // The level's, the player's four (the second checks the value natives and tries the door and
    // inventory natives, the third the entity natives, the fourth plays the cut-scene and calls every
    // family), the trigger's, the switch's, the crate's, the radio's, hunter02's, lamp03's and the
    // cut-scene zone's programs; only the AI natives are bound here, so the programs report the
    // runtime's natives they call.
    EXPECT_EQ(s.engine.programs.size(), 12u);
    // The exact list of natives the programs call that nothing here binds, compared with
    // unboundNatives.
    const std::vector<std::string> runtimeNatives{"aiisidle",
                                                  "createandfireweapon",
                                                  "createqvfx",
                                                  "cutsceneend",
                                                  "cutscenestart",
                                                  "displaygametext",
                                                  "endscriptaudioslotlooped",
                                                  "entityignorecollisions",
                                                  "entityplayanim",
                                                  "forceweathertype",
                                                  "getcameraposition",
                                                  "getcurrentinventoryitemtype",
                                                  "getdoorstate",
                                                  "getentity",
                                                  "getentityposition",
                                                  "getentityview",
                                                  "getindexfrominventoryitemtype",
                                                  "getplayer",
                                                  "getplayerlevelrestarts",
                                                  "getplayerposition",
                                                  "graphmodifyconnections",
                                                  "hascutscenebeenplayed",
                                                  "hideentity",
                                                  "hunteruseswitch",
                                                  "insidetrigger",
                                                  "integertostring",
                                                  "iscutsceneinprogress",
                                                  "isdirectorspeechplaying",
                                                  "isentitylocked",
                                                  "isgametextdisplaying",
                                                  "isitemininventory",
                                                  "isplayerwalking",
                                                  "killeffect",
                                                  "killqvfx",
                                                  "loadfrontendaudiostream",
                                                  "loadscriptaudioslot",
                                                  "lockentity",
                                                  "lockped",
                                                  "markcutsceneasplayed",
                                                  "moveentity",
                                                  "movemovertoidleposition",
                                                  "mutilatehunter",
                                                  "newparticleeffect",
                                                  "playaudiooneshotfromentity",
                                                  "playdirectorspeech",
                                                  "playfrontendaudiostreamoneshot",
                                                  "playscriptaudioslotloopedfromentity",
                                                  "playscriptaudioslotoneshotfromentity",
                                                  "radarpositionsetentity",
                                                  "randnum",
                                                  "removecurrentinventoryitem",
                                                  "removeitemfrominventory",
                                                  "round",
                                                  "setcameraposition",
                                                  "setcameraview",
                                                  "setcurrentlod",
                                                  "setdoorstate",
                                                  "seteffectdirection",
                                                  "setgametextdisplaytime",
                                                  "setgametextteletype",
                                                  "setinventoryitemascurrent",
                                                  "setlevelcompleted",
                                                  "setlevelgoal",
                                                  "setlightflicker",
                                                  "setmoveridleposition",
                                                  "setpedorientation",
                                                  "setplayergotonode",
                                                  "setplayerheading",
                                                  "settimer",
                                                  "showentity",
                                                  "showtimer",
                                                  "spawnstaticentity",
                                                  "starttimer",
                                                  "stringcat",
                                                  "subtractvectors",
                                                  "thislevelbeencompletedalready",
                                                  "triggeraddentityclass",
                                                  "unlockentity"};
    EXPECT_EQ(s.engine.unboundNatives(), runtimeNatives);
    // Each unimplemented-native message names its program as "<level>:oncreate" in parentheses.
    const std::string program = Game::Script::toLower(level) + ":oncreate)\n";
    // The order in which the level's OnCreate reaches each unbound native during the one update.
    EXPECT_EQ(s.runErr, "[script] unimplemented native 'setplayerheading' (" + program +
                            "[script] unimplemented native 'randnum' (" + program +
                            "[script] unimplemented native 'setlightflicker' (" + program +
                            "[script] unimplemented native 'setmoveridleposition' (" + program +
                            "[script] unimplemented native 'movemovertoidleposition' (" + program +
                            "[script] unimplemented native 'setgametextteletype' (" + program +
                            "[script] unimplemented native 'setgametextdisplaytime' (" + program +
                            "[script] unimplemented native 'displaygametext' (" + program +
                            "[script] unimplemented native 'setlevelgoal' (" + program +
                            "[script] unimplemented native 'settimer' (" + program +
                            "[script] unimplemented native 'showtimer' (" + program +
                            "[script] unimplemented native 'starttimer' (" + program +
                            "[script] unimplemented native 'radarpositionsetentity' (" + program);

    const Game::AiGoalDefinition* goal = s.director.currentGoal("hunter01", false);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->name, "g_gate");
    EXPECT_FALSE(goal->run);
    // The goal node resolves to graph node 10, and the goal walks rather than runs.
    EXPECT_EQ(graph.nodeIndex(goal->node), 10);
    EXPECT_TRUE(s.director.isPlayerEnemy("hunter01"));
    const Game::AiEntity* hunter = s.director.findEntity("hunter01");
    ASSERT_NE(hunter, nullptr);
    ASSERT_EQ(hunter->idleActions.size(), 1u);
    EXPECT_EQ(hunter->idleActions[0].kind, 1);
    // The patrol's path resolves to nodes 0, 4, 24 and 20 in order.
    EXPECT_EQ(graph.pathNodes(hunter->idleActions[0].path), (std::vector<int32_t>{0, 4, 24, 20}));
    ASSERT_EQ(hunter->patrolStops.size(), 1u);
    EXPECT_EQ(hunter->patrolStops[0].waitTime, 5.0f);
    // The single patrol stop waits 5 seconds at node 24.
    EXPECT_EQ(graph.nodeIndex(hunter->patrolStops[0].node), 24);
}
