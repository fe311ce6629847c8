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

} // namespace

const Value& NativeCall::arg(uint64_t i) const {
    return i < args.size() ? args[i] : kNil;
}

std::string NativeCall::argName(uint64_t i) const {
    if (i >= args.size() || args[i].kind != ValueKind::String)
        return {};
    return toLower(args[i].text);
}

void NativeCall::setArg(uint64_t i, const Value& value) {
    if (i >= args.size() || i >= refs.size() || !refs[i])
        return;
    if (Value* var = engine.findVariable(task, *refs[i]))
        var->assign(value);
    args[i] = value;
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
}

void Engine::applyPendingNatives() {
    auto pending = std::move(m_pendingNatives);
    m_pendingNatives.clear();
    for (auto& [name, function] : pending)
        natives[name] = std::move(function);
}

Value Engine::callNative(Task& task, uint32_t nameIndex, uint32_t argCount) {
    const Program& program = programs[task.program];
    if (nameIndex >= program.nativeNames.size())
        throw ScriptError("bad native");
    const std::string& name = program.nativeNames[nameIndex];
    if (task.stack.size() < argCount)
        throw ScriptError("stack underflow calling " + name);
    // The found function stays where it is while it runs: map entries never move, and a replacement
    // registered meanwhile waits (registerNative). `name` is not used once the native may have run.
    auto found = natives.find(name);
    if (found == natives.end() || !found->second) {
        if (reportedNatives.insert(name).second)
            std::fprintf(stderr, "[script] unimplemented native '%s' (%s)\n", name.c_str(),
                         task.name.c_str());
        task.stack.resize(task.stack.size() - argCount);
        return Value::fromInteger(0);
    }
    const NativeFunction& function = found->second;

    // Argument lists come from spare storage and go back to it, so a warm call allocates nothing.
    std::vector<Value> args;
    if (!m_spareArgs.empty()) {
        args = std::move(m_spareArgs.back());
        m_spareArgs.pop_back();
    }
    std::vector<std::optional<RefLocation>> refs;
    if (!m_spareRefs.empty()) {
        refs = std::move(m_spareRefs.back());
        m_spareRefs.pop_back();
    }
    const size_t base = task.stack.size() - argCount;
    args.assign(std::make_move_iterator(task.stack.begin() + static_cast<ptrdiff_t>(base)),
                std::make_move_iterator(task.stack.end()));
    task.stack.resize(base);
    refs.assign(argCount, std::nullopt);
    for (size_t i = 0; i < argCount; ++i) {
        Value& a = args[i];
        if (a.kind == ValueKind::Reference) {
            refs[i] = RefLocation{a.refScope, a.refDepth, a.refSlot};
            a = deref(task, a);
        }
    }
    NativeCall call{*this, task, std::move(args), argCount, std::move(refs), argCount};
    struct Finish {
        Engine& engine;
        NativeCall& call;
        ~Finish() {
            call.args.clear();
            call.refs.clear();
            const bool outermost = --engine.m_nativeDepth == 0;
            try {
                engine.m_spareArgs.push_back(std::move(call.args));
                engine.m_spareRefs.push_back(std::move(call.refs));
                if (outermost && !engine.m_pendingNatives.empty())
                    engine.applyPendingNatives();
            } catch (const std::bad_alloc&) {
                // Only the spare storage is lost; a pending registration is dropped with it.
            }
        }
    };
    ++m_nativeDepth;
    Finish finish{*this, call};
    return function(call);
}

void Engine::registerBuiltins() {
    auto add = [this](const char* name, NativeFunction fn) {
        if (!natives.count(name))
            natives.emplace(name, std::move(fn));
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
