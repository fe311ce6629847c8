/*
 * Wraps a TestLevel that has the natives' files added and is loaded but not started. It gives
 * tests shorthands to call a native by name, capture what a call prints to std::cerr, and find
 * entities by name. Every helper goes through runtime, which refers to the level's own runtime.
 */
#pragma once

#include "tests/support/call_native.h"
#include "tests/support/test_level.h"
#include "tests/support/test_level_entities.h"

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// The test level with the natives' files (addNativeFiles), loaded and not started.
struct EntityNativesLevel {
    TestLevel level;
    // Declared after level, so level is constructed before this reference is bound to
    // *level.runtime.
    Game::LevelRuntime& runtime;

    EntityNativesLevel() : runtime(*level.runtime) {
        addNativeFiles(level.files);
        level.load();
    }
    Game::Script::Value call(const std::string& name, std::vector<Game::Script::Value> args = {}) {
        return callNative(runtime, name, std::move(args));
    }
    // What the call writes to std::cerr.
    std::string logOf(const std::string& name, std::vector<Game::Script::Value> args) {
        std::ostringstream log;
        // std::cerr's buffer is swapped for the string stream's during the call and put back
        // afterwards, so only that call's output is captured.
        std::streambuf* old = std::cerr.rdbuf(log.rdbuf());
        call(name, std::move(args));
        std::cerr.rdbuf(old);
        return log.str();
    }
    uint32_t handle(const std::string& name) const { return runtime.findEntity(name); }
    Game::LevelRuntime::EntityRecord& record(const std::string& name) {
        return *runtime.entity(handle(name));
    }
};

} // namespace TestSupport
