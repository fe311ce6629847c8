#include "tests/Game/Script/vm_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

using namespace Game::Script;
using ScriptTest::sameValue;
using ScriptTest::VmHarness;
using TestSupport::ProgramBuilder;
using TestSupport::valueText;

namespace {

using ScriptTest::B;
using ScriptTest::I;
using ScriptTest::kNil;
using ScriptTest::R;
using ScriptTest::S;
using ScriptTest::vec;
// The limits feed the wraparound cases. For example, Add kMax and 1 is expected to give kMin, and
// Sub kMin and 1 to give kMax.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Runs "push operands; op; out" as the handler t of entity obj, the op on line 7.
struct Outcome {
    std::optional<Value> result;
    // Holds what update returned: empty on a clean run, otherwise "[script] obj:t line N: <error>
    // (task stopped)" with a newline.
    std::string log;
};
// Adds the program, sets its globals, runs its handler t for one update and keeps the first output.
Outcome run(const ProgramBuilder& b, const std::vector<std::pair<const char*, Value>>& globals = {}) {
    VmHarness vm;
    vm.add(b);
    for (const auto& [name, value] : globals)
        vm.engine.setGlobal("obj", name, value);
    vm.engine.startScript("obj", "t");
    Outcome o;
    // A single update is enough because every program here runs straight through. vm.outputs
    // collects each argument given to out.
    o.log = vm.update();
    // Only the first output is kept, since each helper program calls out once.
    if (!vm.outputs.empty())
        o.result = vm.outputs[0];
    return o;
}

// Operands are pushed in order, so operands[0] is the left operand, under the right one. A single
// operand serves the unary tests.
Outcome runOp(Opcode op, const std::vector<Value>& operands) {
    ProgramBuilder b("obj");
    auto s = b.script("t");
    for (const auto& v : operands)
        s.push(v);
    s.line(7).op(op).line(8).callNative("out", 1).pop().ret();
    return run(b);
}

// The same operation in the shapes the machine runs without the stack: both operands loaded from
// globals and the result stored into a third (untyped) global, then written out.
Outcome runLoadedOp(Opcode op, const Value& l, const Value& r) {
    ProgramBuilder b("obj");
    // The three globals are addressed by their indices; the operand values reach "a" and "b" by
    // name through run's globals list.
    const uint32_t a = b.global("a", "entityptr"), c = b.global("b", "entityptr"),
                   d = b.global("c", "entityptr");
    auto s = b.script("t");
    s.load(Scope::Global, int32_t(a))
        .load(Scope::Global, int32_t(c))
        .line(7)
        .op(op)
        .store(Scope::Global, int32_t(d));
    s.line(8).load(Scope::Global, int32_t(d)).callNative("out", 1).pop().ret();
    // Global "c" is written only by the Store, so the value printed is the op's result.
    return run(b, {{"a", l}, {"b", r}});
}

// The operation on two untyped locals, stored into a third and then again (the second time into a
// variable that already holds the first result), the loop's closing Jump behind the second Store.
Outcome runLocalOp(Opcode op, const Value& l, const Value& r) {
    ProgramBuilder b("obj");
    auto s = b.script("t");
    // Locals a and c hold the left and right operands, and d receives the result.
    const uint32_t a = s.local("entityptr"), c = s.local("entityptr"), d = s.local("entityptr");
    s.push(l).store(Scope::Local, int32_t(a)).push(r).store(Scope::Local, int32_t(c));
    // Two rounds: the second Store writes into d while it already holds the first result, so any
    // dependence on d's earlier contents would make this shape differ from the stacked one.
    for (int round = 0; round < 2; ++round)
        s.load(Scope::Local, int32_t(a))
            .load(Scope::Local, int32_t(c))
            .line(7)
            .op(op)
            .store(Scope::Local, int32_t(d));
    // The target here()+1 is the instruction right after the jump, so control flow is unchanged.
    s.jump(s.here() + 1);
    s.line(8).load(Scope::Local, int32_t(d)).callNative("out", 1).pop().ret();
    return run(b);
}

// A loaded operand, a constant operand and the operation as a condition: writes 'then' or 'else'.
// With `locals`, both operands are untyped locals instead.
Outcome runConditionOp(Opcode op, const Value& l, const Value& r, bool locals) {
    ProgramBuilder b("obj");
    const uint32_t a = b.global("a", "entityptr");
    auto s = b.script("t");
    if (locals) {
        const uint32_t x = s.local("entityptr"), y = s.local("entityptr");
        s.push(l).store(Scope::Local, int32_t(x)).push(r).store(Scope::Local, int32_t(y));
        s.load(Scope::Local, int32_t(x)).load(Scope::Local, int32_t(y));
    } else {
        // Here the left operand comes from global "a" and the right is pushed as a constant.
        s.load(Scope::Global, int32_t(a)).push(r);
    }
    // The op and jumpIfFalse are the two instructions before the then-branch, and the then-branch
    // has four (pushString, callNative, pop, ret). So elseAt is the first instruction of the
    // else-branch.
    const int32_t elseAt = s.here() + 2 + 4;
    s.line(7).op(op).line(8).jumpIfFalse(elseAt);
    s.pushString("then").callNative("out", 1).pop().ret();
    s.pushString("else").callNative("out", 1).pop().ret();
    // Global "a" is set even when locals is true; in that shape it is simply not read.
    return run(b, {{"a", l}});
}

struct BinaryCase {
    Opcode op;
    Value l, r;
    std::optional<Value> expected; // none: the error below
    const char* error = "";
};

void check(const BinaryCase& c) {
    // Builds the label printed with every failure, such as the op name followed by both operand
    // texts.
    const std::string what = std::string(opcodeName(c.op)) + " " + valueText(c.l) + ", " + valueText(c.r);
    // All three shapes are run before any check, each in its own fresh harness.
    const std::pair<const char*, Outcome> shapes[] = {{"stacked", runOp(c.op, {c.l, c.r})},
                                                      {"loaded", runLoadedOp(c.op, c.l, c.r)},
                                                      {"locals", runLocalOp(c.op, c.l, c.r)}};
    for (const auto& [shape, o] : shapes) {
        if (c.expected) {
            // ASSERT leaves check at once, so a missing result skips the remaining shapes and the
            // condition runs for this case.
            ASSERT_TRUE(o.result.has_value()) << shape << " " << what << ": " << o.log;
            EXPECT_TRUE(sameValue(*o.result, *c.expected))
                << shape << " " << what << " gave " << valueText(*o.result);
            EXPECT_EQ(o.log, "") << shape << " " << what;
        } else {
            EXPECT_FALSE(o.result.has_value()) << shape << " " << what;
            EXPECT_EQ(o.log, std::string("[script] obj:t line 7: ") + c.error + " (task stopped)\n")
                << shape << " " << what;
        }
    }
    // The expected branch follows the truth of the expected value. For example, Eq 1 and 1.0 gives
    // true, so "then" is written.
    for (const bool locals : {false, true}) {
        Outcome condition = runConditionOp(c.op, c.l, c.r, locals);
        if (c.expected) {
            ASSERT_TRUE(condition.result.has_value()) << "condition " << what << ": " << condition.log;
            EXPECT_EQ(condition.result->text, c.expected->truth() ? "then" : "else") << "condition " << what;
        } else {
            // On error only the log is compared, since the task stops at the op before
            // jumpIfFalse.
            EXPECT_EQ(condition.log, std::string("[script] obj:t line 7: ") + c.error + " (task stopped)\n")
                << "condition " << what;
        }
    }
}

TEST(ScriptOpcodes, Arithmetic) {
    // Expected rules, traced: Mul kMax by 2 wraps to -2, and Div always gives a real (7/2 is 3.5,
    // division by 0 is 0.0). IntDiv truncates toward zero (-7/2 is -3) and gives 0 on a zero
    // divisor, kMin for kMin/-1, 0 for NaN and kMax for 1e300. Mod takes the sign of the left
    // operand. And/Or are bitwise on numbers, with true as 1 and reals truncated (7.9&6 is 6). Add
    // with one string operand keeps the string. Vectors add only three components.
    const BinaryCase cases[] = {
        {Opcode::Add, I(2), R(0.5), R(2.5)},
        {Opcode::Add, B(true), B(true), I(2)},
        {Opcode::Add, I(kMax), I(1), I(kMin)},
        {Opcode::Sub, I(kMin), I(1), I(kMax)},
        {Opcode::Mul, I(kMax), I(2), I(-2)},
        {Opcode::Mul, I(3), R(1.5), R(4.5)},
        {Opcode::Div, I(7), I(2), R(3.5)},
        {Opcode::Div, I(7), I(0), R(0.0)},
        {Opcode::Div, R(1.0), R(-0.0), R(0.0)},
        {Opcode::IntDiv, I(7), I(2), I(3)},
        {Opcode::IntDiv, I(-7), I(2), I(-3)},
        {Opcode::IntDiv, I(7), I(0), I(0)},
        {Opcode::IntDiv, R(7.9), I(2), I(3)},
        {Opcode::IntDiv, I(kMin), I(-1), I(kMin)},
        {Opcode::IntDiv, R(std::numeric_limits<double>::quiet_NaN()), I(1), I(0)},
        {Opcode::IntDiv, R(1e300), I(1), I(kMax)},
        {Opcode::Mod, I(7), I(-2), I(1)},
        {Opcode::Mod, I(-7), I(2), I(-1)},
        {Opcode::Mod, I(7), I(0), I(0)},
        {Opcode::Mod, I(kMin), I(-1), I(0)},
        {Opcode::And, B(true), B(false), B(false)},
        {Opcode::Or, B(false), B(true), B(true)},
        {Opcode::And, I(6), I(3), I(2)},
        {Opcode::Or, I(6), I(3), I(7)},
        {Opcode::And, B(true), I(3), I(1)},
        {Opcode::And, R(7.9), I(6), I(6)},
        {Opcode::Or, R(-1e300), I(0), I(kMin)},
        {Opcode::Add, S("abc"), I(5), S("abc")},
        {Opcode::Add, I(5), S("AbC"), S("AbC")},
        {Opcode::Add, S("ab"), S("Cd"), S("abCd")},
        {Opcode::Add, vec(1, 2, 3, 9), vec(1, 1, 1, 9), vec(2, 3, 4)},
        {Opcode::Sub, vec(1, 2, 3), vec(1, 1, 1), vec(0, 1, 2)},
        {Opcode::Sub, S("abc"), I(1), std::nullopt, "bad string operation"},
        {Opcode::Mul, I(1), S("x"), std::nullopt, "bad string operation"},
        {Opcode::And, S("a"), S("b"), std::nullopt, "bad string operation"},
        {Opcode::Mul, vec(1, 2, 3), I(2), std::nullopt, "bad operands"},
        {Opcode::Mul, vec(1, 2, 3), vec(1, 2, 3), std::nullopt, "bad operands"},
        {Opcode::Add, vec(1, 2, 3), I(2), std::nullopt, "bad operands"},
        {Opcode::Add, kNil, I(1), std::nullopt, "bad operands"},
        {Opcode::Sub, Value::fromEntity(1), Value::fromEntity(1), std::nullopt, "bad operands"},
        {Opcode::Div, kNil, kNil, std::nullopt, "bad operands"},
    };
    // Each case goes through all three shapes and both condition forms in check.
    for (const auto& c : cases)
        check(c);
}

TEST(ScriptOpcodes, Comparisons) {
    // Expected rules: integers and reals compare by value, and NaN makes every comparison false
    // except Ne. Strings compare case-insensitively by unsigned bytes, with a prefix ordering
    // first. "" <= nil is true, and comparing a string with an integer for equality gives false,
    // not an error. Entity 0 equals nil but not integer 0. Ordering vectors, nil or entities is an
    // error.
    const BinaryCase cases[] = {
        {Opcode::Eq, I(1), R(1.0), B(true)},
        {Opcode::Ne, I(1), R(1.0), B(false)},
        {Opcode::Lt, I(2), R(2.5), B(true)},
        {Opcode::Gt, I(-1), I(kMin), B(true)},
        {Opcode::Le, I(3), I(3), B(true)},
        {Opcode::Lt, I(3), I(3), B(false)},
        {Opcode::Gt, I(3), I(3), B(false)},
        {Opcode::Ge, I(3), I(3), B(true)},
        {Opcode::Ne, I(3), I(3), B(false)},
        {Opcode::Lt, R(2.5), R(2.5), B(false)},
        {Opcode::Le, R(2.5), I(2), B(false)},
        {Opcode::Eq, R(std::numeric_limits<double>::quiet_NaN()), R(std::numeric_limits<double>::quiet_NaN()),
         B(false)},
        {Opcode::Ne, R(std::numeric_limits<double>::quiet_NaN()), R(std::numeric_limits<double>::quiet_NaN()),
         B(true)},
        {Opcode::Ge, B(true), I(2), B(false)},
        {Opcode::Lt, R(std::numeric_limits<double>::quiet_NaN()), I(1), B(false)},
        {Opcode::Ge, R(std::numeric_limits<double>::quiet_NaN()), I(1), B(false)},
        {Opcode::Eq, S("ABC"), S("abc"), B(true)},
        {Opcode::Lt, S("abc"), S("ABD"), B(true)},
        {Opcode::Lt, S("ab"), S("abc"), B(true)},
        {Opcode::Gt, S("\xE9"), S("z"), B(true)}, // unsigned bytes
        {Opcode::Le, S(""), kNil, B(true)},
        {Opcode::Eq, S("abc"), I(0), B(false)},
        {Opcode::Eq, vec(1, 2, 3), vec(4, 5, 6), B(true)},
        {Opcode::Ne, vec(1, 2, 3), kNil, B(true)},
        {Opcode::Eq, Value::fromEntity(0), kNil, B(true)},
        {Opcode::Eq, Value::fromEntity(0), I(0), B(false)},
        {Opcode::Eq, I(0), kNil, B(false)},
        {Opcode::Lt, vec(1, 2, 3), vec(1, 2, 3), std::nullopt, "bad operands"},
        {Opcode::Ge, kNil, I(1), std::nullopt, "bad operands"},
        {Opcode::Gt, Value::fromEntity(2), Value::fromEntity(1), std::nullopt, "bad operands"},
    };
    for (const auto& c : cases)
        check(c);
}

// Only the stacked shape is used, and no case expects an error. Not on an integer is a bitwise
// complement (5 gives -6, 0 gives -1); on other types it gives a bool. Neg negates three vector
// components and the fourth becomes 0, and it leaves kMin unchanged.
TEST(ScriptOpcodes, Unary) {
    struct Case {
        Opcode op;
        Value v, expected;
    } cases[] = {
        {Opcode::Neg, R(2.5), R(-2.5)},   {Opcode::Neg, vec(1, 2, 3, 7), vec(-1, -2, -3, 0)},
        {Opcode::Neg, I(kMin), I(kMin)},  {Opcode::Neg, B(true), I(-1)},
        {Opcode::Neg, kNil, I(0)},        {Opcode::Neg, S("x"), I(0)},
        {Opcode::Not, I(5), I(-6)},       {Opcode::Not, I(0), I(-1)},
        {Opcode::Not, B(false), B(true)}, {Opcode::Not, R(0.0), B(true)},
        {Opcode::Not, R(0.5), B(false)},  {Opcode::Not, kNil, B(true)},
        {Opcode::Not, S("x"), B(true)},   {Opcode::Not, Value::fromEntity(4), B(false)},
    };
    for (const auto& c : cases) {
        Outcome o = runOp(c.op, {c.v});
        ASSERT_TRUE(o.result.has_value()) << opcodeName(c.op) << " " << valueText(c.v) << o.log;
        EXPECT_TRUE(sameValue(*o.result, c.expected))
            << opcodeName(c.op) << " " << valueText(c.v) << " gave " << valueText(*o.result);
    }
}

// Fields 0 to 2 of a vector read back as reals (3 gives 3.0), while field 3 reads as an integer.
// On a non-vector, field 3 of an integer yields the integer itself, and the other fields yield
// 0.0.
TEST(ScriptOpcodes, GetField) {
    struct Case {
        Value v;
        uint8_t field;
        Value expected;
    } cases[] = {
        {vec(1, 2, 3, 255), 3, I(255)},
        {vec(1, 2.5f, 3), 1, R(2.5)},
        {vec(1, 2, 3), 2, R(3.0)},
        {I(5), 1, R(0.0)},
        {I(5), 3, I(5)},
        {S("abc"), 0, R(0.0)},
    };
    for (const auto& c : cases) {
        VmHarness vm;
        ProgramBuilder b("obj");
        // No line marker is set, and the empty log checked below shows that none of these reads
        // stops the task.
        b.script("t").push(c.v).getField(c.field).callNative("out", 1).pop().ret();
        vm.add(b);
        vm.engine.startScript("obj", "t");
        EXPECT_EQ(vm.update(), "");
        ASSERT_EQ(vm.outputs.size(), 1u);
        EXPECT_TRUE(sameValue(vm.outputs[0], c.expected)) << valueText(c.v) << "." << int(c.field);
    }
}

// Whatever the global's type, SetField leaves a vector: an integer 9 or a string becomes (0,0,0)
// with the one field set. Field 3 truncates reals to an integer (255.9 gives 255, NaN gives 0).
// Fields 0 to 2 hold floats, so 1e300 becomes infinity.
TEST(ScriptOpcodes, SetFieldMakesTheVariableAVector) {
    struct Case {
        const char* type; // of the global
        Value initial;    // stored first (through Store)
        uint8_t field;
        Value v;
        Value expected;
    } cases[] = {
        {"integer", I(9), 0, I(4), vec(4, 0, 0)},
        {"vec3d", vec(1, 2, 3, 1), 3, R(255.9), vec(1, 2, 3, 255)},
        {"vec3d", vec(1, 2, 3, 1), 1, R(2.25), vec(1, 2.25f, 3, 1)},
        {"string", S("x"), 2, B(true), vec(0, 0, 1)},
        {"vec3d", vec(0, 0, 0), 3, R(std::numeric_limits<double>::quiet_NaN()), vec(0, 0, 0, 0)},
        {"vec3d", vec(0, 0, 0), 0, R(1e300), vec(std::numeric_limits<float>::infinity(), 0, 0)},
    };
    for (const auto& c : cases) {
        VmHarness vm;
        ProgramBuilder b("obj");
        uint32_t g = b.global("g", c.type);
        // The initial Store runs first, so the case shows how SetField treats a variable that
        // already holds a non-vector value.
        b.script("t")
            .push(c.initial)
            .store(Scope::Global, g)
            .push(c.v)
            .setField(Scope::Global, g, c.field)
            .load(Scope::Global, g)
            .callNative("out", 1)
            .pop()
            .ret();
        vm.add(b);
        vm.engine.startScript("obj", "t");
        EXPECT_EQ(vm.update(), "");
        ASSERT_EQ(vm.outputs.size(), 1u);
        EXPECT_TRUE(sameValue(vm.outputs[0], c.expected))
            << valueText(c.initial) << "." << int(c.field) << " := " << valueText(c.v) << " gave "
            << valueText(vm.outputs[0]);
    }
}

// The expected output traces Store converting to the declared type. Real 2.7 into an integer
// global gives 2, and integer 3 into a real global gives 3.0. Integer 3 into a string local is
// printed as 3.
TEST(ScriptOpcodes, StoreAppliesTheAssignmentRuleAndLoadCopies) {
    VmHarness vm;
    ProgramBuilder b("obj");
    uint32_t gi = b.global("i", "integer");
    uint32_t gr = b.global("r", "real");
    auto s = b.script("t");
    uint32_t l = s.local("string");
    s.pushReal(2.7).store(Scope::Global, gi).load(Scope::Global, gi).callNative("out", 1).pop();
    s.pushInt(3).store(Scope::Global, gr).load(Scope::Global, gr).callNative("out", 1).pop();
    s.pushInt(3).store(Scope::Local, l).load(Scope::Local, l).callNative("out", 1).pop();
    // A loaded copy does not follow later stores.
    s.load(Scope::Global, gi).pushInt(5).store(Scope::Global, gi).callNative("out", 1).pop();
    s.ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    EXPECT_EQ(vm.outputText(), "2, 3.0, 3, 2");
}

TEST(ScriptOpcodes, JumpsPopAndReturn) {
    VmHarness vm;
    ProgramBuilder b("obj");
    auto s = b.script("t");
    // 0..3: if false then skip the out of 'no'
    s.push(B(false)).jumpIfFalse(5).pushString("no").callNative("out", 1).pop();
    // 5: a Real 0.5 is true: falls through
    s.pushReal(0.5).jumpIfFalse(100).pushString("yes").callNative("out", 1).pop();
    // 10: jump over one out
    s.jump(15).pushString("skipped").callNative("out", 1).pop().pop();
    // 15: Pop discards the top value only
    s.pushInt(1).pushInt(2).pop().callNative("out", 1).pop();
    // 20: a function result comes back to the caller
    auto f = b.routine("f", {{"integer", false}}, true);
    // f is given 20 on the stack and returns 21 as the value of the call.
    s.pushInt(20).call(f.index(), 1).callNative("out", 1).pop();
    s.ret();
    // f's code is built after the caller's, as a separate routine. The value stored into its local
    // slot 1 is what the caller receives.
    f.load(Scope::Local, 0).pushInt(1).op(Opcode::Add).store(Scope::Local, 1).ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    // Strings print quoted and the outputs appear in program order; neither 'no' nor 'skipped'
    // appears.
    EXPECT_EQ(vm.outputText(), "'yes', 1, 21");
    EXPECT_TRUE(vm.engine.tasks.empty()); // the outermost Return finished the task
}

TEST(ScriptOpcodes, RunTimeErrorTexts) {
    struct Case {
        const char* what;
        std::function<void(ProgramBuilder&)> build;
        const char* log;
    };
    const Case cases[] = {
        {"pop of an empty stack", [](ProgramBuilder& b) { b.script("t").line(3).pop().ret(); },
         "[script] obj:t line 3: stack underflow (task stopped)\n"},
        {"binary op on one value",
         [](ProgramBuilder& b) { b.script("t").pushInt(1).line(4).op(Opcode::Add).ret(); },
         "[script] obj:t line 4: stack underflow (task stopped)\n"},
        {"native with too few values",
         [](ProgramBuilder& b) { b.script("t").pushInt(1).line(5).callNative("out", 2).ret(); },
         "[script] obj:t line 5: stack underflow calling out (task stopped)\n"},
        {"routine with too few values",
         [](ProgramBuilder& b) {
             auto s = b.script("t");
             auto p = b.routine("helper", {{"integer", false}});
             p.ret();
             // helper declares one integer parameter, but the call finds nothing on the stack for
             // it.
             s.line(6).call(p.index(), 1).ret();
         },
         "[script] obj:t line 6: stack underflow calling helper (task stopped)\n"},
        {"no final return", [](ProgramBuilder& b) { b.script("t").line(9).pushInt(1).pop(); },
         "[script] obj:t line 9: ran off the end of t (task stopped)\n"},
        {"empty routine", [](ProgramBuilder& b) { b.script("t"); },
         "[script] obj:t line 0: ran off the end of t (task stopped)\n"},
        {"jump past the end", [](ProgramBuilder& b) { b.script("t").line(2).jump(40).ret(); },
         "[script] obj:t line 0: ran off the end of t (task stopped)\n"},
        {"jump to the end", [](ProgramBuilder& b) { b.script("t").line(7).jump(1); },
         "[script] obj:t line 7: ran off the end of t (task stopped)\n"},
        {"conditional jump past the end",
         [](ProgramBuilder& b) { b.script("t").line(2).pushInt(0).jumpIfFalse(40).ret(); },
         "[script] obj:t line 0: ran off the end of t (task stopped)\n"},
        {"local slot", [](ProgramBuilder& b) { b.script("t").line(2).load(Scope::Local, 1).ret(); },
         "[script] obj:t line 2: bad local slot (task stopped)\n"},
        {"global slot equal to the count",
         [](ProgramBuilder& b) {
             b.global("g", "integer");
             // With one global declared, only slot 0 is valid, so slot 1, equal to the count, is
             // rejected.
             b.script("t").pushInt(1).line(2).store(Scope::Global, 1).ret();
         },
         "[script] obj:t line 2: bad global slot (task stopped)\n"},
        {"level slot equal to the count",
         [](ProgramBuilder& b) {
             b.levelVar("v", "integer");
             // The same boundary applies to level variables, here through SetField.
             b.script("t").line(2).pushInt(1).setField(Scope::Level, 1, 0).ret();
         },
         "[script] obj:t line 2: bad level variable (task stopped)\n"},
        {"scope", [](ProgramBuilder& b) { b.script("t").line(2).load(Scope(3), 0).ret(); },
         "[script] obj:t line 2: bad scope (task stopped)\n"},
        {"reference to a missing slot",
         [](ProgramBuilder& b) { b.script("t").line(2).pushRef(Scope::Local, 5).callNative("out", 1).ret(); },
         "[script] obj:t line 2: bad local slot (task stopped)\n"},
    };
    for (const auto& c : cases) {
        VmHarness vm;
        ProgramBuilder b("obj");
        c.build(b);
        vm.add(b);
        // startScript succeeds for each of these programs; the errors appear only while update
        // executes them.
        ASSERT_TRUE(vm.engine.startScript("obj", "t")) << c.what;
        EXPECT_EQ(vm.update(), c.log) << c.what;
        // Each error removes the task as well as logging it.
        EXPECT_TRUE(vm.engine.tasks.empty()) << c.what;
    }
}

} // namespace
