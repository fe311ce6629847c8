// Level scripts run end to end: a written container is loaded, compiled, bound, started and
// updated at 0.125 s per frame, with a native "out" that records what the scripts write.

#include "Game/Script/engine.h"
#include "Game/Script/qls_file.h"
#include "tests/Game/Script/vm_harness.h"
#include "tests/support/qls_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace Game::Script;
using ScriptTest::sameValue;
using TestSupport::QlsScriptChunk;
using TestSupport::valueText;

namespace {

// Holds everything one scripted level needs: a temp directory, the written container, constants,
// the engine and the "out" log. The engine's "out" native calls back into this object through
// this, so a LevelRun must stay where it was built.
class LevelRun {
public:
    // Writes the records as a container, loads and compiles it and binds the entities in order
    // (handles 1, 2, ...). The log of loading and compiling is kept.
    LevelRun(const std::vector<QlsScriptChunk>& records, const std::vector<std::string>& entities) {
        // The container is written at a path inside the temp directory. The load message is
        // compared against this exact path.
        path = dir.write("levels/test/scripts/test.qls", TestSupport::qlsFile(records));
        // Both streams are captured before loading. The tests show the loader reporting on stdout
        // and the compiler on stderr.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Compiling runs only after a successful load, so a failed load leaves no compile summary
        // in loadErr.
        loaded = container.load(path);
        if (loaded)
            engine.compileAll(container.scripts, constants);
        loadOut = testing::internal::GetCapturedStdout();
        loadErr = testing::internal::GetCapturedStderr();
        // Handles start at 1, so the first bound entity prints as "entity 1". Handle 0 is what a
        // destroyed entity is rebound to further down.
        for (size_t i = 0; i < entities.size(); ++i)
            engine.bindEntity(entities[i], uint32_t(i + 1));
        // "out" is registered after compiling, and the scripts' calls still reach it. Each call
        // appends the text of argument 0 and returns nil.
        engine.registerNative("out", [this](NativeCall& call) {
            outputs.push_back(valueText(call.arg(0)));
            return Value::nil();
        });
    }
    // Runs updates; returns the outputs written during them and keeps the error log.
    std::string update(int count = 1) {
        // Clearing outputs makes the result cover only these updates. log is replaced on every
        // call.
        outputs.clear();
        testing::internal::CaptureStderr();
        // Each update advances 0.125 s, so a 250 ms sleep ends on the second update after the one
        // that started it.
        for (int i = 0; i < count; ++i)
            engine.update(0.125);
        log = testing::internal::GetCapturedStderr();
        std::string text;
        for (const auto& o : outputs)
            text += (text.empty() ? "" : ", ") + o;
        return text;
    }

