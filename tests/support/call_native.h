#pragma once

#include "Game/Runtime/level_runtime.h"
#include "Game/Script/native_call.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// Calls a native the runtime registered, with the given arguments, as a task of the script engine would;
// the name is looked up lower-cased, as the engine does.
inline Game::Script::Value callNative(Game::LevelRuntime& runtime, const std::string& name,
                                      std::vector<Game::Script::Value> args) {
    Game::Script::Task task;
    const uint64_t count = args.size();
    Game::Script::NativeCall call{runtime.scripts, task, std::move(args), count, {}, 0};
    return runtime.scripts.natives.at(Game::Script::toLower(name))(call);
}

// The same with argument 0 passed by reference: `out` is the variable, a local of the calling task, and
// holds what the native wrote back when the call returns.
inline Game::Script::Value callNative(Game::LevelRuntime& runtime, const std::string& name,
                                      Game::Script::Value& out, std::vector<Game::Script::Value> rest) {
    Game::Script::Task task;
    task.frames.push(0, 0, 1);
    task.locals.push_back(out);
    std::vector<Game::Script::Value> args{out};
    args.insert(args.end(), rest.begin(), rest.end());
    const uint64_t count = args.size();
    std::vector<std::optional<Game::Script::RefLocation>> refs{
        Game::Script::RefLocation{Game::Script::Scope::Local, 0, 0}};
    Game::Script::NativeCall call{runtime.scripts, task, std::move(args), count, std::move(refs), 1};
    Game::Script::Value result = runtime.scripts.natives.at(Game::Script::toLower(name))(call);
    out = task.locals[0];
    return result;
}

} // namespace TestSupport
