// The machine runs common instruction runs as one step: an operation on two variables or a variable
// and a constant (pushed, stored, stored before a loop's jump, or tested by a conditional jump), an
// operation of the stack's top with a constant or variable, and a string sum stored into a variable.
// Each must leave what the plain instructions leave, whatever the operands' kinds.

#include "tests/Game/Script/vm_harness.h"

#include <gtest/gtest.h>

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
using ScriptTest::R;
using ScriptTest::S;

const char* typeOf(const Value& v) {
    switch (v.kind) {
    case ValueKind::Real:
        return "real";
    case ValueKind::Boolean:
        return "boolean";
    case ValueKind::String:
        return "string";
    default:
        return "integer";
    }
}

// How the right operand reaches the operation.
enum class Right { Variable, Constant };
// What follows the operation: out(l op r); z := l op r then out(z); the same in a loop of one turn
// closed by a jump; or a conditional jump on the result.
enum class Shape { Pushed, Stored, StoredInLoop, Tested };

std::vector<Value> runShape(Opcode op, const Value& l, const Value& r, Right right, Shape shape,
                            const Value& target, std::string& log) {
    VmHarness vm;
    ProgramBuilder b("obj");
    auto s = b.script("t");
    const uint32_t a = s.local(typeOf(l)), c = s.local(typeOf(r)), z = s.local(typeOf(target));
    const uint32_t turns = s.local("integer");
    s.push(l).store(Scope::Local, a).push(r).store(Scope::Local, c).push(target).store(Scope::Local, z);
    const auto operands = [&] {
        s.load(Scope::Local, a);
        if (right == Right::Variable)
            s.load(Scope::Local, c);
        else
            s.push(r);
        s.line(7).op(op).line(8);
    };
    switch (shape) {
    case Shape::Pushed:
        operands();
        s.callNative("out", 1).pop();
        break;
    case Shape::Stored:
        operands();
        s.store(Scope::Local, z).load(Scope::Local, z).callNative("out", 1).pop();
        break;
    case Shape::StoredInLoop: {
        const int loop = s.here();
        s.load(Scope::Local, turns).pushInt(1).op(Opcode::Lt);
        const int exit = s.here();
        s.jumpIfFalse(0).load(Scope::Local, turns).pushInt(1).op(Opcode::Add).store(Scope::Local, turns);
        operands();
        s.store(Scope::Local, z).jump(loop);
        s.patch(exit, s.here());
        s.load(Scope::Local, z).callNative("out", 1).pop();
        break;
    }
    case Shape::Tested: {
        operands();
        const int otherwise = s.here();
        s.jumpIfFalse(0).pushString("true").callNative("out", 1).pop().ret();
        s.patch(otherwise, s.here());
        s.pushString("false").callNative("out", 1).pop();
        break;
    }
    }
    s.ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    log = vm.update();
    return vm.outputs;
}

} // namespace

