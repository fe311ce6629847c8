#include "Game/Script/engine.h"
#include "Game/Script/operations.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Game::Script {

namespace {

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
}

void Engine::runTask(Task& task) {
    if (task.stopped)
        return;
    uint32_t budget = kSliceInstructions;
    try {
        for (;;) {
            if (clock < task.wakeTime)
                return;
            if (budget == 0) {
                task.wakeTime = clock + 0.000001;
                return;
            }
            --budget;
            if (task.frames.empty() || task.program >= programs.size()) {
                task.stopped = true;
                return;
            }
            Frame& frame = task.frames.back();
            const Program& program = programs[task.program];
            if (frame.routine >= program.routines.size())
                throw ScriptError("bad routine");
            const Routine& routine = program.routines[frame.routine];
            if (frame.pc >= routine.code.size())
                throw ScriptError("ran off the end of " + routine.name);
            // A copy: a native may append programs while the instruction runs.
            const Instruction ins = routine.code[frame.pc++];
            execute(task, ins);
            if (task.stopped)
                return;
        }
    } catch (const ScriptError& error) {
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
        std::fprintf(stderr, "[script] %s line %d: %s (task stopped)\n", task.name.c_str(), line,
                     error.what());
        task.stopped = true;
    }
}

void Engine::execute(Task& task, const Instruction& ins) {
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
    case Opcode::Return: {
        const Frame& frame = task.frames.back();
        const Routine& routine = programs[task.program].routines[frame.routine];
        Value result;
        if (routine.hasResult && routine.resultSlot < frame.locals.size())
            result = deref(task, frame.locals[routine.resultSlot]);
        task.frames.pop_back();
        if (task.frames.empty())
            task.stopped = true;
        else
            push(task, std::move(result));
        break;
    }
    case Opcode::Pop:
        popValue(task);
        break;
    default:
        throw ScriptError("bad instruction");
    }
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
    Frame frame;
    frame.routine = routineIndex;
    frame.locals.reserve(routine.localTypes.size());
    for (const auto& type : routine.localTypes)
        frame.locals.push_back(defaultValue(type));
    const size_t base = task.stack.size() - argCount;
    const size_t bound = std::min<size_t>(
        {argCount, static_cast<size_t>(std::max(routine.paramCount, 0)), frame.locals.size()});
    for (size_t i = 0; i < bound; ++i) {
        Value& arg = task.stack[base + i];
        const bool byRef = i < routine.byRef.size() && routine.byRef[i];
        if (byRef && arg.kind == ValueKind::Reference)
            frame.locals[i] = arg;
        else if (byRef)
            frame.locals[i].assign(arg);
        else
            frame.locals[i].assign(deref(task, arg));
    }
    task.stack.resize(base);
    task.frames.push_back(std::move(frame));
}

Value& Engine::resolveSlot(Task& task, Scope scope, uint32_t slot, uint32_t depth) {
    switch (scope) {
    case Scope::Local:
        if (depth < task.frames.size() && slot < task.frames[depth].locals.size())
            return task.frames[depth].locals[slot];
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
