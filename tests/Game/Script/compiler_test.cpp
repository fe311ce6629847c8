#include "tests/Game/Script/compiler_harness.h"

#include <gtest/gtest.h>

using namespace Game::Script;
using ScriptTest::compactCode;
using ScriptTest::CompiledRun;
using ScriptTest::handlerSource;
using ScriptTest::testConstants;
using ScriptTest::withHeader;

namespace {

// Uses a non-fatal EXPECT, so a failed compile is reported with its error and source, and the test
// still goes on with whatever program the result holds. The later code comparisons then fail as
// well.
Program compileOk(const std::string& source) {
    CompileResult r = compileSource(source, testConstants());
    EXPECT_TRUE(r.ok) << r.error << "\n" << source;
    return r.program;
}

// Each expression is compiled as "x := expression". Jump-free code shows precedence directly: "a <
// b and c" loads b and c before And, so and binds tighter than <. "$10" pushes 16 and "1e2" a real
// 100.0. Field names ignore case, so p.Green is field 1. A bare variable argument is passed with
// PushRef, while an expression or a parenthesised name is passed with Load. An unknown name
// becomes a zero-argument CallNative.
TEST(ScriptCompiler, ExpressionCode) {
    struct Case {
        const char* expression;
        const char* code; // before the Store into x
    } cases[] = {
        {"-a * b", "Load global 0; Neg; Load global 1; Mul"},
        {"a + b * c", "Load global 0; Load global 1; Load global 2; Mul; Add"},
        {"a - b - c", "Load global 0; Load global 1; Sub; Load global 2; Sub"},
        {"not a = b", "Load global 0; Not; Load global 1; Eq"},
        {"a and b or c", "Load global 0; Load global 1; And; Load global 2; Or"},
        {"a < b and c", "Load global 0; Load global 1; Load global 2; And; Lt"},
        {"(a < b) and (c < d)", "Load global 0; Load global 1; Lt; Load global 2; Load global 3; Lt; And"},
        {"a / b div c mod d", "Load global 0; Load global 1; Div; Load global 2; IntDiv; Load global 3; Mod"},
        {"a <> b", "Load global 0; Load global 1; Ne"},
        {"a >= -b", "Load global 0; Load global 1; Neg; Ge"},
        {"-5", "PushConst 5; Neg"},
        {"+ + 5", "PushConst 5"},
        {"1 + 1", "PushConst 1; PushConst 1; Add"},
        {"2.5 + 'Hi'", "PushConst 2.5; PushConst 'Hi'; Add"},
        {"$10 + 1e2", "PushConst 16; PushConst 100.0; Add"},
        {"p.x + p.alpha + p.Green",
         "Load global 7; GetField 0; Load global 7; GetField 3; Add; Load global 7; GetField 1; Add"},
        {"getpos().z", "CallNative getpos 0; GetField 2"},
        {"f(a, b)", "PushRef global 0; PushRef global 1; CallNative f 2"},
        {"f(a + 0, (b))", "Load global 0; PushConst 0; Add; Load global 1; CallNative f 2"},
        {"f(p.x, 3)", "Load global 7; GetField 0; PushConst 3; CallNative f 2"},
        {"f() + f", "CallNative f 0; CallNative f 0; Add"},
        {"f(a,)", "PushRef global 0; CallNative f 1"},
        {"getplayer + getplayer", "CallNative getplayer 0; CallNative getplayer 0; Add"},
        {"true", "PushConst true"},
        {"false = nil", "PushConst false; PushConst nil; Eq"},
        {"maxhealth", "PushConst 100"},
        {"upper", "CallNative upper 0"}, // only lower-case file names can match
        {"maxhealth(1)", "PushConst 1; CallNative maxhealth 1"},
        {"a(1)", "PushConst 1; CallNative a 1"},
        {"div + mod", "CallNative div 0; CallNative mod 0; Add"},
        {"((((a))))", "Load global 0"},
    };
    for (const auto& c : cases) {
        Program p = compileOk(handlerSource(std::string("x := ") + c.expression));
        // Every case ends by storing into global 4, which is x in the header's globals, followed
        // by the handler's closing Return.
        EXPECT_EQ(compactCode(p, "t"), std::string(c.code) + "; Store global 4; Return") << c.expression;
    }
}

// Jump targets are instruction indices in the routine, counted from 0. For "if a then x := 1", the
// instructions are Load at 0, JumpIfFalse at 1, PushConst at 2, Store at 3 and Return at 4, so the
// jump goes to 4. For a for loop the limit is evaluated once and stored in a local slot. The
// nested case shows that local 1, then local 2, then local 3 are taken in turn, and none is reused
// once its construct ends. A case stores its selector in a local. Each label is then compared with
// Eq, several labels in one arm are joined with Or, and each arm ends with a Jump past the rest.
TEST(ScriptCompiler, StatementCode) {
    struct Case {
        const char* body;
        const char* code;
    } cases[] = {
        {"begin end; begin ; ; end", "Return"},
        {"if a then x := 1", "Load global 0; JumpIfFalse 4; PushConst 1; Store global 4; Return"},
        {"if a then x := 1 else x := 2", "Load global 0; JumpIfFalse 5; PushConst 1; Store global 4; Jump 7; "
                                         "PushConst 2; Store global 4; Return"},
        {"if a then else x := 1",
         "Load global 0; JumpIfFalse 3; Jump 5; PushConst 1; Store global 4; Return"},
        {"while a do x := 1", "Load global 0; JumpIfFalse 5; PushConst 1; Store global 4; Jump 0; Return"},
        {"repeat x := 1 until a", "PushConst 1; Store global 4; Load global 0; JumpIfFalse 0; Return"},
        {"p.y := 2", "PushConst 2; SetField global 7 1; Return"},
        {"f(a)", "PushRef global 0; CallNative f 1; Pop; Return"},
        {"f", "CallNative f 0; Pop; Return"},
        {"a", "CallNative a 0; Pop; Return"}, // a variable alone is a call of its name
        {"for i := 1 to n do x := i",
         "PushConst 1; Store global 5; Load global 6; Store local 1; Load global 5; Load local 1; Le; "
         "JumpIfFalse 15; Load global 5; Store global 4; Load global 5; PushConst 1; Add; Store global 5; "
         "Jump 4; "
         "Return"},
        {"for i := 3 downto 1 do ;",
         "PushConst 3; Store global 5; PushConst 1; Store local 1; Load global 5; Load local 1; Ge; "
         "JumpIfFalse 13; Load global 5; PushConst 1; Sub; Store global 5; Jump 4; Return"},
        {"case a of 1, 2: x := 1; 3: x := 2 else x := 3 end",
         "Load global 0; Store local 1; Load local 1; PushConst 1; Eq; Load local 1; PushConst 2; Eq; Or; "
         "JumpIfFalse 13; PushConst 1; Store global 4; Jump 22; Load local 1; PushConst 3; Eq; JumpIfFalse "
         "20; "
         "PushConst 2; Store global 4; Jump 22; PushConst 3; Store global 4; Return"},
        {"case a of end", "Load global 0; Store local 1; Return"},
        {"case a of -1: ; 'x': ; maxhealth: ; end", "Load global 0; Store local 1; Load local 1; PushConst "
                                                    "-1; Eq; JumpIfFalse 7; Jump 17; Load local 1; "
                                                    "PushConst 'x'; Eq; JumpIfFalse 12; Jump 17; Load local "
                                                    "1; PushConst 100; Eq; JumpIfFalse 17; Jump 17; "
                                                    "Return"},
        {"for i := 1 to 2 do for i := 1 to 2 do ; case 1 of end",
         "PushConst 1; Store global 5; PushConst 2; Store local 1; Load global 5; Load local 1; Le; "
         "JumpIfFalse 26; PushConst 1; Store global 5; PushConst 2; Store local 2; Load global 5; Load local "
         "2; "
         "Le; JumpIfFalse 21; Load global 5; PushConst 1; Add; Store global 5; Jump 12; Load global 5; "
         "PushConst 1; Add; Store global 5; Jump 4; PushConst 1; Store local 3; Return"},
    };
    for (const auto& c : cases) {
        // The body is the whole handler, so each expected string includes the final Return. A call
        // used as a statement is followed by Pop, which discards its result.
        Program p = compileOk(handlerSource(c.body));
        EXPECT_EQ(compactCode(p, "t"), c.code) << c.body;
    }
}

// The outputs show the runtime rules. '/' gives a real (3.5), while div and mod truncate, so -7
// mod 2 is -1. and and or act bitwise at the level of * and +, so 6 or 3 + 1 is (6 or 3) + 1 = 8,
// and not 0 is -1. String comparison ignores case. case 2.7 matches label 2. A for loop leaves its
// variable one past the limit: downto from 3 leaves 0, and 1 to 0 leaves 1. Changing n in the body
// does not extend the loop, but changing i does change the count.
TEST(ScriptCompiler, CompiledCodeRunsWithTheLanguageRules) {
    struct Case {
        const char* body;
        const char* outputs;
    } cases[] = {
        {"out(1 + 2 * 3); out(7 / 2); out(7 div 2); out(-7 mod 2); out(2 + 0.5)", "7, 3.5, 3, -1, 2.5"},
        {"out(2 + 3 and 1); out(6 or 3 + 1); out((1 < 2) and (3 < 4)); out(true and 3)", "3, 8, true, 1"},
        {"out(not 0); out(not false); out(not 0.0); out(not nil)", "-1, true, true, true"},
        {"out('ab' + 5); out('ABC' = 'abc'); out('abc' < 'ABD'); out(5 + 'x')", "'ab', true, true, 'x'"},
        {"if 'yes' then out(1) else out(2)", "2"},
        {"if 0.5 then out(1) else out(2)", "1"},
        {"case 2.7 of 2: out('two') else out('other') end", "'two'"},
        {"case 'B' of 'a': out(1); 'b': out(2) end", "2"},
        {"for i := 3 downto 1 do out(i); out(i)", "3, 2, 1, 0"},
        {"for i := 1 to 3 do ; out(i)", "4"},
        {"for i := 1 to 2.5 do out(i)", "1, 2"},
        {"for i := 1 to 0 do out(i); out(i)", "1"},
        {"n := 2; for i := 1 to n do begin out(i); n := 5 end", "1, 2"},
        {"for i := 1 to 5 do begin out(i); i := i + 1 end", "1, 3, 5"},
        {"x := 0; repeat x := x + 1 until x > 3; out(x)", "4"},
        {"x := 5; repeat x := x + 1 until true; out(x)", "6"},
        {"x := 0; while x < 3 do x := x + 1; out(x)", "3"},
        {"for x := 1 to 4 do case x of 1, 2: out('a'); 3: out('b') else out('c') end", "'a', 'a', 'b', 'c'"},
        {"p.x := 1; p.y := 2.5; p.alpha := 255; out(p); out(p.y); out(p.alpha)",
         "(1, 2.5, 3 | 255), 2.5, 255"},
        {"setvector(p, 1, 2, 3); out(p.z); out(-p)", "3.0, (-1, -2, -3 | 0)"},
        {"x := 2.9; out(x); r := 3; out(r); s := 4; out(s)", "2, 3.0, 4"},
        {"out(this); out(maxhealth)", "entity 1, 100"},
    };
    for (const auto& c : cases) {
        std::string body = c.body;
        // Prepending p.z := 3 gives the vector a known z, so the printed vector reads (1, 2.5, 3 |
        // 255).
        if (std::string(c.body).find("p.alpha") != std::string::npos)
            body = "p.z := 3; " + body;
        CompiledRun run(handlerSource(body));
        // An empty log means nothing was written to stderr during the compile or the updates, so
        // no runtime error was reported.
        EXPECT_EQ(run.log, "") << c.body;
        EXPECT_EQ(run.vm.outputText(), c.outputs) << c.body;
    }
}

// f1 returns 0, so (f1 = 1) is already false, yet 'f2' is still printed before 'no'. This shows
// that and evaluates its right operand even when the left one decides the result. Both functions
// are called without parentheses.
TEST(ScriptCompiler, AndOrEvaluateBothOperands) {
    CompiledRun run(handlerSource("if (f1 = 1) and (f2 = 0) then out('both') else out('no')",
                                  "function f1: integer; begin out('f1'); f1 := 0 end;\n"
                                  "function f2: integer; begin out('f2'); f2 := 0 end;\n"));
    EXPECT_EQ(run.vm.outputText(), "'f1', 'f2', 'no'");
}

// Calls bind arguments by the store rule, hand variables on by reference, give every call fresh
// locals and return their result, however often the routine is called.
TEST(ScriptCompiler, RoutineCallsBindArgumentsAndReturnResults) {
    // Worked results: fib(15) is 610 and fib(10) is 55. twice(2.9) binds k as the integer 2 and
    // returns 4, and passing r = 2.5 does the same. counter and spot give the same value on every
    // call because their locals start fresh. addup(1, 2, 3) ignores the extra argument, and
    // addup(7) yields 7. The running total is printed as 10.0 because r is a real. A procedure's
    // result reads as nil.
    struct Case {
        const char* routines;
        const char* body;
        const char* outputs;
    } cases[] = {
        {"function fib(k : integer) : integer;\n"
         "begin if k < 2 then fib := k else fib := fib(k - 1) + fib(k - 2) end;\n",
         "out(fib(15)); i := 10; out(fib(i))", "610, 55"},
        {"function half(v : real) : real; begin half := v / 2 end;\n"
         "function twice(k : integer) : integer; begin twice := k * 2 end;\n",
         "out(half(3)); out(twice(2.9)); x := 3; out(half(x)); r := 2.5; out(twice(r))", "1.5, 4, 1.5, 4"},
        {"procedure bump(var k : integer); begin k := k + 1 end;\n"
         "procedure outer(var k : integer); begin bump(k); k := k * 10 end;\n",
         "x := 1; bump(x); bump(x); out(x); outer(x); out(x); bump(5)", "3, 40"},
        // A caller's local, passed by reference, written after 200 deeper calls have come and gone.
        {"procedure deep(k : integer); var e, f, g : string; begin e := 'e'; if k > 0 then deep(k - 1) end;\n"
         "procedure bumpafter(var v : integer); begin deep(200); v := v + 1 end;\n"
         "function outer : integer; var q : integer; begin q := 5; bumpafter(q); outer := q end;\n",
         "out(outer); out(outer)", "6, 6"},
        {"function greet(t : string) : string; begin greet := t + '!' end;\n",
         "out(greet('hi')); s := 'yo'; out(greet(s)); out(greet(greet(s)))", "'hi!', 'yo!', 'yo!!'"},
        {"function counter : integer; var c : integer; begin c := c + 1; counter := c end;\n"
         "function tag : string; var t : string; begin t := t + 'x'; tag := t end;\n"
         "function spot : integer; var q : vec3d; begin spot := q.alpha; q.alpha := 9 end;\n",
         "out(counter); out(counter); out(tag); out(tag); out(spot); out(spot)", "1, 1, 'x', 'x', 0, 0"},
        {"function addup(a, b : integer) : integer; var c, d, e : integer;\n"
         "begin c := a + b; addup := c end;\n",
         "r := 0; for i := 1 to 4 do r := addup(r, i); out(r); out(addup(1, 2, 3)); out(addup(7))",
         "10.0, 3, 7"},
        {"procedure nothing; begin end;\n", "x := nothing; out(x); out(nothing = nil)", "nil, true"},
    };
    for (const auto& c : cases) {
        CompiledRun run(handlerSource(c.body, c.routines));
        EXPECT_EQ(run.log, "") << c.body;
        EXPECT_EQ(run.vm.outputText(), c.outputs) << c.body;
    }
}

// Copies of a string share its text: adding to one copy leaves the others, the literal it came from
// and the caller's variables as they were.
TEST(ScriptCompiler, AddingToACopiedStringLeavesTheOtherCopies) {
    struct Case {
        const char* routines;
        const char* body;
        const char* outputs;
    } cases[] = {
        {"", "u := 'ab'; s := u; s := s + 'c'; out(u); out(s)", "'ab', 'abc'"},
        {"", "for i := 1 to 2 do begin s := 'a'; s := s + 'b'; out(s) end", "'ab', 'ab'"},
        {"", "u := 'ab'; s := u + u; out(s); s := s + s; out(s); out(u)", "'abab', 'abababab', 'ab'"},
        {"procedure addx(var v : string); begin v := v + 'x' end;\n",
         "s := 'q'; u := s; addx(s); addx(s); out(s); out(u)", "'qxx', 'q'"},
        {"function keep(t : string) : string; begin keep := t; t := t + '!' end;\n",
         "s := 'w'; out(keep(s)); out(keep(s) + keep(s)); out(s)", "'w', 'ww', 'w'"},
    };
    for (const auto& c : cases) {
        // Prepending a top-level var declaration gives every case a second string global, u, next
        // to the header's s. This lets each case check that a copy keeps its old text after the
        // other copy changes.
        CompiledRun run(handlerSource(c.body, std::string("var u : string;\n") + c.routines));
        EXPECT_EQ(run.log, "") << c.body;
        EXPECT_EQ(run.vm.outputText(), c.outputs) << c.body;
    }
}

// A program that writes the same literal many times keeps it once; literals that differ in kind,
// letter case or sign stay apart.
TEST(ScriptCompiler, EqualConstantsShareOneEntry) {
    // Integer 1 and real 1.0 stay separate entries, as do 'a' and 'A'. The repeated 1, 'a' and 0.5
    // each appear once. -1 is compiled as PushConst 1 followed by Neg, so it adds no negative
    // entry.
    const Program p = compileOk(handlerSource("x := 1 + 1 + 1.0 + 1; s := 'a' + 'A' + 'a'; r := 0.5 - 0.5; "
                                              "x := -1 + 1"));
    std::vector<std::string> texts;
    // Each constant is flattened to "kind:integer:real:text", so one vector comparison checks
    // every field. In the expected list, kind 1 is used for the integer, 2 for the reals and 4 for
    // the strings.
    for (const Value& v : p.constants)
        texts.push_back(std::to_string(static_cast<int>(v.kind)) + ":" + std::to_string(v.integer) + ":" +
                        std::to_string(v.real) + ":" + v.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"1:1:0.000000:", "2:0:1.000000:", "4:0:0.000000:a",
                                               "4:0:0.000000:A", "2:0:0.500000:"}));
    EXPECT_EQ(compactCode(p, "t"), "PushConst 1; PushConst 1; Add; PushConst 1.0; Add; PushConst 1; Add; "
                                   "Store global 4; PushConst 'a'; PushConst 'A'; Add; PushConst 'a'; Add; "
                                   "Store global 8; PushConst 0.5; PushConst 0.5; Sub; Store global 9; "
                                   "PushConst 1; Neg; PushConst 1; Add; Store global 4; Return");
}

