#pragma once

#include "Game/Runtime/level_runtime.h"
#include "Game/Script/native_call.h"

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// Calls a native the runtime registered, with the given arguments, as a task of the script engine would.
inline Game::Script::Value callNative(Game::LevelRuntime& runtime, const std::string& name,
                                      std::vector<Game::Script::Value> args) {
    Game::Script::Task task;
    const uint64_t count = args.size();
    Game::Script::NativeCall call{runtime.scripts, task, std::move(args), count, {}, 0};
    return runtime.scripts.natives.at(name)(call);
}

} // namespace TestSupport