    TestSupport::TempDir dir;
    std::string path;
    // Scripts see maxguards as a constant; maxguards * 2 prints 8.
    ConstantTable constants{{"maxguards", 4}};
    Assets::QlsFile container;
    Engine engine;
    bool loaded = false;
    std::string loadOut, loadErr, log;
    std::vector<std::string> outputs;
};

using TestSupport::entityScript;

TEST(ScriptAcceptance, ValuesAndOperators) {
    const char* source = "scriptmain values;\n"                                           // 1
                         "entity\n"                                                       // 2
                         "  calc : et_object;\n"                                          // 3
                         "const\n"                                                        // 4
                         "  big = 9223372036854775807; half = 0.5; greeting = 'Hello';\n" // 5
                         "type\n"                                                         // 6
                         "  mode = (idle, alert, hunting);\n"                             // 7
                         "var\n"                                                          // 8
                         "  i : integer; r : real; b : boolean; s : string;\n"            // 9
                         "  v, w : vec3d; e : entityptr; m : mode;\n"                     // 10
                         "script OnCreate;\n"                                             // 11
                         "begin\n"                                                        // 12
                         "  out(i); out(r); out(b); out(s); out(v); out(e); out(m);\n"    // 13
                         "  i := 7.9; out(i); r := 2; out(r);\n"                          // 14
                         "  out(7 div 2); out(-7 mod 2); out(7 / 2); out(7 div 0); out(7 / 0);\n"
                         "  out(big + 1); out(1 + 2 * 3 - 4); out(maxguards * 2);\n" // 16
                         "  out(6 and 3); out(6 or 3); out(true and false); out(not 5);\n"
                         "  out(greeting + ', ' + 'World');\n"                                      // 18
                         "  out('ABC' = 'abc'); out('ab' < 'abc'); out('' = nil);\n"                // 19
                         "  out(1 = 1.0); out(true = 1); out(2 < 2.5);\n"                           // 20
                         "  v.x := 1; v.y := 2; v.z := 3; v.alpha := 255; setvector(w, 1, 1, 1);\n" // 21
                         "  out(v + w); out(v - w); out(-v); out(v.alpha); out(v = w);\n"           // 22
                         "  out(this); out(e = nil); m := hunting; out(m); out(half * 4);\n"        // 23
                         "  s := 'x'; s := s + 5; out(s); i := 'now a string'; out(i);\n"           // 24
                         "  out(v * 2);\n"                                                          // 25
                         "  out('unreached');\n"                                                    // 26
                         "end;\n"
                         "end\n";
    LevelRun run({entityScript("calc", source)}, {"calc"});
    EXPECT_EQ(run.loadOut, "[qls] loaded 1 scripts from " + run.path + "\n");
    EXPECT_EQ(run.loadErr, "[script] compiled 1 programs (0 failed), 0 level variables\n");
    ASSERT_TRUE(run.engine.startScript("calc", "OnCreate"));
    // i := 7.9 stores 7 and -7 mod 2 gives -1. Division by zero gives 0 or 0.0 without an error,
    // and big + 1 wraps to the minimum. "not 5" is bitwise (-6), string equality ignores case, and
    // the enum value hunting prints as 2. Assigning a string to an integer variable replaces the
    // value.
    EXPECT_EQ(run.update(), "0, 0.0, false, '', (0, 0, 0 | 0), nil, 0, 7, 2.0, 3, -1, 3.5, 0, 0.0, "
                            "-9223372036854775808, 3, 8, 2, 7, false, -6, 'Hello, World', true, true, true, "
                            "true, true, true, (2, 3, 4 | 0), (0, 1, 2 | 0), (-1, -2, -3 | 0), 255, true, "
                            "entity 1, true, 2, 2.0, 'x', 'now a string'");
    // The vector product stops the task, so 'unreached' never prints and only this line is logged.
    EXPECT_EQ(run.log, "[script] calc:oncreate line 25: bad operands (task stopped)\n");
}

TEST(ScriptAcceptance, RoutinesAndControlStatements) {
    const char* source = "scriptmain control;\n"
                         "entity\n"
                         "  router : et_object;\n"
                         "var\n"
                         "  total : integer; names : string;\n"
                         "procedure addto(var target : integer; amount : integer); forward;\n"
                         "function square(n : integer) : integer;\n"
                         "begin square := n * n end;\n"
                         "function fact(n : integer) : integer;\n"
                         "begin\n"
                         "  if n <= 1 then fact := 1 else fact := n * fact(n - 1)\n"
                         "end;\n"
                         "procedure swap(var a, b : integer);\n"
                         "var t : integer;\n"
                         "begin t := a; a := b; b := t end;\n"
                         "procedure noargs;\n"
                         "begin out('noargs') end;\n"
                         "script OnCreate;\n"
                         "var x, y, k : integer;\n"
                         "begin\n"
                         "  out(square(5)); out(fact(10));\n"
                         "  x := 1; y := 2; swap(x, y); out(x); out(y);\n"
                         "  addto(total, 5); addto(total, 2.9); out(total); addto(total); out(total);\n"
                         "  noargs; noargs();\n"
                         "  k := 0; while k < 3 do k := k + 1; out(k);\n"
                         "  repeat k := k - 1 until k = 0; out(k);\n"
                         "  for k := 1 to 3 do names := names + 'a'; out(names); out(k);\n"
                         "  for k := 3 downto 1 do out(k); out(k);\n"
                         "  for k := 1 to 4 do\n"
                         "    case k of\n"
                         "      1: out('one');\n"
                         "      2, 3: out('two or three')\n"
                         "    else\n"
                         "      out('other')\n"
                         "    end;\n"
                         "  if x = 2 then begin out('then') end else out('else');\n"
                         "  if x = 3 then out('then') else if x = 2 then out('else if') else out('else');\n"
                         "  begin ; ; end\n"
                         "end;\n"
                         "procedure addto;\n"
                         "begin target := target + amount end;\n"
                         "end\n";
    LevelRun run({entityScript("router", source)}, {"router"});
    EXPECT_EQ(run.loadErr, "[script] compiled 1 programs (0 failed), 0 level variables\n");
    // Handler names match regardless of case: OnCreate is started as "oncreate".
    ASSERT_TRUE(run.engine.startScript("router", "oncreate"));
    // Passing 2.9 as amount adds 2, giving total 7, and addto(total) with no amount leaves it 7.
    // After "to" the loop variable is one past the bound (4), and after "downto" one below it (0).
    // The label list "2, 3" matches both values.
    EXPECT_EQ(run.update(), "25, 3628800, 2, 1, 7, 7, 'noargs', 'noargs', 3, 0, 'aaa', 4, 3, 2, 1, 0, 'one', "
                            "'two or three', 'two or three', 'other', 'then', 'else if'");
    EXPECT_EQ(run.log, "");
    EXPECT_TRUE(sameValue(run.engine.getGlobal("router", "total"), Value::fromInteger(7)));
}

TEST(ScriptAcceptance, TasksSleepsSlicesAndErrors) {
    const char* source = "scriptmain tasks;\n"                                                   // 1
                         "entity\n"                                                              // 2
                         "  worker : et_object;\n"                                               // 3
                         "var ticks : integer;\n"                                                // 4
                         "procedure recurse(depth : integer);\n"                                 // 5
                         "begin recurse(depth + 1); end;\n"                                      // 6
                         "script OnCreate;\n"                                                    // 7
                         "begin\n"                                                               // 8
                         "  out('start'); runscript('Worker', 'Second'); sleep(250);\n"          // 9
                         "  out('woke'); sleep(0); sleep(-5); out('same slice');\n"              // 10
                         "end;\n"                                                                // 11
                         "script Second;\n"                                                      // 12
                         "begin out('second'); end;\n"                                           // 13
                         "script Busy;\n"                                                        // 14
                         "var k : integer;\n"                                                    // 15
                         "begin k := 0; while k < 20000 do k := k + 1; out('busy done'); end;\n" // 16
                         "script Broken;\n"                                                      // 17
                         "begin out('broken'); ticks := 'text' - 1; out('never'); end;\n"        // 18
                         "script Deep;\n"                                                        // 19
                         "begin recurse(0); end;\n"                                              // 20
                         "script Missing;\n"                                                     // 21
                         "begin out(unknownnative(1)); out(unknownnative(2)); end;\n"            // 22
                         "end\n";
    // The record is named Worker and the entity worker; the names match regardless of case.
    LevelRun run({entityScript("Worker", source)}, {"worker"});
    // Tasks are started in this order, and the first update's outputs and errors follow it.
    for (const char* handler : {"OnCreate", "Busy", "Broken", "Deep", "Missing"})
        ASSERT_TRUE(run.engine.startScript("worker", handler)) << handler;
    // OnCreate prints and sleeps, and Busy uses up its slice. Broken, Deep and Missing fail, and
    // each unknown native call returns 0. The Second task that runscript created runs later in the
    // same update.
    EXPECT_EQ(run.update(), "'start', 'broken', 0, 0, 'second'");
    // The unknown native is logged once, even though Missing calls it twice.
    EXPECT_EQ(run.log, "[script] worker:broken line 18: bad string operation (task stopped)\n"
                       "[script] worker:deep line 6: call depth exceeded in recurse (task stopped)\n"
                       "[script] unimplemented native 'unknownnative' (worker:missing)\n");
    // After the second update only 125 of the 250 ms have passed.
    EXPECT_EQ(run.update(), "");
    // 250 ms is reached on the third update. sleep(0) and sleep(-5) do not yield, so 'same slice'
    // follows in the same update.
    EXPECT_EQ(run.update(), "'woke', 'same slice'");
    EXPECT_EQ(run.engine.tasks.size(), 1u); // the busy loop needs a fourth slice
    EXPECT_EQ(run.update(), "'busy done'");
    EXPECT_TRUE(run.engine.tasks.empty());
    EXPECT_EQ(run.log, "");
    // Each unbound name is listed once.
    EXPECT_EQ(run.engine.unboundNatives(), std::vector<std::string>{"unknownnative"});
}

TEST(ScriptAcceptance, LevelVariablesAndTheEngineInterface) {
    const char* level = "scriptmain level01;\n"
                        "entity\n"
                        "  level01 : et_level;\n"
                        "var alarm : boolean; count : integer; spot : vec3d;\n"
                        "script OnCreate;\n"
                        "begin count := 1; out('level up'); end;\n"
                        "script Report;\n"
                        "begin out(alarm); out(count); end;\n"
                        "end\n";
    // The guard's entity section names someoneelse, yet out(this) prints entity 2. Binding follows
    // the record name Hunter1.
    const char* guard = "scriptmain guard;\n"
                        "entity\n"
                        "  someoneelse : et_hunter;\n"
                        "var alarm : level_var integer; count : game_var real; mine : integer;\n"
                        "script OnCreate;\n"
                        "begin alarm := 3; count := count + 1; mine := 5; out(this); end;\n"
                        "script OnDeath;\n"
                        "begin out('died'); alertsquad; sleep(1000); out('after'); end;\n"
                        "end\n";
    QlsScriptChunk levelRecord = entityScript("Level01", level);
    // The level record carries two symbols and eight zero bytes of data. The container keeps both
    // symbols.
    levelRecord.symbols = {{"alarm", 0, 0, 0, {}}, {"count", 4, 0, 0, {}}};
    levelRecord.data = std::vector<uint8_t>(8, 0);
    QlsScriptChunk empty = entityScript("Prop", "");
    // Broken has no entity section and fails to compile. Prop's empty source is loaded but not
    // compiled: 4 records load and 2 programs compile.
    LevelRun run({levelRecord, entityScript("Hunter1", guard),
                  entityScript("Broken", "scriptmain x;\nbegin end"), empty},
                 {"level01", "hunter1"});
    EXPECT_EQ(run.loadOut, "[qls] loaded 4 scripts from " + run.path + "\n");
    EXPECT_EQ(run.loadErr, "[script] Broken: line 2: unexpected 'begin' at the top level\n"
                           "[script] compiled 2 programs (1 failed), 3 level variables\n");
    EXPECT_EQ(run.engine.failedPrograms,
              std::vector<std::string>{"Broken: line 2: unexpected 'begin' at the top level"});
    // findScript returns the record's index in the container.
    EXPECT_EQ(run.container.findScript("Level01"), 0);
    EXPECT_EQ(run.container.scripts[0].symbols.size(), 2u);

    run.engine.startScript("level01", "OnCreate");
    run.engine.startScript("HUNTER1", "OnCreate");
    // The level sets count to 1 and the guard adds 1. The level's Report then prints 3, 2, so
    // alarm and count share storage between the two programs.
    EXPECT_EQ(run.update(), "'level up', entity 2");
    run.engine.startScript("level01", "report");
    EXPECT_EQ(run.update(), "3, 2");
    EXPECT_TRUE(sameValue(run.engine.getGlobal("Level01", "ALARM"), Value::fromInteger(3)));
    EXPECT_TRUE(sameValue(run.engine.getLevelVar("count"), Value::fromInteger(2)));
    EXPECT_TRUE(sameValue(run.engine.getGlobal("hunter1", "mine"), Value::fromInteger(5)));
    // hunter1's alarm lives in a level slot, so asking for it as a program global gives nil.
    EXPECT_TRUE(sameValue(run.engine.getGlobal("hunter1", "alarm"), Value())); // a level slot, no global

    // Checkpoint restore writes without conversion.
    EXPECT_TRUE(run.engine.setGlobal("level01", "count", Value::fromReal(1.5)));
    run.engine.startScript("level01", "report");
    EXPECT_EQ(run.update(), "3, 1.5");

    // Stopping a handler keeps it from starting until the entity is revived; removing only stops it.
    EXPECT_TRUE(run.engine.startScript("hunter1", "OnDeath"));
    EXPECT_EQ(run.update(), "'died'");
    // stopScript ends the sleeping task and also disables the handler, so startScript fails until
    // reviveEntityScripts.
    run.engine.stopScript("hunter1", "ondeath");
    EXPECT_FALSE(run.engine.hasHandler("hunter1", "OnDeath"));
    EXPECT_FALSE(run.engine.startScript("hunter1", "OnDeath"));
    EXPECT_EQ(run.update(10), "");
    run.engine.reviveEntityScripts("hunter1");
    EXPECT_TRUE(run.engine.startScript("hunter1", "OnDeath"));
    EXPECT_EQ(run.update(), "'died'");
    // removeScript ends the running task but leaves the handler in place.
    run.engine.removeScript("hunter1", "OnDeath");
    EXPECT_TRUE(run.engine.hasHandler("hunter1", "OnDeath"));
    EXPECT_EQ(run.update(10), "");

    // A copy of the hunter's scripts for a new entity shares the level variables.
    EXPECT_TRUE(run.engine.cloneProgram("hunter1", "hunter2"));
    run.engine.bindEntity("hunter2", 3);
    run.engine.startScript("hunter2", "OnCreate");
    EXPECT_EQ(run.update(), "entity 3");
    EXPECT_TRUE(sameValue(run.engine.getLevelVar("count"), Value::fromReal(2.5)));

    // Destroying an entity: bound to 0 and killed.
    run.engine.startScript("hunter2", "OnDeath");
    EXPECT_EQ(run.update(), "'died'");
    // Destroying an entity means rebinding it to handle 0 and killing its scripts. After that its
    // handlers can no longer start.
    run.engine.bindEntity("hunter2", 0);
    run.engine.killEntityScripts("hunter2");
    EXPECT_FALSE(run.engine.startScript("hunter2", "OnCreate"));
    EXPECT_EQ(run.update(10), "");
    EXPECT_TRUE(run.engine.startScript("hunter1", "OnCreate")); // the original is untouched

    EXPECT_EQ(run.engine.unboundNatives(), std::vector<std::string>{"alertsquad"});
    // The clone gets program index 2, after the two compiled programs; the failed Broken took
    // none.
    EXPECT_EQ(run.engine.findProgram("hunter2"), 2);
}

TEST(ScriptAcceptance, ContainerWithoutScriptsCompilesNothing) {
    // Empty sources still load but compile to zero programs.
    LevelRun run({entityScript("a", ""), entityScript("b", "")}, {});
    EXPECT_TRUE(run.loaded);
    EXPECT_EQ(run.loadErr, "[script] compiled 0 programs (0 failed), 0 level variables\n");
    // "sleep" is present among the natives without this test registering it.
    EXPECT_EQ(run.engine.natives.count("sleep"), 1u);
}

} // namespace