// Hundreds of distinct literals and native names, each used twice: every one is kept once, in the
// order first met, and every use refers to its own entry.
TEST(ScriptCompiler, ManyConstantsAndNativesKeepOneEntryEach) {
    // Each of the two passes emits the same 300 statements, so the second pass must add no
    // entries. Each statement meets its number before its string, which puts number i at entry 2i
    // and 'Ti' at entry 2i + 1, for 600 entries in all. The native names cycle through f0 to f89
    // (i % 90), so only 90 names are kept.
    std::string body;
    std::string code;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 300; ++i) {
            const std::string number = std::to_string(i);
            const std::string native = "f" + std::to_string(i % 90);
            body += native + "(" + number + ", 'T" + number + "');\n";
            code +=
                "PushConst " + number + "; PushConst 'T" + number + "'; CallNative " + native + " 2; Pop; ";
        }
    }
    const Program p = compileOk(handlerSource(body));
    ASSERT_EQ(p.constants.size(), 600u);
    for (size_t i = 0; i < 300; ++i) {
        EXPECT_EQ(p.constants[2 * i].integer, static_cast<int64_t>(i));
        EXPECT_EQ(p.constants[2 * i + 1].text, "T" + std::to_string(i));
    }
    ASSERT_EQ(p.nativeNames.size(), 90u);
    for (size_t i = 0; i < 90; ++i)
        EXPECT_EQ(p.nativeNames[i], "f" + std::to_string(i));
    EXPECT_EQ(compactCode(p, "t"), code + "Return");
}

