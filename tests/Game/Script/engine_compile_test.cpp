/*
 * Tests Engine::compileAll on lists of script records: which entity name each compiled program
 * gets, and how programs attach to bound entities. It also checks how level variables declared by
 * different programs share engine-wide slots, and that sources which fail are logged and add
 * nothing. program builds a minimal source around extra declarations, and compileRecords runs
 * compileAll and returns everything it printed to standard error.
 */
#include "tests/Game/Script/compiler_harness.h"

#include <gtest/gtest.h>

using namespace Game::Script;
using ScriptTest::sameValue;
using ScriptTest::testConstants;

namespace {

std::string program(const std::string& entity, const std::string& type, const std::string& items) {
    return "scriptmain p;\nentity\n  " + entity + " : " + type + ";\n" + items + "\nend\n";
}

// Compiles (entity, source) pairs with compileAll and returns the standard error text.
std::string compileRecords(Engine& engine, const std::vector<std::pair<std::string, std::string>>& records) {
    std::vector<Assets::QlsFile::Script> scripts;
    for (const auto& [entity, source] : records) {
        scripts.emplace_back();
        scripts.back().entityName = entity;
        scripts.back().source = source;
    }
    testing::internal::CaptureStderr();
    // compileAll writes its per-record errors and a summary line to stderr, which is why the
    // output is captured around the call.
    engine.compileAll(scripts, testConstants());
    return testing::internal::GetCapturedStderr();
}

TEST(ScriptProgramCompilation, EntityNamesAndLevelVariables) {
    Engine engine;
    engine.bindEntity("door01", 6);
    // The record's name wins over the source's entity name and is lowercased ("Door01" becomes
    // "door01"). An empty record name falls back to the source's name. door01 was bound before
    // compiling, so both of its programs pick up entity 6. The three level variables are alarm
    // (slot 0), counter (slot 1, declared again by Door01 as real) and own (slot 2).
    std::string log = compileRecords(
        engine, {{"Hunter", program("gate", "et_hunter", "var alarm, counter : level_var integer;")},
                 {"Door01", program("gate", "et_door", "var counter : level_var real;")},
                 {"", program("fromsource", "et_object", "")},
                 {"Door01", program("x", "et_door", "")},
                 {"Level", program("lvl", "et_level", "var alarm : boolean; own : real;")}});
    EXPECT_EQ(log, "[script] compiled 5 programs (0 failed), 3 level variables\n");
    EXPECT_EQ(engine.programs[1].entityName, "door01");
    EXPECT_EQ(engine.programs[1].entity, 6u);
    EXPECT_EQ(engine.programs[2].entityName, "fromsource");
    EXPECT_EQ(engine.entityPrograms["door01"], (std::vector<uint32_t>{1, 3}));
    // The level program's alarm was first declared as an integer level variable and keeps that value.
    EXPECT_TRUE(sameValue(engine.getLevelVar("alarm"), Value::fromInteger(0)));
    EXPECT_TRUE(sameValue(engine.getLevelVar("own"), Value::fromReal(0.0)));
    // Plain globals of the et_level program map onto level slots in declaration order: alarm
    // reuses slot 0 and own creates slot 2.
    EXPECT_EQ(engine.programs[4].globalLevelVars, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(engine.programs[1].levelVarSlots, std::vector<uint32_t>{1});
    EXPECT_TRUE(engine.programs[0].globalLevelVars.empty());
}

TEST(ScriptProgramCompilation, FailuresLeaveTheEngineUnchanged) {
    Engine engine;
    compileRecords(engine, {{"a", program("a", "et_object", "var v : level_var integer;")}});
    std::string log = compileRecords(
        engine, {{"Bad", program("b", "et_level", "var w : integer; script s; begin w := ( end;")},
                 {"", "scriptmain t"},
                 {"Lex", "scriptmain t; x := 'open"}});
    // The summary reports the engine's totals, not this call's: 1 program and 1 level variable
    // remain from the first call.
    EXPECT_EQ(log, "[script] Bad: line 4: unexpected 'end' in an expression\n"
                   "[script] : line 1: expected ';', found ''\n"
                   "[script] Lex: line 1: unterminated string\n"
                   "[script] compiled 1 programs (3 failed), 1 level variables\n");
    EXPECT_EQ(engine.programs.size(), 1u);
    // Bad is an et_level program with a global w, yet its failure adds no level variable.
    EXPECT_EQ(engine.levelVarIndex.size(), 1u);
    EXPECT_EQ(engine.failedPrograms.size(), 3u);
    EXPECT_EQ(engine.failedPrograms[1], ": line 1: expected ';', found ''");
}

} // namespace
