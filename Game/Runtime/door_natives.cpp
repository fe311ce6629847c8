// The door natives: locks, open limits, scripted swings, sliding doors, door states and the AI-graph
// links near a door or an entity.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <cmath>
#include <iostream>
#include <numbers>
#include <optional>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

// Offsets and angles within this of zero, or of their target, count as at rest.
constexpr float kStateTolerance = 0.02f;
// A hinged door within this of its open limit counts as open.
constexpr float kOpenMargin = 0.05f;
constexpr float kMinSlideSpeed = 0.01f;
// Added to half the door's box width in x to give the radius for graph links.
constexpr float kDoorReachMargin = 0.3f;
// The graph-link radius around a non-door entity.
constexpr float kEntityReach = 2.0f;

// A number argument as the door natives read it; none when it is not finite, so that a stray NaN or
// infinity leaves the door as it was instead of turning its angle or slide into NaN for good.
std::optional<float> finiteNumber(const Value& value) {
    const double number = realArg(value);
    // Both checks are needed: for example, 1e39 is a finite double but infinite as a float.
    if (!std::isfinite(number) || !std::isfinite(float(number)))
        return std::nullopt;
    return float(number);
}

std::optional<float> finiteRadians(const Value& value) {
    const double degrees = realArg(value);
    // For example, 90 degrees gives about 1.5708 radians.
    const float radians = float(degrees * std::numbers::pi / 180.0);
    if (!std::isfinite(degrees) || !std::isfinite(radians))
        return std::nullopt;
    return radians;
}

// 0 open, 1 partly open or moving, 2 shut.
int32_t doorState(const Doors::Door& door) {
    if (door.sliding) {
        if (door.slideOffset < kStateTolerance)
            return 2;
        return std::fabs(door.slideOffset - door.slideTarget) < kStateTolerance ? 0 : 1;
    }
    if (std::fabs(door.angle) < kStateTolerance)
        return 2;
    const float limit =
        door.hasOverride ? std::fabs(door.overrideAngle) : std::min(door.openLimitIn, door.openLimitOut);
    return std::fabs(door.angle) >= limit - kOpenMargin ? 0 : 1;
}

void setDoorState(Doors::Door& door, int64_t state) {
    if (door.sliding) {
        // States 0 and 1 slide to the ajar distance, and any other state slides shut; only state 0
        // jumps there in this frame.
        door.slideTarget = state == 0 || state == 1 ? door.ajarDistance : 0.0f;
        std::cerr << "[door] " << door.name << " slides to " << door.slideTarget << " m\n";
        if (state == 0) {
            door.slideOffset = door.ajarDistance;
            Doors::updatePose(door);
        }
        return;
    }
    door.held = false;
    // States 2 and 3 release the override and let the door swing freely. Any other state drives
    // the door toward openLimitIn.
    if (state == 2 || state == 3) {
        door.hasOverride = false;
        door.swinging = true;
        door.driven = false;
        return;
    }
    door.overrideAngle = door.openLimitIn;
    door.hasOverride = true;
    door.driven = true;
    if (state == 0) {
        // Open in this frame: the door update rebuilds the pose only when the angle changes.
        door.angle = door.openLimitIn;
        door.lastAngle = door.openLimitIn;
        Doors::updatePose(door);
    }
}

} // namespace

void LevelRuntime::bindDoorNatives() {
    scripts.registerNative("lockentity", [this](NativeCall& call) {
        if (Doors::Door* door = doorArgument(call.arg(0)))
            door->locked = true;
        return Value::nil();
    });
    // A hinged door starts held: unlocking releases it too, or an unlocked door would stay shut.
    scripts.registerNative("unlockentity", [this](NativeCall& call) {
        if (Doors::Door* door = doorArgument(call.arg(0))) {
            door->locked = false;
            door->held = false;
            std::cerr << "[script] door " << door->name << " unlocked\n";
        }
        return Value::nil();
    });
    scripts.registerNative("isentitylocked", [this](NativeCall& call) {
        const Doors::Door* door = doorArgument(call.arg(0));
        // An unknown door reads as unlocked.
        return Value::fromBoolean(door && door->locked);
    });
    scripts.registerNative("setdooropenanglein", [this](NativeCall& call) {
        Doors::Door* door = doorArgument(call.arg(0));
        if (const auto radians = finiteRadians(call.arg(1)); door && radians)
            door->openLimitIn = *radians;
        return Value::nil();
    });
    scripts.registerNative("setdooropenangleout", [this](NativeCall& call) {
        Doors::Door* door = doorArgument(call.arg(0));
        if (const auto radians = finiteRadians(call.arg(1)); door && radians)
            door->openLimitOut = *radians;
        return Value::nil();
    });
    scripts.registerNative("setdooroverrideangle", [this](NativeCall& call) {
        Doors::Door* door = doorArgument(call.arg(0));
        if (const auto radians = finiteRadians(call.arg(1)); door && radians) {
            door->overrideAngle = *radians;
            door->hasOverride = true;
            door->driven = true;
        }
        return Value::nil();
    });
    scripts.registerNative("setslidedoorajardistance", [this](NativeCall& call) {
        Doors::Door* door = doorArgument(call.arg(0));
        if (const auto metres = finiteNumber(call.arg(1)); door && door->sliding && metres)
            door->ajarDistance = *metres > 0.0f ? *metres : 0.0f;
        return Value::nil();
    });
    scripts.registerNative("setslidedoorspeed", [this](NativeCall& call) {
        Doors::Door* door = doorArgument(call.arg(0));
        if (const auto speed = finiteNumber(call.arg(1)); door && door->sliding && speed)
            door->slideSpeed = *speed > kMinSlideSpeed ? *speed : kMinSlideSpeed;
        return Value::nil();
    });
    scripts.registerNative("getdoorstate", [this](NativeCall& call) {
        const Doors::Door* door = doorArgument(call.arg(0));
        // An unknown door reports 2, shut.
        return Value::fromInteger(door ? doorState(*door) : 2);
    });
    scripts.registerNative("setdoorstate", [this](NativeCall& call) {
        if (Doors::Door* door = doorArgument(call.arg(0)))
            setDoorState(*door, intArg(call.arg(1)));
        return Value::nil();
    });
    scripts.registerNative("graphmodifyconnections", [this](NativeCall& call) {
        const bool open = intArg(call.arg(1)) != 0;
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        Math::Vector3 centre;
        float reach = 0.0f;
        // A door argument takes precedence. If it is not a door, the entity's position is used,
        // and with neither the call returns false.
        if (const Doors::Door* door = doorArgument(call.arg(0))) {
            centre = Doors::centre(*door);
            reach = (door->boxMax.x - door->boxMin.x) * 0.5f + kDoorReachMargin;
        } else if (record) {
            centre = record->position;
            reach = kEntityReach;
        } else {
            return Value::fromBoolean(false);
        }
        const int count = graph.setLinkOpen(centre, reach, open);
        // The log name is the entity's name, then a string argument, then nothing.
        const std::string name = record                                  ? record->name
                                 : call.arg(0).kind == ValueKind::String ? call.arg(0).text
                                                                         : std::string();
        std::cerr << "[script] graph links " << (open ? "opened" : "closed") << ": " << count << " near "
                  << name << " (" << graph.closedLinkCount() << " closed)\n";
        // True only when at least one link near the centre was changed.
        return Value::fromBoolean(count > 0);
    });
}

} // namespace Game
