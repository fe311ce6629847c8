#include "Game/Script/engine.h"

#include <cfloat>
#include <cstdio>
#include <limits>
#include <new>

namespace Game::Script {

namespace {

const Value kNil;

float narrow(double v) {
    if (v > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

bool hasReference(const Value* args, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (args[i].kind == ValueKind::Reference)
            return true;
    return false;
}

} // namespace

// Replaces each Reference argument by the value it names and keeps where it came from, for setArg.
// Only a call with a Reference argument keeps locations: one per argument, by-value ones empty. (The
// list keeps its size from call to call, so that a warm call only writes it; refCount says how much
// of it is this call's.)
TAVOMIRE_ALWAYS_INLINE void Engine::followReferences(NativeCall& call, Value* args) {
    if (call.refs.size() < call.argCount)
        call.refs.resize(call.argCount);
    call.refCount = call.argCount;
    for (size_t i = 0; i < call.argCount; ++i) {
        Value& a = args[i];
        if (a.kind != ValueKind::Reference) {
            call.refs[i].reset();
            continue;
        }
        call.refs[i] = RefLocation{a.refScope, a.refDepth, a.refSlot};
        if (const Value* var = callerLocal(call.task, a))
            a = *var;
        else if (const Value* found = referencedVariable(call.task, a))
            a = *found;
        else
            a = deref(call.task, a); // reports what cannot be followed
    }
}

const Value& NativeCall::missingArg() {
    return kNil;
}

std::string NativeCall::argName(uint64_t i) const {
    const Value& a = arg(i);
    if (a.kind != ValueKind::String)
        return {};
    return toLower(a.text);
}

void NativeCall::setArg(uint64_t i, const Value& value) {
    Value* const a =
        stackArgs ? (i < argCount ? stackArgs + i : nullptr) : (i < args.size() ? &args[i] : nullptr);
    if (!a || i >= refCount || i >= refs.size() || !refs[i])
        return;
    if (Value* var = engine.findVariable(task, *refs[i]))
        var->assign(value);
    *a = value;
}

void NativeCall::stopTask() {
    task.stopped = true;
}

void NativeCall::sleepMs(uint32_t ms) {
    task.wakeTime = engine.clock + ms / 1000.0;
}

Program& NativeCall::removeThisScript() {
    task.stopped = true;
    Program& program = engine.programs[task.program];
    program.disabled = true;
    return program;
}

uint32_t NativeCall::thisEntity() const {
    return engine.programs[task.program].entity;
}

void Engine::registerNative(const std::string& name, NativeFunction function) {
    std::string key = toLower(name);
    auto it = natives.find(key);
    if (it != natives.end() && m_nativeDepth > 0) {
        // The native being replaced may be the one running: it stays in place until it returns.
        m_pendingNatives.emplace_back(std::move(key), std::move(function));
        return;
    }
    if (it != natives.end())
        it->second = std::move(function);
    else
        natives.emplace(std::move(key), std::move(function));
    ++m_nativeGeneration;
}

void Engine::applyPendingNatives() {
    auto pending = std::move(m_pendingNatives);
    m_pendingNatives.clear();
    for (auto& [name, function] : pending)
        natives[name] = std::move(function);
    ++m_nativeGeneration;
}

const NativeFunction* Engine::lookUpNatives(uint32_t program, uint32_t nameIndex) {
    if (m_nativeLookups.size() < programs.size())
        m_nativeLookups.resize(programs.size());
    NativeLookup& lookup = m_nativeLookups[program];
    const std::vector<std::string>& names = programs[program].nativeNames;
    lookup.functions.assign(names.size(), nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
        auto found = natives.find(names[i]);
        if (found != natives.end() && found->second)
            lookup.functions[i] = &found->second;
    }
    lookup.generation = m_nativeGeneration;
    return nameIndex < lookup.functions.size() ? lookup.functions[nameIndex] : nullptr;
}

Value Engine::callNative(Task& task, uint32_t nameIndex, uint32_t argCount) {
    const Program& program = programs[task.program];
    if (nameIndex >= program.nativeNames.size())
        throw ScriptError("bad native");
    if (!task.stack.holds(argCount))
        throw ScriptError("stack underflow calling " + program.nativeNames[nameIndex]);
    // The found function stays where it is while it runs: map entries never move, and a replacement
    // registered meanwhile waits (registerNative).
    const NativeFunction* function = boundNative(task.program, nameIndex);
    if (!function) {
        const std::string& name = program.nativeNames[nameIndex];
        if (reportedNatives.insert(name).second)
            std::fprintf(stderr, "[script] unimplemented native '%s' (%s)\n", name.c_str(),
                         task.name.c_str());
        task.stack.drop(argCount);
        return Value::fromInteger(0);
    }

    // The native reads its arguments where they lie on the stack, each Reference replaced by the value
    // it names; the stack is left alone until the native returns. Each depth of native calls keeps its
    // list of locations, so a warm call allocates nothing.
    const auto depth = static_cast<size_t>(m_nativeDepth);
    if (m_nativeRefs.size() <= depth)
        m_nativeRefs.resize(depth + 1);
    NativeCall call{*this, task, {}, argCount, std::move(m_nativeRefs[depth]), 0};
    Value* const first = task.stack.end() - argCount;
    if (hasReference(first, argCount))
        followReferences(call, first);
    call.stackArgs = first;
    // Drops the arguments and gives the list back when the native returns or throws.
    struct Finish {
        Engine& engine;
        NativeCall& call;
        size_t depth;
        size_t stackBase; // the stack's size without the arguments
        ~Finish() {
            if (call.task.stack.holds(stackBase + 1))
                call.task.stack.truncate(stackBase);
            engine.m_nativeRefs[depth] = std::move(call.refs);
            if (--engine.m_nativeDepth == 0 && !engine.m_pendingNatives.empty()) {
                try {
                    engine.applyPendingNatives();
                } catch (const std::bad_alloc&) {
                    // A pending registration is dropped.
                }
            }
        }
    };
    ++m_nativeDepth;
    Finish finish{*this, call, depth, task.stack.size() - argCount};
    return (*function)(call);
}

void Engine::registerBuiltins() {
    auto add = [this](const char* name, NativeFunction fn) {
        if (!natives.count(name))
            natives.emplace(name, std::move(fn));
        ++m_nativeGeneration;
    };
    add("this", [](NativeCall& call) {
        uint32_t handle = call.thisEntity();
        return handle ? Value::fromEntity(handle) : Value::nil();
    });
    add("sleep", [](NativeCall& call) {
        int64_t ms = call.arg(0).asInteger();
        call.sleepMs(static_cast<uint32_t>(ms < 0 ? 0 : ms));
        return Value::nil();
    });
    add("removethisscript", [](NativeCall& call) {
        call.removeThisScript();
        return Value::nil();
    });
    add("runscript", [](NativeCall& call) {
        if (call.arg(0).kind == ValueKind::String && call.arg(1).kind == ValueKind::String)
            call.engine.startScript(call.argName(0), call.argName(1));
        return Value::nil();
    });
    add("writedebug", [](NativeCall&) { return Value::nil(); });
    add("assert", [](NativeCall&) { return Value::nil(); });
    add("setvector", [](NativeCall& call) {
        Math::Vector3 v{narrow(call.arg(1).asReal()), narrow(call.arg(2).asReal()),
                        narrow(call.arg(3).asReal())};
        call.setArg(0, Value::fromVector(v));
        return Value::nil();
    });
}

} // namespace Game::Script
