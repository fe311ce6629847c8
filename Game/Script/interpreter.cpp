#include "Game/Script/engine.h"
#include "Game/Script/operations.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace Game::Script {

namespace {

inline uint32_t slotOf(const Step& step) {
    return static_cast<uint32_t>(step.operand);
}

// Narrowing that stays defined for values beyond the float range.
float toFloat(double v) {
    if (v > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

uint32_t currentDepth(const Task& task) {
    return static_cast<uint32_t>(task.frames.size() - 1);
}

void push(Task& task, Value v) {
    task.stack.push_back(std::move(v));
}

// A push where room was made before (see TAVOMIRE_STACK_ROOM).
TAVOMIRE_ALWAYS_INLINE void pushCopy(ValueStack& stack, const Value& v) {
    stack.pushInRoom(v);
}

// Store of v into a variable by the store rule, without copying what can be moved.
TAVOMIRE_ALWAYS_INLINE void storeInto(Value& var, Value& v) {
    if (var.kind == ValueKind::Integer && v.kind == ValueKind::Integer)
        var.integer = v.integer;
    else if (var.kind == ValueKind::Real && v.kind == ValueKind::Real)
        var.real = v.real;
    else
        var.assign(std::move(v));
}

// The variable a Load, Store or PushRef names in the current frame, its program's globals or the
// level block; null when the slot is out of range (the caller then reports it through resolveSlot).
TAVOMIRE_ALWAYS_INLINE Value* directVariable(Value* locals, size_t localCount, Program& program,
                                             std::vector<Value>& levelVars, Scope scope, uint32_t slot) {
    switch (scope) {
    case Scope::Local:
        return slot < localCount ? locals + slot : nullptr;
    case Scope::Global:
        if (slot >= program.globals.size())
            return nullptr;
        if (slot < program.globalLevelVars.size()) {
            const uint32_t index = program.globalLevelVars[slot];
            return index < levelVars.size() ? &levelVars[index] : nullptr;
        }
        return &program.globals[slot];
    case Scope::Level:
        if (slot < program.levelVarSlots.size() && program.levelVarSlots[slot] < levelVars.size())
            return &levelVars[program.levelVarSlots[slot]];
        return nullptr;
    }
    return nullptr;
}

// The common forms of a two-operand operation, done on the top of the stack; false when the slow
// path must decide.
template <Opcode op> inline bool operateInPlace(ValueStack& stack) {
    if (!stack.holds(2))
        return false;
    Value& l = stack.end()[-2];
    const Value& r = stack.end()[-1];
    if (numbersInPlace<op>(l, r)) {
        stack.pop_back();
        return true;
    }
    if constexpr (op == Opcode::Add) {
        if (l.kind == ValueKind::String) {
            if (l.text.size() + r.text.size() > Engine::kMaxStringBytes)
                throw ScriptError("string too long");
            l.text.append(r.text);
            stack.pop_back();
            return true;
        }
    }
    return false;
}

// A number result of a two-operand operation, before it becomes a Value.
struct NumberResult {
    ValueKind kind = ValueKind::Integer;
    int64_t integer = 0;
    double real = 0.0;

    bool truth() const { return kind == ValueKind::Real ? real != 0.0 : integer != 0; }
};

// The six comparisons as a Boolean result; false for any other operation.
template <typename T> bool comparison(Opcode op, T a, T b, NumberResult& out) {
    bool truth = false;
    switch (op) {
    case Opcode::Eq:
        truth = a == b;
        break;
    case Opcode::Ne:
        truth = !(a == b);
        break;
    case Opcode::Lt:
        truth = a < b;
        break;
    case Opcode::Gt:
        truth = a > b;
        break;
    case Opcode::Le:
        truth = a <= b;
        break;
    case Opcode::Ge:
        truth = a >= b;
        break;
    default:
        return false;
    }
    out = {ValueKind::Boolean, truth ? 1 : 0, 0.0};
    return true;
}

// The operations the fused Load sequence computes: + - * / and the comparisons on two Integers or
// on numbers with a Real, with the same results as binaryOperation. False for anything else.
inline bool numberResult(Opcode op, const Value& l, const Value& r, NumberResult& out) {
    if (l.kind == ValueKind::Integer && r.kind == ValueKind::Integer) {
        const auto a = static_cast<uint64_t>(l.integer), b = static_cast<uint64_t>(r.integer);
        switch (op) { // two's-complement wrap-around
        case Opcode::Add:
            out = {ValueKind::Integer, static_cast<int64_t>(a + b), 0.0};
            return true;
        case Opcode::Sub:
            out = {ValueKind::Integer, static_cast<int64_t>(a - b), 0.0};
            return true;
        case Opcode::Mul:
            out = {ValueKind::Integer, static_cast<int64_t>(a * b), 0.0};
            return true;
        default:
            return comparison(op, l.integer, r.integer, out);
        }
    }
    if (!l.isNumber() || !r.isNumber() || (l.kind != ValueKind::Real && r.kind != ValueKind::Real))
        return false;
    const double a = l.asReal(), b = r.asReal();
    switch (op) {
    case Opcode::Add:
        out = {ValueKind::Real, 0, a + b};
        return true;
    case Opcode::Sub:
        out = {ValueKind::Real, 0, a - b};
        return true;
    case Opcode::Mul:
        out = {ValueKind::Real, 0, a * b};
        return true;
    case Opcode::Div:
        out = {ValueKind::Real, 0, b == 0.0 ? 0.0 : a / b};
        return true;
    default:
        return comparison(op, a, b, out);
    }
}

inline void storeNumber(Value& var, const NumberResult& result) {
    if (var.kind == result.kind && result.kind == ValueKind::Integer)
        var.integer = result.integer;
    else if (var.kind == result.kind && result.kind == ValueKind::Real)
        var.real = result.real;
    else if (result.kind == ValueKind::Real)
        var.assign(Value::fromReal(result.real));
    else if (result.kind == ValueKind::Integer)
        var.assign(Value::fromInteger(result.integer));
    else
        var.assign(Value::fromBoolean(result.integer != 0));
}

// A push where room was made before (see TAVOMIRE_STACK_ROOM).
TAVOMIRE_ALWAYS_INLINE void pushNumber(ValueStack& stack, const NumberResult& result) {
    Value& top = stack.emplaceInRoom();
    top.kind = result.kind;
    top.integer = result.integer;
    top.real = result.real;
}

// A fused step's operand or store target; null when the slot is out of range or holds a
// Reference (the plain instructions then apply the full rules).
inline Value* fusedVariable(OperandSource source, uint32_t index, Value* locals, size_t localCount,
                            Program& program, std::vector<Value>& levelVars) {
    Value* var = nullptr;
    if (source == OperandSource::Constant)
        var = index < program.constants.size() ? &program.constants[index] : nullptr;
    else
        var = directVariable(locals, localCount, program, levelVars, static_cast<Scope>(source), index);
    return var && var->kind != ValueKind::Reference ? var : nullptr;
}

// The operation on two Integers as numberResult computes it; false for Div, whose result is no
// Integer.
template <Opcode op> inline bool integerResult(int64_t l, int64_t r, NumberResult& out) {
    const auto a = static_cast<uint64_t>(l), b = static_cast<uint64_t>(r);
    if constexpr (op == Opcode::Add)
        out = {ValueKind::Integer, static_cast<int64_t>(a + b), 0.0}; // two's-complement wrap-around
    else if constexpr (op == Opcode::Sub)
        out = {ValueKind::Integer, static_cast<int64_t>(a - b), 0.0};
    else if constexpr (op == Opcode::Mul)
        out = {ValueKind::Integer, static_cast<int64_t>(a * b), 0.0};
    else if constexpr (detail::isComparison<op>())
        out = {ValueKind::Boolean, detail::compare<op>(l, r) ? 1 : 0, 0.0};
    else
        return false;
    return true;
}

// How a fused step went: not run (its operands need the plain instructions; nothing changed: no next
// step), or run, with the step to go on at and whether it got there by its jump.
struct FusedRun {
    const Step* next = nullptr;
    bool jumped = false;
};

// A fused Add with a String operand whose sum is stored: the joined text is written straight into
// the stored variable (see Text::assignJoined), which then holds a String as the Store would leave it.
// Not run for any other step.
FusedRun joinInto(const FusedStep& step, const Value& l, const Value& r, const Step* ip, const Step* steps,
                  Value* locals, size_t localCount, Program& program, std::vector<Value>& levelVars) {
    if (step.op != Opcode::Add || (l.kind != ValueKind::String && r.kind != ValueKind::String) ||
        (step.shape != FusedShape::OperateStore && step.shape != FusedShape::OperateStoreJump))
        return {};
    Value* target = fusedVariable(static_cast<OperandSource>(step.storeScope), step.store, locals, localCount,
                                  program, levelVars);
    if (!target)
        return {};
    if (l.text.size() + r.text.size() > Engine::kMaxStringBytes)
        throw ScriptError("string too long");
    target->text.assignJoined(l.text, r.text);
    target->kind = ValueKind::String;
    target->integer = 0;
    target->real = 0.0;
    target->vector = {};
    target->refScope = Scope::Local;
    target->refSlot = 0;
    target->refDepth = 0;
    if (step.shape == FusedShape::OperateStoreJump)
        return {steps + step.target, true};
    return {ip + 3, false};
}

// Runs a fused step whose Load was just fetched (ip is past it); the slice has already counted its
// instructions. (The step pointer goes in and comes out by value, so that the dispatch loop can keep
// its own in a register.)
FusedRun runFusedStep(const FusedStep& step, const Step* ip, const Step* steps, Value* locals,
                      size_t localCount, Program& program, std::vector<Value>& levelVars, ValueStack& stack) {
    const Value* l = fusedVariable(step.leftSource, step.left, locals, localCount, program, levelVars);
    const Value* r = fusedVariable(step.rightSource, step.right, locals, localCount, program, levelVars);
    if (!l || !r)
        return {};
    NumberResult result;
    if (!numberResult(step.op, *l, *r, result))
        return joinInto(step, *l, *r, ip, steps, locals, localCount, program, levelVars);
    ip += 2;
    switch (step.shape) {
    case FusedShape::CompareJump:
        return {result.truth() ? ip + 1 : steps + step.target, true};
    case FusedShape::OperateStore:
    case FusedShape::OperateStoreJump:
    case FusedShape::OperateReturn: // the Return runs as a step of its own
        if (Value* target = fusedVariable(static_cast<OperandSource>(step.storeScope), step.store, locals,
                                          localCount, program, levelVars)) {
            storeNumber(*target, result);
            if (step.shape == FusedShape::OperateStoreJump)
                return {steps + step.target, true};
            return {ip + 1, false};
        }
        break; // the Store reports its own error
    default:
        break;
    }
    pushNumber(stack, result);
    return {ip, false};
}

// The fused step of a step: the entry of the same index. (Entries are twice as large as steps, so
// the byte distance from the first step, doubled, finds it without dividing.)
static_assert(sizeof(void*) != 8 || sizeof(FusedStep) == 2 * sizeof(Step));
TAVOMIRE_ALWAYS_INLINE const FusedStep& fusedOf(const FusedStep* fused, const Step* steps, const Step* step) {
    if constexpr (sizeof(FusedStep) == 2 * sizeof(Step)) {
        const auto distance = reinterpret_cast<const char*>(step) - reinterpret_cast<const char*>(steps);
        return *reinterpret_cast<const FusedStep*>(reinterpret_cast<const char*>(fused) + 2 * distance);
    } else {
        return fused[step - steps];
    }
}

// The variables a fast fused step may name: the frame's locals and the program's own globals (those
// not standing for level variables).
struct FastVariables {
    Value* locals = nullptr;
    size_t localCount = 0;
    Value* globals = nullptr;
    size_t globalCount = 0;
    size_t firstOwnGlobal = 0;

    // Whether the source has the variable, set in var. (A found flag rather than a null pointer lets
    // the compiler keep the bounds in registers.)
    TAVOMIRE_ALWAYS_INLINE bool find(OperandSource source, uint32_t index, Value*& var) const {
        if (source == OperandSource::Local) [[likely]] {
            var = locals + index;
            return index < localCount;
        }
        var = globals + index;
        return index < globalCount && index >= firstOwnGlobal;
    }
    // The variable, or null when the source has none of that index.
    TAVOMIRE_ALWAYS_INLINE Value* find(OperandSource source, uint32_t index) const {
        Value* var = nullptr;
        return find(source, index, var) ? var : nullptr;
    }
};

// The right operand of a fast step: its Integer constant, or an Integer variable; false when it is
// not one of them.
template <bool immediate>
TAVOMIRE_ALWAYS_INLINE bool fastRight(const FusedStep& step, const FastVariables& variables, int64_t& r) {
    if constexpr (immediate) {
        r = step.immediate;
    } else {
        Value* right = nullptr;
        if (!variables.find(step.rightSource, step.right, right) || right->kind != ValueKind::Integer)
            return false;
        r = right->integer;
    }
    return true;
}

// The two Integer operands of a fast step; false when they are not both Integers.
template <bool immediate>
TAVOMIRE_ALWAYS_INLINE bool fastOperands(const FusedStep& step, const FastVariables& variables, int64_t& l,
                                         int64_t& r) {
    Value* left = nullptr;
    if (!variables.find(step.leftSource, step.left, left) || left->kind != ValueKind::Integer)
        return false;
    l = left->integer;
    return fastRight<immediate>(step, variables, r);
}

// What a fast fused step leaves with its operands taken as the reals a and b (see runFast), as
// numberResult gives it: the step to go on at, or null, with nothing changed, when the stored variable
// is not a Real one.
template <FusedShape shape, Opcode op>
TAVOMIRE_ALWAYS_INLINE const Step* realResult(const FusedStep& step, const FastVariables& variables, double a,
                                              double b, const Step* ip, const Step* jumpTo,
                                              ValueStack& stack) {
    if constexpr (shape == FusedShape::CompareJump) {
        return detail::compare<op>(a, b) ? ip + 3 : jumpTo;
    } else {
        const double result = detail::realArithmetic<op>(a, b);
        if constexpr (shape == FusedShape::Operate) {
            Value& top = stack.emplaceInRoom();
            top.kind = ValueKind::Real;
            top.real = result;
            return ip + 2;
        } else {
            Value* stored = nullptr;
            if (!variables.find(static_cast<OperandSource>(step.storeScope), step.store, stored) ||
                stored->kind != ValueKind::Real)
                return nullptr;
            stored->real = result;
            return shape == FusedShape::OperateStoreJump ? jumpTo : ip + 3;
        }
    }
}

// The right operand of a fast step as a real when it is a Real constant (immediate) or a Real variable;
// false otherwise.
template <bool immediate>
TAVOMIRE_ALWAYS_INLINE bool realRight(const FusedStep& step, const FastVariables& variables, double& b) {
    if constexpr (immediate) {
        if (!step.realImmediate)
            return false;
        b = step.realValue;
        return true;
    } else {
        Value* right = nullptr;
        if (!variables.find(step.rightSource, step.right, right) || right->kind != ValueKind::Real)
            return false;
        b = right->real;
        return true;
    }
}

// A fast fused step with a Real operand, or a /: the operands taken as doubles, with the results
// numberResult gives. Its Load was just fetched (ip is past it); `jumpTo` is its jump's target. Gives
// the step to go on at, or null, with nothing changed, when an operand is neither an Integer nor a Real
// or the stored variable is not a Real one.
template <FusedShape shape, Opcode op, bool immediate>
TAVOMIRE_ALWAYS_INLINE const Step* runFastReal(const FusedStep& step, const FastVariables& variables,
                                               const Value& left, const Step* ip, const Step* jumpTo,
                                               ValueStack& stack) {
    double a = 0.0, b = 0.0;
    bool real = op == Opcode::Div;
    if (left.kind == ValueKind::Real) {
        a = left.real;
        real = true;
    } else if (left.kind == ValueKind::Integer) {
        a = static_cast<double>(left.integer);
    } else {
        return nullptr;
    }
    if constexpr (immediate) {
        b = step.realImmediate ? step.realValue : static_cast<double>(step.immediate);
        real = real || step.realImmediate;
    } else {
        Value* right = nullptr;
        if (!variables.find(step.rightSource, step.right, right))
            return nullptr;
        if (right->kind == ValueKind::Real) {
            b = right->real;
            real = true;
        } else if (right->kind == ValueKind::Integer) {
            b = static_cast<double>(right->integer);
        } else {
            return nullptr;
        }
    }
    if (!real)
        return nullptr; // two Integers: the Integer form decides
    return realResult<shape, op>(step, variables, a, b, ip, jumpTo, stack);
}

// The same, out of line: the Integer forms of + - * and the comparisons keep their code short. (The
// variables are copied, so that the dispatch loop can keep its own in registers.)
template <FusedShape shape, Opcode op, bool immediate>
TAVOMIRE_NEVER_INLINE const Step* runFastRealApart(const FusedStep& step, const FastVariables variables,
                                                   const Value& left, const Step* ip, const Step* jumpTo,
                                                   ValueStack& stack) {
    return runFastReal<shape, op, immediate>(step, variables, left, ip, jumpTo, stack);
}

// A fast fused step (see FusedStep::fast), whose Load was just fetched (ip is past it); `jumpTo` is its
// jump's target. Sets the step to go on at in `next`; false, with nothing changed, when an operand or
// the stored variable is not one these forms take (the general step then decides). An Operate step
// pushes its result. (The out-of-line forms take the step pointer and give the next by value, so that
// the dispatch loop can keep its own in a register.)
template <FusedShape shape, Opcode op, bool immediate>
TAVOMIRE_ALWAYS_INLINE bool runFast(const FusedStep& step, const FastVariables& variables, const Step* ip,
                                    const Step* jumpTo, ValueStack& stack, const Step*& next) {
    Value* left = nullptr;
    if (!variables.find(step.leftSource, step.left, left))
        return false;
    int64_t r = 0;
    if constexpr (op == Opcode::Div) {
        next = runFastReal<shape, op, immediate>(step, variables, *left, ip, jumpTo, stack);
        return next != nullptr;
    } else {
        if (left->kind != ValueKind::Integer || (immediate && step.realImmediate) ||
            !fastRight<immediate>(step, variables, r)) {
            // Two Reals, in line (not marked unlikely, which would have their code made small and
            // slow); the mixed forms out of line.
            double b = 0.0;
            if (left->kind == ValueKind::Real && realRight<immediate>(step, variables, b)) {
                next = realResult<shape, op>(step, variables, left->real, b, ip, jumpTo, stack);
                return next != nullptr;
            }
            next = runFastRealApart<shape, op, immediate>(step, variables, *left, ip, jumpTo, stack);
            return next != nullptr;
        }
        if constexpr (shape == FusedShape::CompareJump) {
            next = detail::compare<op>(left->integer, r) ? ip + 3 : jumpTo;
        } else if constexpr (shape == FusedShape::Operate) {
            NumberResult result;
            integerResult<op>(left->integer, r, result);
            pushNumber(stack, result);
            next = ip + 2;
        } else {
            Value* stored = nullptr;
            if (!variables.find(static_cast<OperandSource>(step.storeScope), step.store, stored) ||
                stored->kind != ValueKind::Integer)
                return false;
            NumberResult result;
            integerResult<op>(left->integer, r, result);
            stored->integer = result.integer;
            next = shape == FusedShape::OperateStoreJump ? jumpTo : ip + 3;
        }
        return true;
    }
}

// A Top step: the stack's top combined in place with a constant (immediate) or a local or global, as
// the PushConst or Load and the operation after it would leave it; false, with nothing changed, when
// the operands need the plain instructions.
template <Opcode op, bool immediate>
TAVOMIRE_ALWAYS_INLINE bool runTop(const Step& step, const Value* constants, size_t constantCount,
                                   const FastVariables& variables, ValueStack& stack) {
    if (stack.empty())
        return false;
    const uint32_t slot = slotOf(step);
    const Value* right = nullptr;
    if constexpr (immediate) {
        if (slot >= constantCount)
            return false;
        right = constants + slot;
    } else {
        Value* variable = nullptr;
        if (!variables.find(static_cast<OperandSource>(step.scope), slot, variable))
            return false;
        right = variable;
    }
    return numbersInPlace<op>(stack.back(), *right);
}

// An AddStore to DivStore step: the stack's two top values combined and stored into the variable the
// step names, a local or one of the program's own globals, as the operation and the Store after it
// would leave them; false, with nothing changed, when the operands or the variable need those steps.
template <Opcode op>
TAVOMIRE_ALWAYS_INLINE bool operateAndStore(ValueStack& stack, const FastVariables& variables,
                                            const Step& step) {
    Value* var = nullptr;
    if (!stack.holds(2) || !variables.find(static_cast<OperandSource>(step.scope), slotOf(step), var) ||
        !storeArithmetic<op>(*var, stack.end()[-2], stack.end()[-1]))
        return false;
    stack.pop_back();
    stack.pop_back();
    return true;
}

} // namespace

void Engine::update(double dt) {
    clock += dt;
    const size_t existing = tasks.size();
    size_t newTasksRun = 0;
    // The count is read again at every step: tasks started during the pass run in it too, up to a
    // bound, so that tasks starting tasks cannot keep one update going forever.
    for (size_t i = 0; i < tasks.size(); ++i) {
        Task& task = *tasks[i];
        if (task.stopped || clock < task.wakeTime)
            continue;
        if (i >= existing) {
            if (newTasksRun == kMaxNewTasksPerUpdate) {
                std::fprintf(stderr, "[script] more than 1000 tasks started in one update; the rest wait for "
                                     "the next update\n");
                break;
            }
            ++newTasksRun;
        }
        runTask(task);
    }
    std::erase_if(tasks, [](const std::unique_ptr<Task>& t) { return t->stopped; });
    m_refusedTaskReported = false;
}

void Engine::reportError(Task& task, const char* message) {
    int32_t line = 0;
    if (!task.frames.empty() && task.program < programs.size()) {
        const Frame& frame = task.frames.back();
        const Program& program = programs[task.program];
        if (frame.routine < program.routines.size()) {
            const auto& code = program.routines[frame.routine].code;
            if (frame.pc > 0 && frame.pc - 1 < code.size())
                line = code[frame.pc - 1].line;
        }
    }
    std::fprintf(stderr, "[script] %s line %d: %s (task stopped)\n", task.name.c_str(), line, message);
    task.stopped = true;
}

void Engine::runTask(Task& task) {
    if (task.stopped)
        return;
    try {
        runSteps(task, kSliceInstructions);
    } catch (const ScriptError& error) {
        reportError(task, error.what());
    } catch (const std::bad_alloc&) {
        reportError(task, "out of memory");
    } catch (const std::length_error&) {
        reportError(task, "out of memory");
    }
}

// The program the task runs in, or null when it cannot go on now: asleep until its wake time (only a
// native puts a task to sleep), or stopped because it has nothing left to run.
Program* Engine::runnableProgram(Task& task) {
    if (clock < task.wakeTime)
        return nullptr;
    if (task.frames.empty() || task.program >= programs.size()) {
        task.stopped = true;
        return nullptr;
    }
    Program& program = programs[task.program];
    if (task.frames.back().routine >= program.routines.size())
        throw ScriptError("bad routine");
    return &program;
}

// The last instructions of a slice, and anything unusual (a frame beyond its code, a jump past a
// routine's end): one instruction at a time, each looked up afresh and counted against the slice.
void Engine::runCounted(Task& task, uint32_t budget) {
    for (;;) {
        const Program* program = runnableProgram(task);
        if (!program)
            return;
        Frame& frame = task.frames.back();
        const Routine& routine = program->routines[frame.routine];
        if (budget == 0) {
            task.wakeTime = clock + 0.000001;
            return;
        }
        --budget;
        if (frame.pc >= routine.code.size())
            throw ScriptError("ran off the end of " + routine.name);
        // A copy: a native may append programs.
        const Instruction ins = routine.code[frame.pc++];
        execute(task, ins);
        if (task.stopped)
            return;
    }
}

// Whether every Reference among a call's arguments can be followed as the call binds it (see
// bindArguments).
bool Engine::referencesResolvable(Task& task, const Routine& routine, const Value* args, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (args[i].kind == ValueKind::Reference && !(i < routine.byRef.size() && routine.byRef[i]) &&
            !callerLocal(task, args[i]) && !referencedVariable(task, args[i]))
            return false;
    return true;
}

namespace {

// Binds arguments none of which is a Reference to the new locals by the store rule.
TAVOMIRE_ALWAYS_INLINE void bindPlainArguments(Value* args, Value* locals, size_t count) {
    for (size_t i = 0; i < count; ++i)
        storeInto(locals[i], args[i]); // the argument leaves the stack after
}

} // namespace

// Binds a call's arguments to the new locals by the store rule: a Reference stays one for a
// by-reference parameter and is followed for any other.
void Engine::bindArguments(Task& task, const Routine& routine, Value* args, Value* locals, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Value& arg = args[i];
        Value& local = locals[i];
        if (arg.kind == ValueKind::Reference) {
            if (i < routine.byRef.size() && routine.byRef[i]) {
                local = arg;
                continue;
            }
            const Value* known = callerLocal(task, arg);
            const Value& source = known ? *known : *referencedVariable(task, arg);
            if (local.kind == ValueKind::Integer && source.kind == ValueKind::Integer)
                local.integer = source.integer;
            else
                local.assign(source);
        } else if (local.kind == ValueKind::Integer && arg.kind == ValueKind::Integer) {
            local.integer = arg.integer;
        } else {
            local.assign(std::move(arg));
        }
    }
}

// The common call, as callRoutine makes it, set up from the routine's call plan: false, with nothing
// changed, when callRoutine must decide (an error to report, an argument reference that cannot be
// followed, a routine whose plan is not made).
TAVOMIRE_ALWAYS_INLINE bool Engine::enterRoutine(Task& task, const Routine& routine, uint32_t routineIndex,
                                                 int32_t count) {
    const auto argCount = static_cast<uint32_t>(std::max(count, 0));
    ValueStack& stack = task.stack;
    if (!stack.holds(argCount) || task.frames.size() >= kMaxFrames)
        return false;
    const CallPlan& plan = routine.callPlan;
    const size_t localCount = plan.localKinds.size();
    if (localCount != routine.localTypes.size())
        return false;
    const size_t bound = std::min<size_t>(argCount, plan.boundParams);
    Value* const args = stack.end() - argCount;
    // Plain: no argument is a Reference. Simple: each argument a value, or a Reference to a caller's
    // local for a by-value parameter.
    bool plain = true, simple = true;
    for (size_t i = 0; i < bound; ++i) {
        if (args[i].kind != ValueKind::Reference)
            continue;
        plain = false;
        if ((i < routine.byRef.size() && routine.byRef[i]) || !callerLocal(task, args[i]))
            simple = false;
    }
    if (!simple && !referencesResolvable(task, routine, args, bound))
        return false;
    // The new locals follow the caller's; growing may move them, so references are followed after.
    const size_t localBase = task.locals.size();
    Value* const locals = task.locals.appendKinds(plan.localKinds.data(), localCount);
    if (plain) {
        bindPlainArguments(args, locals, bound);
    } else if (simple) {
        for (size_t i = 0; i < bound; ++i) {
            Value& arg = args[i];
            const Value& source = arg.kind == ValueKind::Reference ? *callerLocal(task, arg) : arg;
            if (locals[i].kind == ValueKind::Integer && source.kind == ValueKind::Integer)
                locals[i].integer = source.integer;
            else if (&source == &arg)
                locals[i].assign(std::move(arg));
            else
                locals[i].assign(source);
        }
    } else {
        bindArguments(task, routine, args, locals, bound);
    }
    stack.drop(argCount);
    task.frames.push(routineIndex, localBase, localCount);
    return true;
}

// The call of a one-argument OperateCall step, whose argument is an Integer: as enterRoutine makes it
// when the routine's first parameter is an Integer local; false, with nothing changed, otherwise.
TAVOMIRE_ALWAYS_INLINE bool Engine::enterWithInteger(Task& task, const Routine& routine,
                                                     uint32_t routineIndex, int64_t argument) {
    const CallPlan& plan = routine.callPlan;
    const size_t localCount = plan.localKinds.size();
    if (!plan.integerFirstParam || routine.steps.empty() || task.frames.size() >= kMaxFrames ||
        localCount != routine.localTypes.size())
        return false;
    const size_t localBase = task.locals.size();
    task.locals.appendKinds(plan.localKinds.data(), localCount)->integer = argument;
    task.frames.push(routineIndex, localBase, localCount);
    return true;
}

namespace {

// The variable a Store step names when it is a plain Store into an Integer local of the frame, which
// a call's Integer result may go straight into; null otherwise.
TAVOMIRE_ALWAYS_INLINE Value* integerLocalStored(const Step& step, const FastVariables& variables) {
    if (step.kind != StepKind::Store || step.scope != Scope::Local)
        return nullptr;
    Value* const var = variables.find(OperandSource::Local, slotOf(step));
    return var && var->kind == ValueKind::Integer ? var : nullptr;
}

// The common return, as returnFromRoutine makes it: false, with nothing changed, when the task's
// first frame returns or the result is a Reference to follow.
TAVOMIRE_ALWAYS_INLINE bool leaveRoutine(Task& task, const Routine& routine) {
    if (task.frames.size() < 2)
        return false;
    const Frame& frame = task.frames.back();
    Value* result = nullptr;
    if (routine.hasResult && routine.resultSlot < frame.localCount) {
        result = &task.locals[frame.base + routine.resultSlot];
        if (result->kind == ValueKind::Reference)
            return false;
    }
    if (result)
        task.stack.push_back(std::move(*result));
    else
        task.stack.emplace_back(); // a procedure gives nil
    task.locals.truncate(frame.base);
    task.frames.pop_back();
    return true;
}

} // namespace

// The main loop dispatches through a table of label addresses where the compiler has them (each step
// jumps straight to the next one's code), through the switch elsewhere; TAVOMIRE_SWITCH_DISPATCH
// asks for the switch everywhere, to build and test that form on any compiler.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(TAVOMIRE_SWITCH_DISPATCH)
#define TAVOMIRE_LABEL_DISPATCH 1
#endif
#ifdef TAVOMIRE_LABEL_DISPATCH
#define TAVOMIRE_CASE(name)                                                                                  \
    case StepKind::name:                                                                                     \
        step_##name
#define TAVOMIRE_NEXT()                                                                                      \
    do {                                                                                                     \
        goto* kStepCode[static_cast<uint8_t>((ip++)->kind)];                                                 \
    } while (false)
#else
#define TAVOMIRE_CASE(name) case StepKind::name
#define TAVOMIRE_NEXT() continue
#endif

// The main loop. Between the points where control can leave the straight line (jumps, calls,
// returns, natives) an instruction is fetched and run, nothing more: arriving at such a point charges
// the slice with the whole straight run that starts there (Step::run), and when the slice has less
// left, runCounted takes over. Each routine ends in a guard step, so running off its end needs no
// test per instruction either.
void Engine::runSteps(Task& task, uint32_t budget) {
#ifdef TAVOMIRE_LABEL_DISPATCH
#define TAVOMIRE_STEP_CODE(name) &&step_##name,
    static const void* const kStepCode[] = {TAVOMIRE_STEP_KINDS(TAVOMIRE_STEP_CODE)};
#undef TAVOMIRE_STEP_CODE
    static_assert(std::size(kStepCode) == static_cast<size_t>(StepKind::Count));
#endif
    ValueStack& stack = task.stack;
    // The innermost frame and the step to run next (ip), kept here while the steps run: frame->pc is
    // brought up to date before anything that can fail or leave the straight line, so that an error
    // names its instruction.
    Frame* frame = nullptr;
    const Step* ip = nullptr;
    {
        for (;;) {
            // Everything is looked up afresh on starting and after a native, which may add programs,
            // change the task's frames or put it to sleep.
            Program* const runnable = runnableProgram(task);
            if (!runnable)
                return;
            Program& program = *runnable;
            const FastVariables programVariables{nullptr, 0, program.globals.data(), program.globals.size(),
                                                 program.globalLevelVars.size()};
            FastVariables variables = programVariables;
            Routine* const routines = program.routines.data();
            const size_t routineCount = program.routines.size();
            const Value* const constants = program.constants.data();
            const size_t constantCount = program.constants.size();
            Routine* routine = nullptr;
            const Step* steps = nullptr;
            const FusedStep* fused = nullptr;

// The index of the step to run next, as the frame keeps it.
#define TAVOMIRE_PC() static_cast<uint32_t>(ip - steps)
// Makes room for one more value on the stack; growing may fail, so the pc is brought up to date first.
#define TAVOMIRE_STACK_ROOM()                                                                                \
    do {                                                                                                     \
        if (stack.full()) {                                                                                  \
            frame->pc = TAVOMIRE_PC();                                                                       \
            stack.reserveMore(1);                                                                            \
        }                                                                                                    \
    } while (false)
// Charges the straight run starting at ip, or leaves the rest of the slice to runCounted.
#define TAVOMIRE_ARRIVE()                                                                                    \
    do {                                                                                                     \
        const uint32_t run = ip->run;                                                                        \
        if (run > budget)                                                                                    \
            goto counted;                                                                                    \
        budget -= run;                                                                                       \
    } while (false)
// Takes up the task's innermost frame when its routine is linked and its pc lies within it: a frame
// returned to, or one just entered (the locals may have moved).
#define TAVOMIRE_RESUME_FRAME()                                                                              \
    do {                                                                                                     \
        TAVOMIRE_RESUME_FRAME_UNCHARGED();                                                                   \
        TAVOMIRE_ARRIVE();                                                                                   \
    } while (false)
// The same without charging the straight run at the frame's pc, which the caller then does itself.
#define TAVOMIRE_RESUME_FRAME_UNCHARGED()                                                                    \
    do {                                                                                                     \
        frame = &task.frames.back();                                                                         \
        routine = routines + frame->routine;                                                                 \
        steps = routine->steps.data();                                                                       \
        fused = routine->fused.data();                                                                       \
        variables.locals = task.locals.data() + frame->base;                                                 \
        variables.localCount = frame->localCount;                                                            \
        ip = steps + frame->pc;                                                                              \
    } while (false)
// A call's result, just returned to a frame taken up uncharged: when it is an Integer and the step at ip
// a plain Store into an Integer local, it goes straight there and the run from the Store is charged as
// arriving at it would, the Store included; otherwise nothing happens and the caller pushes the result.
// (No do-while around it: TAVOMIRE_NEXT may be a continue.)
#define TAVOMIRE_STORE_INTEGER_RESULT(isInteger, result)                                                     \
    if (Value* const target = (isInteger) ? integerLocalStored(*ip, variables) : nullptr;                    \
        target && ip->run <= budget) {                                                                       \
        budget -= ip->run;                                                                                   \
        target->integer = (result);                                                                          \
        ++ip;                                                                                                \
        TAVOMIRE_NEXT();                                                                                     \
    }
// Takes up any innermost frame: links its routine when needed, and leaves a pc beyond the routine's
// end to runCounted, which reports it.
#define TAVOMIRE_TAKE_FRAME()                                                                                \
    do {                                                                                                     \
        Routine& taken = routines[task.frames.back().routine];                                               \
        if (taken.steps.size() != taken.code.size() + 1)                                                     \
            linkRoutine(taken, program);                                                                     \
        if (task.frames.back().pc > taken.code.size()) {                                                     \
            frame = &task.frames.back();                                                                     \
            goto countedFromFrame;                                                                           \
        }                                                                                                    \
        TAVOMIRE_RESUME_FRAME();                                                                             \
    } while (false)

// The step being run: the one before the next.
#define step (ip - 1)
            int64_t operationResult = 0; // an OperateCall or OperateReturn step's result
            TAVOMIRE_TAKE_FRAME();
            for (;;) {
                switch ((ip++)->kind) {
                    TAVOMIRE_CASE(PushConst) : plainPushConst : {
                        const uint32_t slot = slotOf(*step);
                        if (slot >= constantCount)
                            goto general;
                        TAVOMIRE_STACK_ROOM();
                        pushCopy(stack, constants[slot]);
                        TAVOMIRE_NEXT();
                    }
                    TAVOMIRE_CASE(Load) : plainLoad : {
                        const Value* var = directVariable(variables.locals, variables.localCount, program,
                                                          levelVars, step->scope, slotOf(*step));
                        if (!var || var->kind == ValueKind::Reference)
                            goto general; // a Load never calls out
                        TAVOMIRE_STACK_ROOM();
                        pushCopy(stack, *var);
                        TAVOMIRE_NEXT();
                    }
                    TAVOMIRE_CASE(FusedLoad) : fusedLoad : TAVOMIRE_STACK_ROOM();
                    {
                        frame->pc = TAVOMIRE_PC() + 2; // past the operation, which joining strings may fail
                        const FusedRun ran =
                            runFusedStep(fusedOf(fused, steps, step), ip, steps, variables.locals,
                                         variables.localCount, program, levelVars, stack);
                        if (!ran.next)
                            goto plainLoad;
                        ip = ran.next;
                        if (ran.jumped)
                            TAVOMIRE_ARRIVE();
                    }
                    TAVOMIRE_NEXT();
#define TAVOMIRE_FAST_STEP(shape, op, immediate, name)                                                       \
    TAVOMIRE_CASE(name) : if (FusedShape::shape == FusedShape::Operate) TAVOMIRE_STACK_ROOM();               \
    {                                                                                                        \
        const FusedStep& fusedStep = fusedOf(fused, steps, step);                                            \
        const Step* next = nullptr;                                                                          \
        if (!runFast<FusedShape::shape, Opcode::op, immediate>(fusedStep, variables, ip,                     \
                                                               steps + step->count, stack, next))            \
            goto fusedLoad;                                                                                  \
        ip = next;                                                                                           \
    }                                                                                                        \
    if (FusedShape::shape == FusedShape::CompareJump || FusedShape::shape == FusedShape::OperateStoreJump)   \
        TAVOMIRE_ARRIVE();                                                                                   \
    TAVOMIRE_NEXT();
#define TAVOMIRE_FAST_STEPS(shape, op)                                                                       \
    TAVOMIRE_FAST_STEP(shape, op, false, shape##op)                                                          \
    TAVOMIRE_FAST_STEP(shape, op, true, shape##op##Immediate)
                    TAVOMIRE_FAST_STEPS(CompareJump, Eq)
                    TAVOMIRE_FAST_STEPS(CompareJump, Ne)
                    TAVOMIRE_FAST_STEPS(CompareJump, Lt)
                    TAVOMIRE_FAST_STEPS(CompareJump, Gt)
                    TAVOMIRE_FAST_STEPS(CompareJump, Le)
                    TAVOMIRE_FAST_STEPS(CompareJump, Ge)
                    TAVOMIRE_FAST_STEPS(Operate, Add)
                    TAVOMIRE_FAST_STEPS(Operate, Sub)
                    TAVOMIRE_FAST_STEPS(Operate, Mul)
                    TAVOMIRE_FAST_STEPS(Operate, Div)
                    TAVOMIRE_FAST_STEPS(OperateStore, Add)
                    TAVOMIRE_FAST_STEPS(OperateStore, Sub)
                    TAVOMIRE_FAST_STEPS(OperateStore, Mul)
                    TAVOMIRE_FAST_STEPS(OperateStore, Div)
                    TAVOMIRE_FAST_STEPS(OperateStoreJump, Add)
                    TAVOMIRE_FAST_STEPS(OperateStoreJump, Sub)
                    TAVOMIRE_FAST_STEPS(OperateStoreJump, Mul)
                    TAVOMIRE_FAST_STEPS(OperateStoreJump, Div)
#undef TAVOMIRE_FAST_STEPS
#undef TAVOMIRE_FAST_STEP
// A Top step that cannot compute in place runs as its PushConst or Load.
#define TAVOMIRE_TOP_STEPS(op)                                                                               \
    TAVOMIRE_CASE(Top##op)                                                                                   \
        : if (!runTop<Opcode::op, false>(*step, constants, constantCount, variables, stack)) goto plainLoad; \
    ++ip;                                                                                                    \
    TAVOMIRE_NEXT();                                                                                         \
    TAVOMIRE_CASE(Top##op##Immediate)                                                                        \
        : if (!runTop<Opcode::op, true>(*step, constants, constantCount, variables,                          \
                                        stack)) goto plainPushConst;                                         \
    ++ip;                                                                                                    \
    TAVOMIRE_NEXT();
                    TAVOMIRE_TOP_STEPS(Add)
                    TAVOMIRE_TOP_STEPS(Sub)
                    TAVOMIRE_TOP_STEPS(Mul)
                    TAVOMIRE_TOP_STEPS(Div)
#undef TAVOMIRE_TOP_STEPS
// The fast OperateCall and OperateReturn steps compute their Integer result into operationResult and
// go on at operateCall or operateReturn below.
#define TAVOMIRE_INTEGER_RESULT(op, immediate, name, then)                                                   \
    TAVOMIRE_CASE(name) : {                                                                                  \
        int64_t l = 0, r = 0;                                                                                \
        if (!fastOperands<immediate>(fused[ip - 1 - steps], variables, l, r))                                \
            goto fusedLoad;                                                                                  \
        NumberResult result;                                                                                 \
        integerResult<Opcode::op>(l, r, result);                                                             \
        operationResult = result.integer;                                                                    \
        goto then;                                                                                           \
    }
#define TAVOMIRE_INTEGER_RESULTS(shape, op, then)                                                            \
    TAVOMIRE_INTEGER_RESULT(op, false, shape##op, then)                                                      \
    TAVOMIRE_INTEGER_RESULT(op, true, shape##op##Immediate, then)
                    TAVOMIRE_INTEGER_RESULTS(OperateCall, Add, operateCall)
                    TAVOMIRE_INTEGER_RESULTS(OperateCall, Sub, operateCall)
                    TAVOMIRE_INTEGER_RESULTS(OperateCall, Mul, operateCall)
                    TAVOMIRE_INTEGER_RESULTS(OperateReturn, Add, operateReturn)
                    TAVOMIRE_INTEGER_RESULTS(OperateReturn, Sub, operateReturn)
                    TAVOMIRE_INTEGER_RESULTS(OperateReturn, Mul, operateReturn)
#undef TAVOMIRE_INTEGER_RESULTS
#undef TAVOMIRE_INTEGER_RESULT
                operateCall : {
                    // The Integer operationResult is the call's argument; when the call needs the full rules,
                    // it is pushed and the Call runs as usual.
                    ip += 3; // past the Call
                    frame->pc = TAVOMIRE_PC();
                    const uint32_t called = slotOf(ip[-1]);
                    if (called < routineCount &&
                        enterWithInteger(task, routines[called], called, operationResult)) {
                        TAVOMIRE_RESUME_FRAME();
                        TAVOMIRE_NEXT();
                    }
                    --ip;
                    TAVOMIRE_STACK_ROOM();
                    pushNumber(stack, {ValueKind::Integer, operationResult, 0.0});
                    TAVOMIRE_NEXT();
                }
                operateReturn : {
                    // The Integer result in operationResult is stored into the function's result and
                    // returned, as the OperateStore and Return steps would do; the task's first frame,
                    // a result that is no Integer variable and a slice ending at the Return take them.
                    const FusedStep& returning = fused[ip - 1 - steps];
                    const Value* stored = variables.find(OperandSource::Local, returning.store);
                    const bool throughJump = returning.target != TAVOMIRE_PC() + 3;
                    if (!stored || stored->kind != ValueKind::Integer || task.frames.size() < 2 ||
                        (throughJump && steps[returning.target].run > budget))
                        goto fusedLoad;
                    if (throughJump)
                        budget -= steps[returning.target].run;
                    TAVOMIRE_STACK_ROOM();
                    task.locals.truncate(frame->base);
                    task.frames.pop_back();
                    TAVOMIRE_RESUME_FRAME_UNCHARGED();
                    TAVOMIRE_STORE_INTEGER_RESULT(true, operationResult)
                    pushNumber(stack, {ValueKind::Integer, operationResult, 0.0});
                    TAVOMIRE_ARRIVE();
                    TAVOMIRE_NEXT();
                }
                    TAVOMIRE_CASE(StoreReturn) : {
                        // Store, then Return as leaveRoutine makes it: the stack's top, after the store
                        // rule, is the result. The task's first frame, a result that is a Reference and
                        // a slice ending at the Return take the plain steps.
                        const auto returnAt = static_cast<uint32_t>(step->count);
                        const uint32_t slot = slotOf(*step);
                        if (stack.empty() || task.frames.size() < 2 || slot >= variables.localCount)
                            goto plainStore;
                        Value& top = stack.back();
                        Value& result = variables.locals[slot];
                        if (top.kind == ValueKind::Reference || result.kind == ValueKind::Reference)
                            goto plainStore;
                        if (returnAt != TAVOMIRE_PC()) { // through a Jump, which charges the Return
                            if (steps[returnAt].run > budget)
                                goto plainStore;
                            budget -= steps[returnAt].run;
                        }
                        if (top.kind != result.kind ||
                            (top.kind != ValueKind::Integer && top.kind != ValueKind::Real)) {
                            storeInto(result, top);
                            top = std::move(result);
                        }
                        task.locals.truncate(frame->base);
                        task.frames.pop_back();
                        TAVOMIRE_RESUME_FRAME();
                        TAVOMIRE_NEXT();
                    }
                    TAVOMIRE_CASE(Store) : plainStore : {
                        if (stack.empty())
                            goto general;
                        Value* var = directVariable(variables.locals, variables.localCount, program,
                                                    levelVars, step->scope, slotOf(*step));
                        if (!var || var->kind == ValueKind::Reference)
                            goto general;
                        storeInto(*var, stack.back());
                        stack.pop_back();
                        TAVOMIRE_NEXT();
                    }
#define TAVOMIRE_OPERATION(op)                                                                               \
    TAVOMIRE_CASE(op) : if (!operateInPlace<Opcode::op>(stack)) goto general;                                \
    TAVOMIRE_NEXT();
// The same for the operations an AddStore to DivStore step falls back to.
#define TAVOMIRE_ARITHMETIC(op)                                                                              \
    TAVOMIRE_CASE(op) : plain##op : if (!operateInPlace<Opcode::op>(stack)) goto general;                    \
    TAVOMIRE_NEXT();
                    TAVOMIRE_CASE(Add)
                        : plainAdd : if (stack.holds(2) &&
                                         numbersInPlace<Opcode::Add>(stack.end()[-2], stack.end()[-1])) {
                        stack.pop_back();
                        TAVOMIRE_NEXT();
                    }
                    frame->pc = TAVOMIRE_PC(); // adding strings may fail
                    if (!operateInPlace<Opcode::Add>(stack))
                        goto general;
                    TAVOMIRE_NEXT();
                    TAVOMIRE_ARITHMETIC(Sub)
                    TAVOMIRE_ARITHMETIC(Mul)
                    TAVOMIRE_ARITHMETIC(Div)
                    TAVOMIRE_OPERATION(Eq)
                    TAVOMIRE_OPERATION(Ne)
                    TAVOMIRE_OPERATION(Lt)
                    TAVOMIRE_OPERATION(Gt)
                    TAVOMIRE_OPERATION(Le)
                    TAVOMIRE_OPERATION(Ge)
#undef TAVOMIRE_ARITHMETIC
#undef TAVOMIRE_OPERATION
// An operation stored at once skips its Store; when it cannot, both run as usual.
#define TAVOMIRE_OPERATION_STORE(op)                                                                         \
    TAVOMIRE_CASE(op##Store) : if (!operateAndStore<Opcode::op>(stack, variables, *step)) goto plain##op;    \
    ++ip;                                                                                                    \
    TAVOMIRE_NEXT();
                    TAVOMIRE_OPERATION_STORE(Add)
                    TAVOMIRE_OPERATION_STORE(Sub)
                    TAVOMIRE_OPERATION_STORE(Mul)
                    TAVOMIRE_OPERATION_STORE(Div)
#undef TAVOMIRE_OPERATION_STORE
                    TAVOMIRE_CASE(LoadArgument) : {
                        // Pushed as a PushRef would be when the variable holds a Reference, else its
                        // value, which the call would read.
                        const uint32_t slot = slotOf(*step);
                        if (slot >= variables.localCount ||
                            variables.locals[slot].kind == ValueKind::Reference)
                            goto pushRef;
                        TAVOMIRE_STACK_ROOM();
                        pushCopy(stack, variables.locals[slot]);
                        TAVOMIRE_NEXT();
                    }
                    TAVOMIRE_CASE(PushRef) : pushRef : {
                        // As Value::reference makes it, built in place.
                        TAVOMIRE_STACK_ROOM();
                        Value& ref = stack.emplaceInRoom();
                        ref.kind = ValueKind::Reference;
                        ref.refScope = step->scope;
                        ref.refDepth = static_cast<uint32_t>(task.frames.size() - 1);
                        ref.refSlot = slotOf(*step);
                        TAVOMIRE_NEXT();
                    }
                    TAVOMIRE_CASE(Jump) : ip = steps + slotOf(*step);
                    TAVOMIRE_ARRIVE();
                    TAVOMIRE_NEXT();
                    TAVOMIRE_CASE(JumpIfFalse) : TAVOMIRE_CASE(JumpIfFalseOut) : {
                        if (stack.empty())
                            goto general;
                        const bool truth = stack.back().truth();
                        stack.pop_back();
                        if (!truth) {
                            if (step->kind == StepKind::JumpIfFalseOut) {
                                frame->pc = slotOf(*step);
                                goto countedFromFrame; // reports running off the end in its turn
                            }
                            ip = steps + slotOf(*step);
                        }
                        TAVOMIRE_ARRIVE();
                        TAVOMIRE_NEXT();
                    }
                    TAVOMIRE_CASE(JumpOut) : frame->pc = slotOf(*step);
                    goto countedFromFrame; // reports running off the end in its turn
                    TAVOMIRE_CASE(Call) : {
                        frame->pc = TAVOMIRE_PC();
                        // A routine with steps is linked, as every routine of an added program is.
                        const uint32_t called = slotOf(*step);
                        if (called < routineCount && !routines[called].steps.empty() &&
                            enterRoutine(task, routines[called], called, step->count)) {
                            TAVOMIRE_RESUME_FRAME();
                            TAVOMIRE_NEXT();
                        }
                        callRoutine(task, called, static_cast<uint32_t>(std::max(step->count, 0)));
                        TAVOMIRE_TAKE_FRAME();
                        TAVOMIRE_NEXT();
                    }
                    TAVOMIRE_CASE(Return) : frame->pc = TAVOMIRE_PC();
                    if (!leaveRoutine(task, *routine)) {
                        returnFromRoutine(task);
                        if (task.stopped)
                            return;
                    }
                    // The caller ran before its call, so its routine is linked and its pc within it.
                    TAVOMIRE_RESUME_FRAME();
                    TAVOMIRE_NEXT();
                    TAVOMIRE_CASE(CallNative) : {
                        frame->pc = TAVOMIRE_PC();
                        const size_t frameCount = task.frames.size();
                        const uint32_t routineIndex = frame->routine;
                        const Program* const programsBefore = programs.data();
                        frame = nullptr;
                        // The result's block closes before the jump to the next step: a computed jump may
                        // not leave the scope of a value with a destructor.
                        {
                            Value result = callNative(task, slotOf(*step),
                                                      static_cast<uint32_t>(std::max(step->count, 0)));
                            // The usual native leaves the programs, the frames and the task's waking as
                            // they were: go on here; otherwise look everything up again.
                            if (task.stopped || programs.data() != programsBefore ||
                                task.frames.size() != frameCount ||
                                task.frames.back().routine != routineIndex || clock < task.wakeTime) {
                                push(task, std::move(result));
                                if (task.stopped)
                                    return;
                                break;
                            }
                            TAVOMIRE_RESUME_FRAME_UNCHARGED();
                            // As TAVOMIRE_STORE_INTEGER_RESULT, without jumping from inside the block.
                            if (Value* const target = result.kind == ValueKind::Integer
                                                          ? integerLocalStored(*ip, variables)
                                                          : nullptr;
                                target && ip->run <= budget) {
                                budget -= ip->run;
                                target->integer = result.integer;
                                ++ip;
                            } else {
                                push(task, std::move(result));
                                goto nativePushed;
                            }
                        }
                        TAVOMIRE_NEXT();
                    nativePushed:
                        TAVOMIRE_ARRIVE();
                        TAVOMIRE_NEXT();
                    }
                    TAVOMIRE_CASE(Guard) : frame->pc = static_cast<uint32_t>(routine->code.size());
                    throw ScriptError("ran off the end of " + routine->name);
                    TAVOMIRE_CASE(General)
                        : default : general :
                        // Everything else, and the cases above whose operands need the full rules.
                        frame->pc = TAVOMIRE_PC();
                    if (frame->pc > routine->code.size())
                        throw ScriptError("bad instruction"); // code changed after it was linked
                    execute(task, routine->code[frame->pc - 1]);
                    if (task.stopped)
                        return;
                    TAVOMIRE_NEXT();
                }
                break;
            }
            continue;
        counted:
            frame->pc = TAVOMIRE_PC();
        countedFromFrame:
            runCounted(task, budget);
            return;
#undef step
#undef TAVOMIRE_TAKE_FRAME
#undef TAVOMIRE_STACK_ROOM
#undef TAVOMIRE_PC
#undef TAVOMIRE_NEXT
#undef TAVOMIRE_CASE
#undef TAVOMIRE_RESUME_FRAME
#undef TAVOMIRE_RESUME_FRAME_UNCHARGED
#undef TAVOMIRE_STORE_INTEGER_RESULT
#undef TAVOMIRE_ARRIVE
        }
    }
}

void Engine::execute(Task& task, const Instruction ins) {
    const auto slot = static_cast<uint32_t>(ins.operand);
    switch (ins.opcode) {
    case Opcode::PushConst: {
        const Program& program = programs[task.program];
        if (slot >= program.constants.size())
            throw ScriptError("bad constant");
        push(task, program.constants[slot]);
        break;
    }
    case Opcode::Load: {
        const Value& var = resolveSlot(task, ins.scope, slot, currentDepth(task));
        push(task, var.kind == ValueKind::Reference ? deref(task, var) : var);
        break;
    }
    case Opcode::Store: {
        Value v = popValue(task);
        Value& var = resolveVariable(task, ins.scope, slot, currentDepth(task));
        if (var.kind == ValueKind::Integer && v.kind == ValueKind::Integer)
            var.integer = v.integer; // the common case, without copying the whole value
        else
            var.assign(v);
        break;
    }
    case Opcode::GetField: {
        Value v = popValue(task);
        switch (ins.field) {
        case 0:
            push(task, Value::fromReal(v.vector.x));
            break;
        case 1:
            push(task, Value::fromReal(v.vector.y));
            break;
        case 2:
            push(task, Value::fromReal(v.vector.z));
            break;
        default:
            push(task, Value::fromInteger(v.integer));
            break;
        }
        break;
    }
    case Opcode::SetField: {
        Value v = popValue(task);
        Value& var = resolveVariable(task, ins.scope, slot, currentDepth(task));
        if (var.kind != ValueKind::Vector)
            var = Value::fromVector({});
        switch (ins.field) {
        case 0:
            var.vector.x = toFloat(v.asReal());
            break;
        case 1:
            var.vector.y = toFloat(v.asReal());
            break;
        case 2:
            var.vector.z = toFloat(v.asReal());
            break;
        default:
            var.integer = v.asInteger();
            break;
        }
        break;
    }
    case Opcode::PushRef:
        push(task, Value::reference(ins.scope, currentDepth(task), slot));
        break;
    case Opcode::Neg:
        push(task, negate(popValue(task)));
        break;
    case Opcode::Not:
        push(task, complement(popValue(task)));
        break;
    case Opcode::Add:
    case Opcode::Sub:
    case Opcode::Mul:
    case Opcode::Div:
    case Opcode::IntDiv:
    case Opcode::Mod:
    case Opcode::And:
    case Opcode::Or:
    case Opcode::Eq:
    case Opcode::Ne:
    case Opcode::Lt:
    case Opcode::Gt:
    case Opcode::Le:
    case Opcode::Ge: {
        // Two Integers are combined in place, without moving values off the stack.
        auto& stack = task.stack;
        if (stack.size() >= 2 && stack.back().kind == ValueKind::Integer &&
            stack[stack.size() - 2].kind == ValueKind::Integer &&
            integerOperationInPlace(ins.opcode, stack[stack.size() - 2], stack.back().integer)) {
            stack.pop_back();
            break;
        }
        Value r = popValue(task);
        Value l = popValue(task);
        push(task, binaryOperation(ins.opcode, l, r));
        break;
    }
    case Opcode::Jump:
        task.frames.back().pc = slot;
        break;
    case Opcode::JumpIfFalse: {
        if (task.stack.empty())
            throw ScriptError("stack underflow");
        const bool truth = task.stack.back().truth();
        task.stack.pop_back();
        if (!truth)
            task.frames.back().pc = slot;
        break;
    }
    case Opcode::CallNative: {
        Value result = callNative(task, slot, static_cast<uint32_t>(std::max(ins.count, 0)));
        push(task, std::move(result));
        break;
    }
    case Opcode::Call:
        callRoutine(task, slot, static_cast<uint32_t>(std::max(ins.count, 0)));
        break;
    case Opcode::Return:
        returnFromRoutine(task);
        break;
    case Opcode::Pop:
        popValue(task);
        break;
    default:
        throw ScriptError("bad instruction");
    }
}

void Engine::returnFromRoutine(Task& task) {
    const Frame frame = task.frames.back();
    const Routine& routine = programs[task.program].routines[frame.routine];
    Value* result = routine.hasResult && routine.resultSlot < frame.localCount
                        ? &task.locals[frame.base + routine.resultSlot]
                        : nullptr;
    if (result && result->kind == ValueKind::Reference) {
        Value referenced = deref(task, *result);
        *result = std::move(referenced);
    }
    if (task.frames.size() == 1)
        task.stopped = true;
    else if (!result)
        task.stack.emplace_back(); // a procedure gives nil
    else
        task.stack.push_back(std::move(*result));
    task.locals.resize(frame.base);
    task.frames.pop_back();
}

const std::vector<ValueKind>& Engine::localKinds(uint32_t program, uint32_t routine) {
    Routine& called = programs[program].routines[routine];
    if (called.callPlan.localKinds.size() != called.localTypes.size())
        linkRoutine(called, programs[program]);
    return called.callPlan.localKinds;
}

void Engine::pushFrame(Task& task, uint32_t program, uint32_t routine) {
    const std::vector<ValueKind>& kinds = localKinds(program, routine);
    const size_t base = task.locals.size();
    task.locals.appendKinds(kinds.data(), kinds.size());
    task.frames.push(routine, base, kinds.size());
}

// The variable a Reference argument finally names, followed as deref does; null when a step cannot
// be resolved or the hops run out (callRoutine then applies the full rules and reports the error).
const Value* Engine::referencedVariable(Task& task, const Value& reference) {
    const Value* var = &reference;
    for (int hops = 0; var->kind == ValueKind::Reference; ++hops) {
        if (hops == kMaxReferenceHops)
            return nullptr;
        const uint32_t slot = var->refSlot;
        switch (var->refScope) {
        case Scope::Local:
            if (var->refDepth >= task.frames.size() || slot >= task.frames[var->refDepth].localCount)
                return nullptr;
            var = &task.locals[task.frames[var->refDepth].base + slot];
            break;
        case Scope::Global:
        case Scope::Level:
            var = directVariable(nullptr, 0, programs[task.program], levelVars, var->refScope, slot);
            if (!var)
                return nullptr;
            break;
        default:
            return nullptr;
        }
    }
    return var;
}

void Engine::callRoutine(Task& task, uint32_t routineIndex, uint32_t argCount) {
    const Program& program = programs[task.program];
    if (routineIndex >= program.routines.size())
        throw ScriptError("bad routine");
    const Routine& routine = program.routines[routineIndex];
    if (task.stack.size() < argCount)
        throw ScriptError("stack underflow calling " + routine.name);
    if (task.frames.size() >= kMaxFrames)
        throw ScriptError("call depth exceeded in " + routine.name);
    // The arguments are bound while the new frame is not yet the task's, as references to locals
    // name the caller's frames only.
    const std::vector<ValueKind>& kinds = localKinds(task.program, routineIndex);
    std::vector<Value> locals(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        locals[i].kind = kinds[i];
    const size_t base = task.stack.size() - argCount;
    const size_t bound =
        std::min<size_t>({argCount, static_cast<size_t>(std::max(routine.paramCount, 0)), locals.size()});
    for (size_t i = 0; i < bound; ++i) {
        Value& arg = task.stack[base + i];
        const bool byRef = i < routine.byRef.size() && routine.byRef[i];
        if (byRef && arg.kind == ValueKind::Reference)
            locals[i] = arg;
        else if (arg.kind != ValueKind::Reference)
            locals[i].assign(std::move(arg)); // the argument leaves the stack below
        else
            locals[i].assign(deref(task, arg));
    }
    task.stack.resize(base);
    const size_t localBase = task.locals.size();
    Value* const placed = task.locals.append(locals.size());
    for (size_t i = 0; i < locals.size(); ++i)
        placed[i] = std::move(locals[i]);
    task.frames.push(routineIndex, localBase, locals.size());
}

Value& Engine::resolveSlot(Task& task, Scope scope, uint32_t slot, uint32_t depth) {
    switch (scope) {
    case Scope::Local:
        if (depth < task.frames.size() && slot < task.frames[depth].localCount)
            return task.locals[task.frames[depth].base + slot];
        throw ScriptError("bad local slot");
    case Scope::Global: {
        Program& program = programs[task.program];
        if (slot < program.globals.size())
            return globalSlot(program, slot);
        throw ScriptError("bad global slot");
    }
    case Scope::Level: {
        const Program& program = programs[task.program];
        if (slot < program.levelVarSlots.size() && program.levelVarSlots[slot] < levelVars.size())
            return levelVars[program.levelVarSlots[slot]];
        throw ScriptError("bad level variable");
    }
    default:
        throw ScriptError("bad scope");
    }
}

Value& Engine::globalSlot(Program& program, uint32_t slot) {
    if (slot < program.globalLevelVars.size()) {
        if (program.globalLevelVars[slot] >= levelVars.size())
            throw ScriptError("bad global slot");
        return levelVars[program.globalLevelVars[slot]];
    }
    return program.globals[slot];
}

const Value& Engine::globalSlot(const Program& program, uint32_t slot) const {
    return const_cast<Engine*>(this)->globalSlot(const_cast<Program&>(program), slot);
}

Value& Engine::resolveVariable(Task& task, Scope scope, uint32_t slot, uint32_t depth) {
    Value* var = &resolveSlot(task, scope, slot, depth);
    for (int hops = 0; var->kind == ValueKind::Reference && hops < kMaxReferenceHops; ++hops)
        var = &resolveSlot(task, var->refScope, var->refSlot, var->refDepth);
    return *var;
}

Value Engine::deref(Task& task, Value value) {
    for (int hops = 0; value.kind == ValueKind::Reference && hops < kMaxReferenceHops; ++hops)
        value = resolveSlot(task, value.refScope, value.refSlot, value.refDepth);
    return value;
}

Value* Engine::findVariable(Task& task, const RefLocation& location) {
    try {
        Value* var = &resolveSlot(task, location.scope, location.slot, location.depth);
        for (int hops = 1; var->kind == ValueKind::Reference && hops < kMaxReferenceHops; ++hops)
            var = &resolveSlot(task, var->refScope, var->refSlot, var->refDepth);
        return var;
    } catch (const ScriptError&) {
        return nullptr;
    }
}

Value Engine::popValue(Task& task) {
    if (task.stack.empty())
        throw ScriptError("stack underflow");
    Value v = std::move(task.stack.back());
    task.stack.pop_back();
    return v;
}

} // namespace Game::Script