TEST(ScriptCombinedSteps, OperationsOnVariablesAndConstantsFollowTheNumberRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Opcode op;
        Value l, r;
        std::optional<Value> result; // none: the run-time error below, at line 7
        const char* error = "";
    } cases[] = {
        {Opcode::Mul, R(3.0), R(0.5), R(1.5)},
        {Opcode::Mul, I(3), R(0.5), R(1.5)},
        {Opcode::Mul, R(3.0), I(2), R(6.0)},
        {Opcode::Add, I(std::numeric_limits<int64_t>::max()), I(1), I(std::numeric_limits<int64_t>::min())},
        {Opcode::Sub, R(1.25), I(3), R(-1.75)},
        {Opcode::Div, I(7), I(2), R(3.5)},
        {Opcode::Div, R(1.0), I(0), R(0.0)},
        {Opcode::Div, R(-1.0), R(0.0), R(0.0)},
        {Opcode::Div, R(nan), R(2.0), R(nan)},
        {Opcode::Add, B(true), R(0.5), R(1.5)},
        {Opcode::Add, B(true), I(1), I(2)},
        {Opcode::Div, B(true), I(2), R(0.5)},
        {Opcode::Lt, R(nan), R(1.0), B(false)},
        {Opcode::Ne, R(nan), R(nan), B(true)},
        {Opcode::Le, I(2), R(2.0), B(true)},
        {Opcode::Gt, R(2.5), I(2), B(true)},
        {Opcode::Add, S("ab"), R(1.0), S("ab")},
        {Opcode::Add, I(1), S("Cd"), S("Cd")},
        {Opcode::Mul, S("ab"), I(2), std::nullopt, "bad string operation"},
        {Opcode::Div, Value::fromEntity(1), I(2), std::nullopt, "bad operands"},
    };
    // Stored into a variable of each of these kinds, by the store rule.
    const Value targets[] = {R(0.0), I(0), S("")};
    for (const Case& c : cases) {
        const bool comparison = c.op >= Opcode::Eq;
        for (Right right : {Right::Variable, Right::Constant}) {
            for (Shape shape : {Shape::Pushed, Shape::Stored, Shape::StoredInLoop, Shape::Tested}) {
                if (comparison != (shape == Shape::Tested) && shape != Shape::Pushed)
                    continue;
                for (const Value& target : targets) {
                    if (shape != Shape::Stored && shape != Shape::StoredInLoop &&
                        target.kind != ValueKind::Real)
                        continue;
                    const std::string what = valueText(c.l) + " op " + std::to_string(int(c.op)) + " " +
                                             valueText(c.r) +
                                             (right == Right::Constant ? " (constant)" : "") + ", shape " +
                                             std::to_string(int(shape)) + " into " + valueText(target);
                    std::string log;
                    const std::vector<Value> out = runShape(c.op, c.l, c.r, right, shape, target, log);
                    if (!c.result) {
                        EXPECT_EQ(log, std::string("[script] obj:t line 7: ") + c.error + " (task stopped)\n")
                            << what;
                        EXPECT_TRUE(out.empty()) << what;
                        continue;
                    }
                    EXPECT_EQ(log, "") << what;
                    ASSERT_EQ(out.size(), 1u) << what;
                    if (shape == Shape::Tested) {
                        EXPECT_EQ(out[0].text, c.result->truth() ? "true" : "false") << what;
                        continue;
                    }
                    Value expected = *c.result;
                    if (shape != Shape::Pushed) {
                        expected = target;
                        expected.assign(*c.result);
                    }
                    EXPECT_TRUE(sameValue(out[0], expected)) << what << ": " << valueText(out[0]);
                }
            }
        }
    }
}

namespace {

// Runs `z := l op r` with both operands reaching the stack through a native (so that the operation
// works on the stack's top, not on variables), z a local or global holding `target` first; returns the
// values written out and the error log. `kind` is set to the operation's step kind.
std::vector<Value> runStoredOperation(Opcode op, const Value& l, const Value& r, const Value& target,
                                      Scope scope, std::string& log, StepKind& kind) {
    VmHarness vm;
    vm.engine.registerNative("same", [](NativeCall& call) { return call.arg(0); });
    ProgramBuilder b("obj");
    const uint32_t g = b.global("g", typeOf(target));
    auto s = b.script("t");
    const uint32_t z = scope == Scope::Global ? g : s.local(typeOf(target));
    s.push(target).store(scope, z);
    s.line(7).push(l).callNative("same", 1).push(r).callNative("same", 1);
    const int32_t at = s.here();
    s.op(op).store(scope, z).line(8).load(scope, z).callNative("out", 1).pop().ret();
    vm.add(b);
    kind = vm.engine.programs.back().routines[0].steps[static_cast<size_t>(at)].kind;
    vm.engine.startScript("obj", "t");
    log = vm.update();
    return vm.outputs;
}

} // namespace

