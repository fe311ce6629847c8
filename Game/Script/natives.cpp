#include "Game/Script/engine.h"

#include <cfloat>
#include <cstdio>
#include <limits>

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
    natives[toLower(name)] = std::move(function);
}

Value Engine::callNative(Task& task, uint32_t nameIndex, uint32_t argCount) {
    const Program& program = programs[task.program];
    if (nameIndex >= program.nativeNames.size())
        throw ScriptError("bad native");
    const std::string name = program.nativeNames[nameIndex];
    if (task.stack.size() < argCount)
        throw ScriptError("stack underflow calling " + name);
    NativeCall call{*this, task, {}, argCount, {}, argCount};
    const size_t base = task.stack.size() - argCount;
    call.args.assign(std::make_move_iterator(task.stack.begin() + static_cast<ptrdiff_t>(base)),
                     std::make_move_iterator(task.stack.end()));
    task.stack.resize(base);
    call.refs.resize(argCount);
    for (size_t i = 0; i < argCount; ++i) {
        Value& a = call.args[i];
        if (a.kind == ValueKind::Reference) {
            call.refs[i] = RefLocation{a.refScope, a.refDepth, a.refSlot};
            a = deref(task, a);
        }
    }
    auto it = natives.find(name);
    if (it != natives.end() && it->second) {
        // A copy: the native may register a replacement for itself while it runs.
        NativeFunction function = it->second;
        return function(call);
    }
    if (reportedNatives.insert(name).second)
        std::fprintf(stderr, "[script] unimplemented native '%s' (%s)\n", name.c_str(), task.name.c_str());
    return Value::fromInteger(0);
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
