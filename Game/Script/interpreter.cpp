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

// For the few helpers of the fused steps that the compiler would otherwise leave out of line in the
// large dispatch loop.
#if defined(__GNUC__)
#define TAVOMIRE_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define TAVOMIRE_INLINE __forceinline
#else
#define TAVOMIRE_INLINE inline
#endif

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

inline void pushCopy(std::vector<Value>& stack, const Value& v) {
    stack.push_back(v);
}

// Store of v into a variable by the store rule, without copying what can be moved.
inline void storeInto(Value& var, Value& v) {
    if (var.kind == ValueKind::Integer && v.kind == ValueKind::Integer)
        var.integer = v.integer;
    else if (var.kind == ValueKind::Real && v.kind == ValueKind::Real)
        var.real = v.real;
    else
        var.assign(std::move(v));
}

// The variable a Load, Store or PushRef names in the current frame, its program's globals or the
// level block; null when the slot is out of range (the caller then reports it through resolveSlot).
inline Value* directVariable(Value* locals, size_t localCount, Program& program,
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
template <Opcode op> inline bool operateInPlace(std::vector<Value>& stack) {
    const size_t n = stack.size();
    if (n < 2)
        return false;
    Value& l = stack[n - 2];
    const Value& r = stack[n - 1];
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

inline void pushNumber(std::vector<Value>& stack, const NumberResult& result) {
    Value& top = stack.emplace_back();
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

// Runs a fused step whose Load was just fetched (frame.pc is past it and its instruction counted).
// False, with nothing changed, when its operands need the plain instructions.
bool runFusedStep(const FusedStep& step, Frame& frame, Value* locals, size_t localCount, Program& program,
                  std::vector<Value>& levelVars, std::vector<Value>& stack, uint32_t& budget) {
    const Value* l = fusedVariable(step.leftSource, step.left, locals, localCount, program, levelVars);
    const Value* r = fusedVariable(step.rightSource, step.right, locals, localCount, program, levelVars);
    if (!l || !r)
        return false;
    NumberResult result;
    if (!numberResult(step.op, *l, *r, result))
        return false;
    frame.pc += 2;
    budget -= 2;
    switch (step.shape) {
    case FusedShape::CompareJump:
        --budget;
        frame.pc = result.truth() ? frame.pc + 1 : step.target;
        return true;
    case FusedShape::OperateStore:
    case FusedShape::OperateStoreJump:
        if (Value* target = fusedVariable(static_cast<OperandSource>(step.storeScope), step.store, locals,
                                          localCount, program, levelVars)) {
            --budget;
            ++frame.pc;
            storeNumber(*target, result);
            if (step.shape == FusedShape::OperateStoreJump) {
                --budget;
                frame.pc = step.target;
            }
            return true;
        }
        break; // the Store reports its own error
    default:
        break;
    }
    pushNumber(stack, result);
    return true;
}

// The routine's fused steps when there is one for each of its codeSize instructions, else null;
// compared by their end, without dividing by the size of a step.
inline const FusedStep* matchingSteps(const Routine& routine, size_t codeSize) {
    if (routine.fused.empty() || routine.fused.data() + codeSize != std::to_address(routine.fused.cend()))
        return nullptr;
    return routine.fused.data();
}

// The variable a Reference argument names when it is the usual one-step reference to a caller's
// local; null otherwise (Engine::referencedVariable then follows it).
inline const Value* callerLocal(const Task& task, const Value& reference) {
    if (reference.refScope != Scope::Local || reference.refDepth >= task.frames.size())
        return nullptr;
    const Frame& owner = task.frames[reference.refDepth];
    if (reference.refSlot >= owner.localCount)
        return nullptr;
    const Value* var = &task.locals[owner.base + reference.refSlot];
    return var->kind != ValueKind::Reference ? var : nullptr;
}

// The variables a fast fused step may name: the frame's locals and the program's own globals (those
// not standing for level variables).
struct FastVariables {
    Value* locals = nullptr;
    size_t localCount = 0;
    Value* globals = nullptr;
    size_t globalCount = 0;
    size_t firstOwnGlobal = 0;

    TAVOMIRE_INLINE Value* find(OperandSource source, uint32_t index) const {
        if (source == OperandSource::Local)
            return index < localCount ? locals + index : nullptr;
        return index < globalCount && index >= firstOwnGlobal ? globals + index : nullptr;
    }
};

// A fast fused step (see FusedStep::fast) on Integer variables; false, with nothing changed, when an
// operand or the stored variable is not an Integer one of them (the general step then decides).
template <FusedShape shape, Opcode op, bool immediate>
TAVOMIRE_INLINE bool runFast(const FusedStep& step, const FastVariables& variables, uint32_t& pc,
                             uint32_t& budget) {
    const Value* left = variables.find(step.leftSource, step.left);
    if (!left || left->kind != ValueKind::Integer)
        return false;
    int64_t r = step.immediate;
    if constexpr (!immediate) {
        const Value* right = variables.find(step.rightSource, step.right);
        if (!right || right->kind != ValueKind::Integer)
            return false;
        r = right->integer;
    }
    if constexpr (shape == FusedShape::CompareJump) {
        budget -= 3;
        pc = detail::compare<op>(left->integer, r) ? pc + 3 : step.target;
    } else {
        Value* stored = variables.find(static_cast<OperandSource>(step.storeScope), step.store);
        if (!stored || stored->kind != ValueKind::Integer)
            return false;
        NumberResult result;
        integerResult<op>(left->integer, r, result);
        stored->integer = result.integer;
        if constexpr (shape == FusedShape::OperateStoreJump) {
            budget -= 4;
            pc = step.target;
        } else {
            budget -= 3;
            pc += 3;
        }
    }
    return true;
}

// A fast Operate step (an argument such as n - 1): pushes the Integer result; false, with nothing
// changed, when an operand is not an Integer local or global of the program.
TAVOMIRE_INLINE bool runFastOperate(const FusedStep& step, const FastVariables& variables,
                                    std::vector<Value>& stack) {
    const Value* left = variables.find(step.leftSource, step.left);
    if (!left || left->kind != ValueKind::Integer)
        return false;
    int64_t r = step.immediate;
    if (step.rightSource != OperandSource::Constant) {
        const Value* right = variables.find(step.rightSource, step.right);
        if (!right || right->kind != ValueKind::Integer)
            return false;
        r = right->integer;
    }
    NumberResult result;
    switch (step.op) {
    case Opcode::Add:
        integerResult<Opcode::Add>(left->integer, r, result);
        break;
    case Opcode::Sub:
        integerResult<Opcode::Sub>(left->integer, r, result);
        break;
    default:
        integerResult<Opcode::Mul>(left->integer, r, result);
        break;
    }
    pushNumber(stack, result);
    return true;
}

// Runs the step when it has a fast form and the slice has room for it; false, with nothing changed,
// otherwise.
TAVOMIRE_INLINE bool runFastStep(const FusedStep& step, const FastVariables& variables, uint32_t& pc,
                                 uint32_t& budget) {
    if (step.fast == 0 || budget + 1 < step.length)
        return false;
    switch (step.fast) {
#define TAVOMIRE_FAST_STEP(shape, op, immediate)                                                             \
    case fastFusedKind(FusedShape::shape, Opcode::op, immediate):                                            \
        return runFast<FusedShape::shape, Opcode::op, immediate>(step, variables, pc, budget);
#define TAVOMIRE_FAST_STEPS(shape, op)                                                                       \
    TAVOMIRE_FAST_STEP(shape, op, false)                                                                     \
    TAVOMIRE_FAST_STEP(shape, op, true)
        TAVOMIRE_FAST_STEPS(CompareJump, Eq)
        TAVOMIRE_FAST_STEPS(CompareJump, Ne)
        TAVOMIRE_FAST_STEPS(CompareJump, Lt)
        TAVOMIRE_FAST_STEPS(CompareJump, Gt)
        TAVOMIRE_FAST_STEPS(CompareJump, Le)
        TAVOMIRE_FAST_STEPS(CompareJump, Ge)
        TAVOMIRE_FAST_STEPS(OperateStore, Add)
        TAVOMIRE_FAST_STEPS(OperateStore, Sub)
        TAVOMIRE_FAST_STEPS(OperateStore, Mul)
        TAVOMIRE_FAST_STEPS(OperateStoreJump, Add)
        TAVOMIRE_FAST_STEPS(OperateStoreJump, Sub)
        TAVOMIRE_FAST_STEPS(OperateStoreJump, Mul)
#undef TAVOMIRE_FAST_STEPS
#undef TAVOMIRE_FAST_STEP
    default:
        return false;
    }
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
    uint32_t budget = kSliceInstructions;
    // Program, frame and routine as last looked up, valid while the layout generation stays the
    // same: only a native, a call or a return can move or replace them, and each changes it.
    Program* currentProgram = nullptr;
    Frame* currentFrame = nullptr;
    const Routine* currentRoutine = nullptr;
    // The routine's fused steps (null when they do not match its code) and the variables they use.
    const FusedStep* steps = nullptr;
    FastVariables variables;
    size_t codeSize = 0;
    uint64_t lookedUpAt = m_layoutGeneration - 1;
    // After a call or a return within the program: only the frame and its routine changed.
    const auto enteredFrame = [&](Program& program) {
        currentFrame = &task.frames.back();
        currentRoutine = &program.routines[currentFrame->routine];
        variables.locals = task.locals.data() + currentFrame->base;
        variables.localCount = currentFrame->localCount;
        codeSize = currentRoutine->code.size();
        steps = matchingSteps(*currentRoutine, codeSize);
        lookedUpAt = m_layoutGeneration;
    };
    try {
        for (;;) {
            // Program, routine and frame are looked up afresh before every instruction that may
            // follow a change: a native may append programs or tasks, a Call or Return changes the
            // frame, and a native may put the task to sleep.
            if (lookedUpAt != m_layoutGeneration) {
                if (clock < task.wakeTime)
                    return;
                if (task.frames.empty() || task.program >= programs.size()) {
                    task.stopped = true;
                    return;
                }
                currentProgram = &programs[task.program];
                currentFrame = &task.frames.back();
                if (currentFrame->routine >= currentProgram->routines.size())
                    throw ScriptError("bad routine");
                currentRoutine = &currentProgram->routines[currentFrame->routine];
                variables = {task.locals.data() + currentFrame->base, currentFrame->localCount,
                             currentProgram->globals.data(), currentProgram->globals.size(),
                             currentProgram->globalLevelVars.size()};
                codeSize = currentRoutine->code.size();
                steps = matchingSteps(*currentRoutine, codeSize);
                lookedUpAt = m_layoutGeneration;
            }
            if (budget == 0) {
                task.wakeTime = clock + 0.000001;
                return;
            }
            --budget;
            Program& program = *currentProgram;
            Frame& frame = *currentFrame;
            const Routine& routine = *currentRoutine;
            if (frame.pc >= codeSize)
                throw ScriptError("ran off the end of " + routine.name);
            const Instruction& ins = routine.code[frame.pc++];
            std::vector<Value>& stack = task.stack;
            const auto slot = static_cast<uint32_t>(ins.operand);
            switch (ins.opcode) {
            case Opcode::PushConst:
                if (slot >= program.constants.size())
                    throw ScriptError("bad constant");
                pushCopy(stack, program.constants[slot]);
                continue;
            case Opcode::Load: {
                // The usual shapes of conditions and assignments run as one step, and a fast step
                // that ends where the next one starts runs that one at once (a loop's body and its
                // condition). Each instruction counts against the slice; none of them can call out,
                // so nothing can change the program, routine or frame between them.
                uint32_t at = frame.pc - 1;
                if (steps) {
                    bool ran = false;
                    while (runFastStep(steps[at], variables, frame.pc, budget)) {
                        ran = true;
                        const uint32_t next = frame.pc;
                        if (next >= codeSize || budget == 0 || steps[next].fast == 0)
                            break;
                        --budget; // the next step's Load, fetched here
                        frame.pc = next + 1;
                        at = next;
                        ran = false;
                    }
                    if (ran)
                        continue;
                    const FusedStep& step = steps[at];
                    if (step.shape == FusedShape::Operate && step.fast != 0 && budget + 1 >= step.length &&
                        runFastOperate(step, variables, stack)) {
                        frame.pc += 2;
                        budget -= 2;
                        continue;
                    }
                    if (step.shape != FusedShape::None && budget + 1 >= step.length &&
                        runFusedStep(step, frame, variables.locals, variables.localCount, program, levelVars,
                                     stack, budget))
                        continue;
                }
                const Instruction& load = routine.code[at];
                const Value* var = directVariable(variables.locals, variables.localCount, program, levelVars,
                                                  load.scope, static_cast<uint32_t>(load.operand));
                if (!var || var->kind == ValueKind::Reference) {
                    execute(task, load); // a Load never calls out
                    continue;
                }
                pushCopy(stack, *var);
                continue;
            }
            case Opcode::Store: {
                if (stack.empty())
                    break;
                Value* var = directVariable(variables.locals, variables.localCount, program, levelVars,
                                            ins.scope, slot);
                if (!var || var->kind == ValueKind::Reference)
                    break;
                storeInto(*var, stack.back());
                stack.pop_back();
                continue;
            }
            case Opcode::Add:
                if (operateInPlace<Opcode::Add>(stack))
                    continue;
                break;
            case Opcode::Sub:
                if (operateInPlace<Opcode::Sub>(stack))
                    continue;
                break;
            case Opcode::Mul:
                if (operateInPlace<Opcode::Mul>(stack))
                    continue;
                break;
            case Opcode::Div:
                if (operateInPlace<Opcode::Div>(stack))
                    continue;
                break;
            case Opcode::Eq:
                if (operateInPlace<Opcode::Eq>(stack))
                    continue;
                break;
            case Opcode::Ne:
                if (operateInPlace<Opcode::Ne>(stack))
                    continue;
                break;
            case Opcode::Lt:
                if (operateInPlace<Opcode::Lt>(stack))
                    continue;
                break;
            case Opcode::Gt:
                if (operateInPlace<Opcode::Gt>(stack))
                    continue;
                break;
            case Opcode::Le:
                if (operateInPlace<Opcode::Le>(stack))
                    continue;
                break;
            case Opcode::Ge:
                if (operateInPlace<Opcode::Ge>(stack))
                    continue;
                break;
            case Opcode::Jump:
                frame.pc = slot;
                continue;
            case Opcode::JumpIfFalse:
                if (stack.empty())
                    break;
                if (!stack.back().truth())
                    frame.pc = slot;
                stack.pop_back();
                continue;
            case Opcode::PushRef: {
                // As Value::reference makes it, built in place.
                Value& ref = stack.emplace_back();
                ref.kind = ValueKind::Reference;
                ref.refScope = ins.scope;
                ref.refDepth = static_cast<uint32_t>(task.frames.size() - 1);
                ref.refSlot = slot;
                continue;
            }
            case Opcode::Call:
                if (enterRoutine(task, slot, ins.count)) {
                    enteredFrame(program);
                    continue;
                }
                break;
            case Opcode::Return:
                returnFromRoutine(task);
                if (task.stopped)
                    return;
                enteredFrame(program);
                continue;
            default:
                break;
            }
            // Everything else, and the cases above whose operands need the full rules. The copy
            // keeps the instruction valid while a native appends programs.
            execute(task, ins);
            if (task.stopped)
                return;
        }
    } catch (const ScriptError& error) {
        reportError(task, error.what());
    } catch (const std::bad_alloc&) {
        reportError(task, "out of memory");
    } catch (const std::length_error&) {
        reportError(task, "out of memory");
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
    ++m_layoutGeneration;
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
    if (m_localKinds.size() < programs.size())
        m_localKinds.resize(programs.size());
    auto& perRoutine = m_localKinds[program];
    const auto& routines = programs[program].routines;
    if (perRoutine.size() < routines.size())
        perRoutine.resize(routines.size());
    std::vector<ValueKind>& kinds = perRoutine[routine];
    const auto& types = routines[routine].localTypes;
    if (kinds.size() != types.size()) {
        kinds.clear();
        for (const auto& type : types)
            kinds.push_back(defaultValue(type).kind);
    }
    return kinds;
}

void Engine::pushFrame(Task& task, uint32_t program, uint32_t routine) {
    const std::vector<ValueKind>& kinds = localKinds(program, routine);
    const size_t base = task.locals.size();
    // A new value given the kind is the default itself (defaults are zero values of their kind).
    task.locals.resize(base + kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        task.locals[base + i].kind = kinds[i];
    Frame& frame = task.frames.emplace_back();
    frame.routine = routine;
    frame.base = static_cast<uint32_t>(base);
    frame.localCount = static_cast<uint32_t>(kinds.size());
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

// The common call, as callRoutine makes it, without the detours of the general path: false, with
// nothing changed, when callRoutine must decide (an error to report, an argument reference that
// cannot be followed).
bool Engine::enterRoutine(Task& task, uint32_t routineIndex, int32_t count) {
    const Program& program = programs[task.program];
    const auto argCount = static_cast<uint32_t>(std::max(count, 0));
    std::vector<Value>& stack = task.stack;
    if (routineIndex >= program.routines.size() || stack.size() < argCount ||
        task.frames.size() >= kMaxFrames)
        return false;
    const Routine& routine = program.routines[routineIndex];
    // The routine's local kinds as found by an earlier call, or found now.
    const std::vector<ValueKind>* found = nullptr;
    if (task.program < m_localKinds.size() && routineIndex < m_localKinds[task.program].size())
        found = &m_localKinds[task.program][routineIndex];
    const std::vector<ValueKind>& kinds =
        found && found->size() == routine.localTypes.size() ? *found : localKinds(task.program, routineIndex);
    const size_t base = stack.size() - argCount;
    size_t bound = std::min<size_t>(argCount, static_cast<size_t>(std::max(routine.paramCount, 0)));
    bound = std::min(bound, kinds.size());
    Value* const args = stack.data() + base;
    for (size_t i = 0; i < bound; ++i)
        if (args[i].kind == ValueKind::Reference && !(i < routine.byRef.size() && routine.byRef[i]) &&
            !callerLocal(task, args[i]) && !referencedVariable(task, args[i]))
            return false;
    // The new locals follow the caller's; growing may move them, so references are followed after.
    const size_t localBase = task.locals.size();
    task.locals.resize(localBase + kinds.size());
    Value* const locals = task.locals.data() + localBase;
    for (size_t i = 0; i < kinds.size(); ++i)
        locals[i].kind = kinds[i];
    for (size_t i = 0; i < bound; ++i) {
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
    stack.resize(base);
    Frame& frame = task.frames.emplace_back();
    frame.routine = routineIndex;
    frame.base = static_cast<uint32_t>(localBase);
    frame.localCount = static_cast<uint32_t>(kinds.size());
    ++m_layoutGeneration;
    return true;
}

void Engine::callRoutine(Task& task, uint32_t routineIndex, uint32_t argCount) {
    ++m_layoutGeneration;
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
    task.locals.insert(task.locals.end(), std::make_move_iterator(locals.begin()),
                       std::make_move_iterator(locals.end()));
    Frame& frame = task.frames.emplace_back();
    frame.routine = routineIndex;
    frame.base = static_cast<uint32_t>(localBase);
    frame.localCount = static_cast<uint32_t>(locals.size());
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