// The enumeration gives red, green and blue the values 0, 1 and 2, and green resolves to 1 even
// though the constant table has red. k is declared twice and negk comes out as -2, so the second
// value is the one used. Variables marked level_var or game_var, including loc declared inside
// procedure q, go into the level-variable lists rather than the globals. loc is level slot 3 and t
// can still reach it. Type aliases resolve to integer or string, and an unknown type name such as
// whatever is kept as written.
TEST(ScriptCompiler, Declarations) {
    Program p =
        compileOk("scriptmain decl;\n"
                  "type colour = (red, green, blue); name = string[32]; alias2 = name; later = future;\n"
                  "const k = 1; k = 2; negk = - k; neg = -2.5; str = 'S'; fromfile = maxhealth;\n"
                  "var ;; c1 : colour; n1 : name; a1 : alias2; w1 : whatever; l1, l2 : level_var integer;\n"
                  "  l3 : game_var real;\n"
                  "procedure q; var loc : level_var boolean; begin end;\n"
                  "script t; var t1, t1 : integer; begin t1 := green + negk; out(t1); out(loc) end;\n"
                  "end");
    EXPECT_EQ(p.globalNames, (std::vector<std::string>{"c1", "n1", "a1", "w1"}));
    EXPECT_EQ(p.globalTypes, (std::vector<std::string>{"integer", "string", "string", "whatever"}));
    EXPECT_EQ(p.levelVarNames, (std::vector<std::string>{"l1", "l2", "l3", "loc"}));
    EXPECT_EQ(p.levelVarTypes, (std::vector<std::string>{"integer", "integer", "real", "boolean"}));
    const Routine& t = p.routines[p.routineIndex.at("t")];
    // The three entries are t's two t1 declarations plus one more slot. The code below stores into
    // local 2, which is the second t1.
    EXPECT_EQ(t.localTypes, (std::vector<std::string>{"integer", "integer", "integer"}));
    // green is 1 (the enumeration beats the file's "red"), negk is -2; the second t1 is slot 2.
    EXPECT_EQ(compactCode(p, "t"),
              "PushConst 1; PushConst -2; Add; Store local 2; PushRef local 2; CallNative out 1; "
              "Pop; PushRef level 3; CallNative out 1; Pop; Return");
}

