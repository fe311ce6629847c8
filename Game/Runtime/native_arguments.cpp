/*
 * Turns script values into the plain arguments the runtime's natives take: integers, reals,
 * booleans, text, vectors, entity handles, names, doors and angles. A value of the wrong kind
 * yields a neutral result (0, empty, a zero vector, null or nullopt) rather than an error.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include <algorithm>
#include <cmath>

namespace Game {

using Script::Value;
using Script::ValueKind;

namespace {

// The kinds whose integer field is a number.
bool holdsNumber(const Value& value) {
    return value.kind == ValueKind::Integer || value.kind == ValueKind::Boolean ||
           value.kind == ValueKind::Entity;
}

} // namespace

int64_t intArg(const Value& value) {
    // Reals go through realToInteger. Integer, Boolean and Entity values return their integer
    // field, and any other kind gives 0.
    if (value.kind == ValueKind::Real)
        return Script::realToInteger(value.real);
    return holdsNumber(value) ? value.integer : 0;
}

int32_t clampedIntArg(const Value& value) {
    // An out-of-range value is held at the int32 ends, so 5e9 gives INT32_MAX.
    return int32_t(std::clamp<int64_t>(intArg(value), INT32_MIN, INT32_MAX));
}

std::string textArg(const Value& value) {
    return value.kind == ValueKind::String ? value.text : std::string();
}

double realArg(const Value& value) {
    if (value.kind == ValueKind::Real)
        return value.real;
    return holdsNumber(value) ? static_cast<double>(value.integer) : 0.0;
}

bool boolArg(const Value& value) {
    if (value.kind == ValueKind::Real)
        return value.real != 0.0;
    return holdsNumber(value) && value.integer != 0;
}

Math::Vector3 vectorArg(const Value& value) {
    return value.kind == ValueKind::Vector ? value.vector : Math::Vector3{};
}

// A string is looked up by name, and an Entity value is its handle. Any other kind gives 0.
uint32_t LevelRuntime::entityArgument(const Value& argument) const {
    if (argument.kind == ValueKind::String)
        return findEntity(argument.text);
    if (argument.kind == ValueKind::Entity)
        return static_cast<uint32_t>(argument.integer);
    return 0;
}

std::string LevelRuntime::entityNameArgument(const Value& argument) const {
    if (const EntityRecord* record = entity(entityArgument(argument)))
        return record->name;
    // When no entity record is found, a string argument still yields its lower-cased text.
    return argument.kind == ValueKind::String ? Script::toLower(argument.text) : std::string();
}

Doors::Door* LevelRuntime::doorArgument(const Value& argument) {
    const std::string name = entityNameArgument(argument);
    // An empty name returns null without searching the doors.
    return name.empty() ? nullptr : doors.find(name);
}

std::optional<float> scriptTurnArg(const Value& value) {
    const float turn = static_cast<float>(realArg(value)) * kScriptDegreesToRadians;
    // NaN and infinities are rejected, including a huge real that overflows once scaled to float.
    if (!std::isfinite(turn))
        return std::nullopt;
    return turn;
}

std::optional<float> scriptHeadingArg(const Value& value) {
    const std::optional<float> turn = scriptTurnArg(value);
    if (!turn)
        return std::nullopt;
    // A heading is the turn plus pi, so 0 degrees gives a heading of pi.
    return *turn + 3.1415927f;
}

Math::Vector3 scriptFacing(float yaw) {
    // Yaw 0 faces (0, 0, -1); yaw pi/2 faces (-1, 0, 0).
    return {-std::sin(yaw), 0.0f, -std::cos(yaw)};
}

} // namespace Game
