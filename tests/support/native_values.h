#pragma once

#include "Game/Script/value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

// Short names for native arguments in tables of cases: I(3), R(2.5), B(true), S("crate01"), H(handle),
// V(x, y, z) with an optional fourth component (the integer field), NIL.
namespace TestSupport::NativeValues {

inline Game::Script::Value I(int64_t v) {
    return Game::Script::Value::fromInteger(v);
}
inline Game::Script::Value R(double v) {
    return Game::Script::Value::fromReal(v);
}
inline Game::Script::Value B(bool v) {
    return Game::Script::Value::fromBoolean(v);
}
inline Game::Script::Value S(std::string v) {
    return Game::Script::Value::fromString(std::move(v));
}
// A handle value with any 64-bit integer field, as a script could hold one.
inline Game::Script::Value H(int64_t handle) {
    Game::Script::Value value;
    value.kind = Game::Script::ValueKind::Entity;
    value.integer = handle;
    return value;
}
inline Game::Script::Value V(float x, float y, float z, int64_t fourth = 0) {
    return Game::Script::Value::fromVector({x, y, z}, fourth);
}
inline const Game::Script::Value NIL{};

// The value of a native that answers a boolean (a failed check if it answered another kind).
inline bool truth(const Game::Script::Value& value) {
    EXPECT_EQ(value.kind, Game::Script::ValueKind::Boolean);
    return value.integer != 0;
}

} // namespace TestSupport::NativeValues