// + - * / followed by a plain Store into a local or global run as one step; the variable then holds
// what the operation and the Store would leave it by the store rule, and what that step does not take
// (other kinds of operands or variables) runs as the plain instructions.
TEST(ScriptCombinedSteps, OperationsStoredAtOnceFollowTheStoreRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int64_t most = std::numeric_limits<int64_t>::max();
    struct Case {
        Opcode op;
        Value l, r;
        Value target; // z's value before
        Scope scope;
        std::optional<Value> stored; // none: the run-time error below, at line 7
        const char* error = "";
    } cases[] = {
        {Opcode::Add, I(2), I(3), I(0), Scope::Local, I(5)},
        {Opcode::Add, I(most), I(1), I(0), Scope::Global, I(std::numeric_limits<int64_t>::min())},
        {Opcode::Sub, I(2), I(5), R(0.0), Scope::Local, R(-3.0)},
        {Opcode::Mul, I(3), I(-4), I(0), Scope::Global, I(-12)},
        {Opcode::Mul, R(3.0), R(0.5), R(0.0), Scope::Local, R(1.5)},
        {Opcode::Mul, R(3.0), R(0.5), I(0), Scope::Local, I(1)},
        {Opcode::Sub, R(1.25), I(3), I(0), Scope::Global, I(-1)},
        {Opcode::Add, I(1), R(0.25), R(0.0), Scope::Global, R(1.25)},
        {Opcode::Div, I(7), I(2), I(0), Scope::Local, I(3)},
        {Opcode::Div, I(7), I(2), R(0.0), Scope::Global, R(3.5)},
        {Opcode::Div, R(1.0), I(0), R(9.0), Scope::Local, R(0.0)},
        {Opcode::Mul, R(1e300), R(1e300), I(0), Scope::Local, I(most)},
        {Opcode::Sub, R(nan), R(1.0), I(7), Scope::Local, I(0)},
        // For the plain instructions.
        {Opcode::Add, S("ab"), S("cd"), S(""), Scope::Local, S("abcd")},
        {Opcode::Add, B(true), I(1), R(0.0), Scope::Local, R(2.0)},
        {Opcode::Sub, I(5), I(2), S("x"), Scope::Global, I(3)},
        {Opcode::Mul, S("ab"), I(2), I(0), Scope::Local, std::nullopt, "bad string operation"},
    };
    for (const Case& c : cases) {
        const std::string what = valueText(c.l) + " op " + std::to_string(int(c.op)) + " " + valueText(c.r) +
                                 " into " + (c.scope == Scope::Global ? "global " : "local ") +
                                 valueText(c.target);
        std::string log;
        StepKind kind = StepKind::General;
        const std::vector<Value> out = runStoredOperation(c.op, c.l, c.r, c.target, c.scope, log, kind);
        EXPECT_EQ(int(kind), int(StepKind::AddStore) + int(c.op) - int(Opcode::Add)) << what;
        if (!c.stored) {
            EXPECT_EQ(log, std::string("[script] obj:t line 7: ") + c.error + " (task stopped)\n") << what;
            EXPECT_TRUE(out.empty()) << what;
            continue;
        }
        EXPECT_EQ(log, "") << what;
        ASSERT_EQ(out.size(), 1u) << what;
        EXPECT_TRUE(sameValue(out[0], *c.stored)) << what << ": " << valueText(out[0]);
    }
}

// A Store that a jump reaches runs as a step of its own, though the operation before it stores at once.
TEST(ScriptCombinedSteps, StoreAfterAStoredOperationRunsWhenJumpedTo) {
    for (const bool jumped : {false, true}) {
        VmHarness vm;
        vm.engine.registerNative("same", [](NativeCall& call) { return call.arg(0); });
        ProgramBuilder b("obj");
        auto s = b.script("t");
        const uint32_t z = s.local("real");
        s.pushInt(40);
        const int32_t jump = s.here();
        s.jump(0).pop().pushReal(1.5).callNative("same", 1).pushInt(2).callNative("same", 1).op(Opcode::Mul);
        const int32_t store = s.here();
        s.store(Scope::Local, z).load(Scope::Local, z).callNative("out", 1).pop().ret();
        s.patch(jump, jumped ? store : jump + 1);
        vm.add(b);
        vm.engine.startScript("obj", "t");
        EXPECT_EQ(vm.update(), "") << jumped;
        EXPECT_EQ(vm.outputText(), valueText(jumped ? R(40.0) : R(3.0))) << jumped;
    }
}