// Several rules are checked together. A forward declaration supplies later's parameters, so its
// body reads w from slot 1 and writes v in slot 0. The entity name "gate 01" is joined to gate01.
// A function with no result type still has a result with an integer slot, and a procedure given ":
// real" gets a real slot. The script's name is lowered to oncreate, and naming oncreate inside it
// compiles to a CallNative, not a Call. Calls to routines defined further down compile to Call.
// Text after "end." is not parsed.
TEST(ScriptCompiler, RoutinesAndProgramStructure) {
    Program p = compileOk("scriptmain shapes;\n"
                          "entity\n gate 01 : et_door; other : et_object;\n"
                          "procedure later(var v : integer; w : real); forward;\n"
                          "function noresult; begin end;\n"
                          "procedure realproc : real; begin end;\n"
                          "script OnCreate; var first : integer; begin later(first, 2); noresult; sleep(5); "
                          "oncreate end;\n"
                          "procedure later; begin v := w end;\n"
                          "procedure sleep(ms : integer); begin end;\n"
                          "function twice(n : integer) : integer; begin twice := n * 2 end;\n"
                          "end. anything after the end; 'is ignored'");
    EXPECT_EQ(p.name, "shapes");
    EXPECT_EQ(p.entityName, "gate01");
    EXPECT_EQ(p.entityType, "et_door");
    const Routine& later = p.routines[p.routineIndex.at("later")];
    EXPECT_EQ(later.paramCount, 2);
    EXPECT_EQ(later.byRef, (std::vector<bool>{true, false}));
    EXPECT_EQ(later.localTypes, (std::vector<std::string>{"integer", "real", "integer"}));
    // v is local 0 and w is local 1, which matches byRef {true, false} above.
    EXPECT_EQ(compactCode(p, "later"), "Load local 1; Store local 0; Return");
    const Routine& noresult = p.routines[p.routineIndex.at("noresult")];
    EXPECT_TRUE(noresult.hasResult);
    EXPECT_EQ(noresult.localTypes, std::vector<std::string>{"integer"});
    EXPECT_EQ(p.routines[p.routineIndex.at("realproc")].localTypes, std::vector<std::string>{"real"});
    EXPECT_EQ(compactCode(p, "oncreate"),
              "PushRef local 1; PushConst 2; Call later 2; Pop; Call noresult 0; Pop; "
              "PushConst 5; Call sleep 1; Pop; "
              "CallNative oncreate 0; Pop; Return");
    // n is local 0, and the result twice is stored in local 1, right after the parameter.
    EXPECT_EQ(compactCode(p, "twice"), "Load local 0; PushConst 2; Mul; Store local 1; Return");
    const Routine& handler = p.routines[p.routineIndex.at("oncreate")];
    EXPECT_TRUE(handler.isScript);
    // The first local of the handler is slot 1, the slot its PushRef uses above, so slot 0 is
    // taken before it.
    EXPECT_EQ(handler.localTypes, (std::vector<std::string>{"integer", "integer"}));
    EXPECT_EQ(p.routines[0].name, "later"); // routines in the order first declared
}

