/*
 * Sets up the level's doors and runs a door test switch. loadDoors builds the doors from the level
 * world and gives each one the physics material of its type, when the type data has one.
 * runDoorTestSwitch reads the TAVOMIRE_DOOR value as "<name>[@<time>]". Once the level clock
 * reaches that time, it claims the switch once, frees the named door and sets it swinging. After
 * that it logs the door's angle and angular velocity every half second while the door moves.
 */
#include "Game/Runtime/level_runtime.h"

#include "Game/Runtime/test_switches.h"
#include "Game/Script/value.h"
#include "Game/World/level_world.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace Game {

namespace {

// "<door name>[@<time>]"; nothing when the time is not a number.
struct DoorOrder {
    std::string name;
    float time = 0.0f;
};

std::optional<DoorOrder> parseDoorOrder(const std::string& text) {
    DoorOrder order{text, 0.0f};
    if (const size_t at = text.find('@'); at != std::string::npos) {
        order.name = text.substr(0, at);
        const std::string time = text.substr(at + 1);
        char* end = nullptr;
        // Cleared first so that ERANGE can only come from this strtof call.
        errno = 0;
        order.time = std::strtof(time.c_str(), &end);
        if (time.empty() || end != time.c_str() + time.size() || errno == ERANGE ||
            !std::isfinite(order.time))
            return std::nullopt;
    }
    return order;
}

// Process-wide, like the switch itself: a later level neither swings the door again nor restarts the
// half-second reports.
bool doorSwung = false;
float nextDoorReport = 0.0f;

} // namespace

void LevelRuntime::loadDoors() {
    if (!levelWorld)
        return;
    doors.build(*levelWorld);
    for (Doors::Door& door : doors.doors) {
        // A door whose type has no physics entry keeps its own material.
        const auto physics = typeData.entityPhysics.find(door.typeName);
        if (physics != typeData.entityPhysics.end())
            door.material = physics->second.material;
    }
}

void LevelRuntime::runDoorTestSwitch() {
    const std::optional<std::string>& value = TestSwitches::value("TAVOMIRE_DOOR");
    if (!value)
        return;
    const std::optional<DoorOrder> order = parseDoorOrder(*value);
    Doors::Door* door = order ? doors.find(order->name) : nullptr;
    if (!door)
        return;
    // The order is known to be valid here, because a door was found only through it.
    if (!doorSwung && clock >= order->time && TestSwitches::claimOnce("TAVOMIRE_DOOR")) {
        doorSwung = true;
        door->angularVelocity = 3.0f;
        door->held = false;
        door->locked = false;
        door->swinging = true;
        std::cerr << "[door] test: " << door->name << " swung\n";
        // The first report comes half a second after the swing.
        nextDoorReport = clock + 0.5f;
        return;
    }
    // Reports stop once the door has stopped swinging and has no angular velocity left.
    if (doorSwung && (door->swinging || door->angularVelocity != 0.0f) && clock >= nextDoorReport) {
        // 57.29578 converts radians to degrees, so an angle of 1.0 rad logs as about 57.3 deg.
        std::cerr << "[door] test: " << door->name << " at " << door->angle * 57.29578f << " deg, "
                  << door->angularVelocity << " rad/s\n";
        nextDoorReport = clock + 0.5f;
    }
}

} // namespace Game