// A string sum stored into a variable is written into that variable's own text: a text it shares
// with another variable stays as it was, and either operand may be the variable itself.
TEST(ScriptCombinedSteps, StringSumsStoredIntoAVariableLeaveSharedTextsAlone) {
    struct Case {
        const char* name;
        Value s, t;       // the variables' values first
        bool share;       // t := s first, so that both hold one text
        bool sInLeft;     // s := s + t, or s := t + s
        const char* sum;  // s afterwards
        const char* kept; // t afterwards
    } cases[] = {
        {"appended", S("ab"), S("cd"), false, true, "abcd", "cd"},
        {"put in front", S("ab"), S("cd"), false, false, "cdab", "cd"},
        {"doubled", S("ab"), S(""), true, true, "abab", "ab"},
        {"shared, appended", S("ab"), S(""), true, false, "abab", "ab"},
        {"empty", S(""), S(""), false, true, "", ""},
        {"number beside a string", I(5), S("cd"), false, true, "cd", "cd"},
        {"real beside a string", R(2.5), S("cd"), false, false, "cd", "cd"},
    };
    for (const Case& c : cases) {
        VmHarness vm;
        ProgramBuilder b("obj");
        auto f = b.script("t");
        const uint32_t s = f.local(typeOf(c.s)), t = f.local("string");
        f.push(c.s).store(Scope::Local, s).push(c.t).store(Scope::Local, t);
        // s' text comes from the constant table; a first sum gives s a text of its own.
        if (c.s.kind == ValueKind::String)
            f.load(Scope::Local, s).pushString("").op(Opcode::Add).store(Scope::Local, s);
        if (c.share)
            f.load(Scope::Local, s).store(Scope::Local, t);
        f.load(Scope::Local, c.sInLeft ? s : t).load(Scope::Local, c.sInLeft ? t : s).op(Opcode::Add);
        f.store(Scope::Local, s);
        f.load(Scope::Local, s)
            .callNative("out", 1)
            .pop()
            .load(Scope::Local, t)
            .callNative("out", 1)
            .pop()
            .ret();
        vm.add(b);
        vm.engine.startScript("obj", "t");
        EXPECT_EQ(vm.update(), "") << c.name;
        ASSERT_EQ(vm.outputs.size(), 2u) << c.name;
        EXPECT_TRUE(sameValue(vm.outputs[0], S(c.sum))) << c.name << ": " << valueText(vm.outputs[0]);
        EXPECT_TRUE(sameValue(vm.outputs[1], S(c.kept))) << c.name << ": " << valueText(vm.outputs[1]);
    }
}

// A variable built again and again from another one and a constant, in a loop, ends as the last sum;
// the text it was built from is unchanged.
TEST(ScriptCombinedSteps, StringSumRebuiltInALoop) {
    VmHarness vm;
    ProgramBuilder b("obj");
    const uint32_t g = b.global("g", "integer");
    auto f = b.script("t");
    const uint32_t i = f.local("integer"), t = f.local("string");
    f.pushString("abc").store(Scope::Local, t);
    const int loop = f.here();
    f.load(Scope::Local, i).pushInt(3).op(Opcode::Lt);
    const int exit = f.here();
    f.jumpIfFalse(0).load(Scope::Local, i).pushInt(1).op(Opcode::Add).store(Scope::Local, i);
    f.load(Scope::Local, t).pushString("def").op(Opcode::Add).store(Scope::Global, g).jump(loop);
    f.patch(exit, f.here());
    f.load(Scope::Global, g)
        .callNative("out", 1)
        .pop()
        .load(Scope::Local, t)
        .callNative("out", 1)
        .pop()
        .ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    EXPECT_EQ(vm.outputText(), valueText(S("abcdef")) + ", " + valueText(S("abc")));
}

// A native registered after a call found nothing is found by the next call; one registered again under
// the same name replaces it for the next call.
TEST(ScriptCombinedSteps, NativesRegisteredBetweenCallsAreFound) {
    VmHarness vm;
    ProgramBuilder b("obj");
    b.script("t").callNative("late", 0).callNative("out", 1).pop().ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "[script] unimplemented native 'late' (obj:t)\n");
    vm.engine.registerNative("Late", [](NativeCall&) { return Value::fromInteger(7); });
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    vm.engine.registerNative("late", [](NativeCall&) { return Value::fromInteger(8); });
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    EXPECT_EQ(vm.outputText(), "0, 7, 8");
}