TEST(ScriptCompiler, MinimalProgram) {
    // Mixed-case keywords are accepted, and the program name comes back lowered as "empty".
    Program p = compileOk("ScriptMain Empty; END");
    EXPECT_EQ(p.name, "empty");
    EXPECT_TRUE(p.routines.empty());
    EXPECT_EQ(p.entityName, "");
    EXPECT_EQ(p.entityType, "");
}

// An error has the form "line N: message", except for the check that a declared routine has a body
// and the unknown-field check, which carry no line. A quote left open is reported wherever it
// sits, even after the program's end. "a < b and c < d" fails at the second < because the
// condition parses as a < (b and c). "y := 1" fails at := because the unknown y is taken as a call
// statement. The semicolon before else ends the if statement, so else is unexpected.
TEST(ScriptCompiler, CompileErrors) {
    struct Case {
        std::string source;
        std::string error;
    } cases[] = {
        {"scriptmain t; procedure foo; end", "routine 'foo' is declared but never defined"},
        {"scriptmain t; procedure foo; forward; end", "routine 'foo' is declared but never defined"},
        {handlerSource("p.q := 1"), "unknown field .q"},
        {handlerSource("x := p.q"), "unknown field .q"},
        {"scriptmain t;\n\nx := 'abc\n", "line 3: unterminated string"},
        // A string left open anywhere is the error, wherever compiling stopped before it.
        {"scriptmain t;\nbegin end\n\n\nx := 'abc", "line 5: unterminated string"},
        {"scriptmain t;\nend\n'late", "line 3: unterminated string"},
        {"program t;", "line 1: expected 'scriptmain', found 'program'"},
        {"scriptmain t entity", "line 1: expected ';', found 'entity'"},
        {"scriptmain t;\nbegin end", "line 2: unexpected 'begin' at the top level"},
        {"scriptmain t;\nvar a : integer;", "line 2: unexpected '' at the top level"},
        {"scriptmain t; var v : level_var ;", "line 1: expected a name, found ';'"},
        {"scriptmain t; type s = string[4", "line 1: expected ']', found ''"},
        {"scriptmain t;\nconst c = zork;", "line 2: 'zork' is not a constant"},
        {"scriptmain t;\nconst c = - - 5;", "line 2: expected a constant"},
        {handlerSource("if a < b and c < d then x := 1"), "line 10: expected 'then', found '<'"},
        {handlerSource("for k := 1 to 2 do ;"), "line 10: for loop variable 'k' is not declared"},
        {handlerSource("case a of 1..3: x := 1 end"), "line 10: expected ':', found '..'"},
        {handlerSource("x := begin"), "line 10: unexpected 'begin' in an expression"},
        {handlerSource("y := 1"), "line 10: expected 'end', found ':='"},
        {handlerSource("if a then x := 1; else x := 2"), "line 10: expected 'end', found 'else'"},
        {handlerSource("x := (a"), "line 11: expected ')', found 'end'"},
        {withHeader("script t; procedure inner; begin end; begin end;"),
         "line 8: expected 'begin', found 'procedure'"},
        {"scriptmain t; entity gate", "line 1: expected ':', found ''"},
        {"scriptmain t;\nprocedure p(a, : integer); begin end; end", "line 2: expected a name, found ':'"},
    };
    for (const auto& c : cases) {
        // Each case must fail, and the error text must match in full, including the line prefix.
        CompileResult r = compileSource(c.source, testConstants());
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_EQ(r.error, c.error) << c.source;
    }
}

