#pragma once

#include "Game/Script/program.h"
#include "Game/Script/task.h"
#include "Game/Script/value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Game::Script {

class Engine;

// Where a by-reference argument came from.
struct RefLocation {
    Scope scope = Scope::Local;
    uint32_t depth = 0;
    uint32_t slot = 0;
};

// What a native receives for the duration of one call.
struct NativeCall {
    Engine& engine;
    Task& task;
    std::vector<Value> args; // source order, references already followed
    uint64_t argCount = 0;
    // Where each by-reference argument came from, the first refCount entries (any further ones mean
    // nothing); empty for a by-value one.
    std::vector<std::optional<RefLocation>> refs;
    uint64_t refCount = 0;
    // Where the engine makes the call, the argCount arguments instead of args: on the task's stack,
    // references already followed, until the native returns (so a native must not push onto or pop
    // from its own task's stack).
    Value* stackArgs = nullptr;

    // Argument i, or Nil when there is none.
    const Value& arg(uint64_t i) const {
        if (stackArgs)
            return i < argCount ? stackArgs[i] : missingArg();
        return i < args.size() ? args[i] : missingArg();
    }
    // Lower-cased text of argument i; empty for a missing or non-String argument.
    std::string argName(uint64_t i) const;
    // Writes back into a by-reference argument with the store rule; nothing for a by-value one.
    void setArg(uint64_t i, const Value& value);
    void stopTask();
    void sleepMs(uint32_t ms);
    // Stops the calling task and disables its program.
    Program& removeThisScript();
    uint32_t thisEntity() const;

private:
    static const Value& missingArg();
};

using NativeFunction = std::function<Value(NativeCall&)>;

} // namespace Game::Script
