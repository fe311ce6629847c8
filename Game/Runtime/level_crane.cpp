// The crane: the pad turns the controlled entity, hooks swing on their cables below it, the magnet
// lifts iron props; and the test switch that swings it over a prop, lifts it and drops it on a hunter.
#include "Game/Runtime/level_runtime.h"
#include "Game/Script/value.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numbers>

namespace Game {

namespace {

// Full analog deflection turns -18 degrees per second, so the stick's sign is inverted.
constexpr float kDegreesPerAnalogUnit = -18.0f;
// The magnet pulls toward a point this many metres down the cable from the anchor.
constexpr float kPullCentreDistance = 6.8f;
constexpr float kDefaultCableLength = 4.0f;
constexpr float kDefaultCableDamping = 0.01f;
constexpr float kDefaultHookMass = 500.0f;
constexpr float kTestSwingRate = 0.6f; // rad/s
constexpr float kTestClose = 0.001f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// The test switch's holding time in seconds; none when the variable is not set (0 when it is no number).
std::optional<float> craneTestHoldTime() {
    // The variable is read once, on the first call, and later changes to the environment are
    // ignored; "2.5" gives 2.5 s.
    static const std::optional<float> hold = []() -> std::optional<float> {
        const char* value = std::getenv("TAVOMIRE_CRANE");
        if (!value)
            return std::nullopt;
        char* end = nullptr;
        const float seconds = std::strtof(value, &end);
        return end == value || std::isnan(seconds) ? 0.0f : seconds;
    }();
    return hold;
}

// Moves at most `maximum` toward the target and lands on it exactly once within reach: from 0 to 1
// with 0.3 gives 0.3.
float stepToward(float from, float to, float maximum) {
    const float change = to - from;
    return std::fabs(change) <= maximum ? to : from + std::copysign(maximum, change);
}

} // namespace

// Sets the meshes from the placed position, yaw and new position, and stores the yaw in craneYaws
// under the instance id, where updateCrane and the hooks read it; without an instance or world
// nothing changes, not even the record's position.
void LevelRuntime::placeCraneObject(EntityRecord& record, float yaw, const Math::Vector3& position) {
    const Assets::InstRecord* instance = findInstance(record.instanceId);
    if (!instance || !levelWorld)
        return;
    const Math::Matrix4 transform =
        craneObjectTransform(levelWorld->placedPosition(*instance), yaw, position);
    for (Renderer::Mesh* mesh : levelWorld->atomicsOfInstance(*instance))
        mesh->transform = transform;
    craneYaws[record.instanceId] = yaw;
    record.position = position;
}

// magnetPull decides for each iron body whether it is left alone, pulled or held; waking a
// sleeping body also makes its collision dynamic. A held body loses its spin, and a pulled body
// pushes back on the cable's velocity.
void LevelRuntime::magnetPullProps(const Math::Vector3& centre, CraneCable& cable, float hookMass, float dt) {
    for (int i = 0; i < int(propPhysics.bodies.size()); ++i) {
        PropPhysics::Body& body = propPhysics.bodies[size_t(i)];
        if (!body.madeOfIron)
            continue;
        const MagnetPull pull =
            magnetPull(centre, propPhysics.bodyOrigin(i), body.velocity, body.type.mass, hookMass, dt);
        if (pull.kind == MagnetPull::Kind::None)
            continue;
        if (propPhysics.wake(i) && collision)
            collision->makeDynamic(body.id);
        body.velocity = pull.velocity;
        if (pull.kind == MagnetPull::Kind::Held)
            body.angularVelocity = {};
        else
            cable.velocity += pull.cableVelocityChange;
    }
}

// Runs only while the variable is set and the pad controls a placed crane, returning true to take
// over the controls. Phase 0 waits 1 s and aims each hook at iron; phase 1 swings there and
// switches the magnet on once 1 s has passed; phase 2 holds for the set time, then aims a quarter
// turn on or at a living hunter; phase 3 swings and switches it off; phase 4 does nothing.
bool LevelRuntime::runCraneTest(float dt, bool& magnetButton) {
    const std::optional<float> hold = craneTestHoldTime();
    EntityRecord* crane = entity(padControlledEntity);
    const Assets::InstRecord* craneInstance = crane ? findInstance(crane->instanceId) : nullptr;
    if (!hold || !craneInstance || !levelWorld)
        return false;
    // The button is forced low each frame, so updateCrane's edge latch sees each single-frame
    // press as one toggle.
    magnetButton = false;
    CraneTestState& test = craneTest;
    test.clock += dt;
    // A reference into craneYaws, so the test's swinging is what updateCrane adds its own turn to.
    float& yaw = craneYaws[crane->instanceId];
    const Math::Vector3 craneRest = levelWorld->placedPosition(*craneInstance);

    // The hooks hanging from the controlled crane, as rest offsets from the crane's rest position.
    std::vector<Math::Vector3> hookOffsets;
    for (const HangingLink& link : hangingLinks) {
        const EntityRecord* hook =
            link.hanging && link.parent == padControlledEntity ? entity(link.child) : nullptr;
        if (const Assets::InstRecord* hookInstance = hook ? findInstance(hook->instanceId) : nullptr)
            hookOffsets.push_back(levelWorld->placedPosition(*hookInstance) - craneRest);
    }

    if (test.phase == 0 && test.clock > 1.0f) {
        std::vector<Math::Vector3> iron;
        for (int i = 0; i < int(propPhysics.bodies.size()); ++i)
            if (propPhysics.bodies[size_t(i)].madeOfIron)
                iron.push_back(propPhysics.bodyOrigin(i));
        for (const Math::Vector3& offset : hookOffsets) {
            float best = 1e9f;
            // best starts at 1e9 m for each hook, and the chosen yaw goes into test.target.
            nearestCraneYaw(crane->position, offset, iron, best, test.target);
            std::cerr << "[crane] test: swings to " << test.target * kRadToDeg << " deg (" << best
                      << " m off)\n";
        }
        test.phase = 1;
        test.clock = 0.0f;
    }
    if (test.phase == 1) {
        yaw = stepToward(yaw, test.target, kTestSwingRate * dt);
        if (std::fabs(yaw - test.target) <= kTestClose && test.clock > 1.0f) {
            std::cerr << "[crane] test: magnet on\n";
            magnetButton = true;
            test.phase = 2;
            test.clock = 0.0f;
        }
    } else if (test.phase == 2 && test.clock > *hold) {
        const float old = test.target;
        // A quarter turn past the old target is used unless a hunter is found below.
        test.target = old + 1.5708f;
        for (const Math::Vector3& offset : hookOffsets) {
            // best starts at 1 m for each hook and is shared across its hunters.
            float best = 1.0f;
            for (const std::unique_ptr<Hunter>& hunter : hunters) {
                if (hunter->state == HunterState::Dead)
                    continue;
                float theta = 0.0f;
                nearestCraneYaw(crane->position, offset, {hunter->position}, best, theta,
                                [&](float found, float distance) {
                                    // The wrap keeps the swing short: with old 0.2 and found 6.0,
                                    // remainder(5.8, 6.2832) is -0.4832, so the target becomes
                                    // -0.2832.
                                    test.target = old + std::remainder(found - old, 6.2832f);
                                    std::cerr << "[crane] test: over " << hunter->name << " (" << distance
                                              << " m)\n";
                                });
            }
        }
        test.phase = 3;
        test.clock = 0.0f;
    } else if (test.phase == 3) {
        yaw = stepToward(yaw, test.target, kTestSwingRate * dt);
        // Unlike phase 1, no extra wait: the magnet goes off as soon as the target is reached.
        if (std::fabs(yaw - test.target) <= kTestClose) {
            test.phase = 4;
            std::cerr << "[crane] test: magnet off\n";
            magnetButton = true;
        }
    }
    return true;
}

void LevelRuntime::updateCrane(float dt, bool turnLeft, bool turnRight, bool magnetButton, float analogTurn) {
    if (craneCameraMode)
        craneCameraTime += dt;
    // While the test runs, manual turning is ignored and the test's magnet presses replace the
    // player's.
    if (runCraneTest(dt, magnetButton)) {
        turnLeft = turnRight = false;
        analogTurn = 0.0f;
    }

    EntityRecord* crane = entity(padControlledEntity);
    if (crane && crane->instanceId >= 0) {
        // New yaw is the turn controller's step plus the stored yaw plus the analog turn; analog 1
        // over dt 0.5 adds -9°, about -0.157 rad.
        const float yaw = craneTurn.step(dt, turnLeft, turnRight) + craneYaws[crane->instanceId] +
                          analogTurn * kDegreesPerAnalogUnit * dt * std::numbers::pi_v<float> / 180.0f;
        placeCraneObject(*crane, yaw, crane->position);
    }
    if (crane) {
        // The magnet toggles on the press edge and the latch clears on release; with no controlled
        // crane it is forced off and the latch follows the button, so a button held while control
        // returns does not toggle it.
        if (!magnetButton)
            magnetLatch = false;
        else if (!magnetLatch) {
            magnetOn = !magnetOn;
            magnetLatch = true;
        }
    } else {
        magnetOn = false;
        magnetLatch = magnetButton;
    }

    if (!levelWorld)
        return;
    for (HangingLink& link : hangingLinks) {
        EntityRecord* hook = entity(link.child);
        EntityRecord* parent = entity(link.parent);
        const Assets::InstRecord* hookInstance = hook ? findInstance(hook->instanceId) : nullptr;
        const Assets::InstRecord* parentInstance = parent ? findInstance(parent->instanceId) : nullptr;
        // Links are skipped when either end lacks a placed instance.
        if (!hookInstance || !parentInstance || hook->instanceId < 0 || parent->instanceId < 0)
            continue;
        const float yaw = craneYaws[parent->instanceId];
        const Math::Vector3 hookRest = levelWorld->placedPosition(*hookInstance);
        // The anchor is the parent's position plus the hook's rest offset from the parent, turned
        // by the parent's yaw.
        const Math::Vector3 anchor =
            parent->position + turnAboutVertical(hookRest - levelWorld->placedPosition(*parentInstance), yaw);
        // A link that does not hang is carried rigidly, and only re-placed when the yaw is
        // nonzero.
        if (!link.hanging) {
            if (yaw != 0.0f)
                placeCraneObject(*hook, yaw, anchor);
            continue;
        }
        // Defaults apply unless the hook's type has physics data; the cable length is the length
        // of the centre-of-mass vector, at least 0.1, so (0, -3, 4) gives 5 m.
        float length = kDefaultCableLength, damping = kDefaultCableDamping, hookMass = kDefaultHookMass;
        if (const auto physics = typeData.entityPhysics.find(Script::toLower(hookInstance->typeName));
            physics != typeData.entityPhysics.end()) {
            const auto& com = physics->second.type.centreOfMass;
            length = std::max(0.1f, std::sqrt(com[0] * com[0] + com[1] * com[1] + com[2] * com[2]));
            damping = physics->second.type.spinResistance;
            hookMass = physics->second.type.mass;
        }
        link.cable.step(dt, anchor, length, damping);
        const Math::Matrix4 transform = hookTransform(anchor, link.cable.direction, yaw, hookRest);
        for (Renderer::Mesh* mesh : levelWorld->atomicsOfInstance(*hookInstance))
            mesh->transform = transform;
        hook->position = anchor;
        // Only hooks of the pad-controlled crane pull props, and only while the magnet is on.
        if (magnetOn && link.parent == padControlledEntity)
            magnetPullProps(anchor + kPullCentreDistance * link.cable.direction, link.cable, hookMass, dt);
    }
}

} // namespace Game