TEST(ScriptCompiler, DeepNestingIsACompileError) {
    struct Case {
        const char* prefix;
        const char* open;
        const char* inner;
        const char* close;
    } cases[] = {
        {"x := ", "(", "1", ")"},
        {"x := ", "not ", "1", ""},
        {"x := ", "-", "1", ""},
        {"x := ", "f(", "1", ")"},
        {"", "begin ", "", " end"},
        {"", "if a then ", "", ""},
        {"", "while a do ", "", ""},
        {"", "for i := 1 to 2 do ", "", ""},
        {"", "repeat ", "", " until a"},
        {"", "case a of 1: ", "", " end"},
        {"", "if a then x := 1 else ", "", ""},
    };
    for (const auto& c : cases) {
        // Builds the prefix, then depth copies of open, then inner, then depth copies of close. At
        // depth 2 the "(" case gives "x := ((1))", and the if case gives "if a then if a then ".
        auto nested = [&](int depth) {
            std::string body = c.prefix;
            for (int k = 0; k < depth; ++k)
                body += c.open;
            body += c.inner;
            for (int k = 0; k < depth; ++k)
                body += c.close;
            return body;
        };
        CompileResult deep = compileSource(handlerSource(nested(5000)), testConstants());
        EXPECT_EQ(deep.error, "line 10: nesting too deep") << c.open;
        CompileResult fine = compileSource(handlerSource(nested(400)), testConstants());
        EXPECT_TRUE(fine.ok) << c.open << ": " << fine.error;
    }
}

// An instruction takes the line of the token after the construct that produced it, so an
// operation that ends a line is reported at the line of what follows it.
TEST(ScriptCompiler, InstructionLineIsTheLineOfTheNextToken) {
    struct Case {
        const char* body; // the handler's body starts at line 10
        int line;
    } cases[] = {
        {"s := 'a' - 1;", 10},
        {"s := 'a' -\n  1\n  ;", 12},
        {"s := 'a'\n  - 1; x := 2", 11},
        {"x := 1;\n\n\ns := 'a' - 1\n\nend; script u; begin", 15},
    };
    for (const auto& c : cases) {
        CompiledRun run(handlerSource(c.body));
        EXPECT_EQ(run.log,
                  "[script] obj:t line " + std::to_string(c.line) + ": bad string operation (task stopped)\n")
            << c.body;
    }
}

} // namespace
