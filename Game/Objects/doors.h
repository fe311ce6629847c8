#pragma once

#include "Game/World/moving_obstacles.h"
#include "Math/matrix4.h"
#include "Math/vector3.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Renderer {
class Mesh;
}

namespace Game {

class LevelWorld;

// The doors of a level. A hinged door swings about the vertical line through its placed position:
// bodies walking into it push it open, a spring swings it shut, it bounces off its open limits, and
// a script can drive it to an angle. A sliding door slides along its own x axis toward a target.
// The meshes belong to the scene; a door only writes its motion into their transforms.
class Doors : public MovingObstacles {
public:
    struct Door {
        std::string name;
        Math::Vector3 position;  // the hinge point
        Math::Matrix4 localAxes; // rows 0..2: the model's x, y, z axes in the world
        Math::Vector3 boxMin;    // in the model's frame
        Math::Vector3 boxMax;
        std::vector<Renderer::Mesh*> meshes;
        float angle = 0.0f; // 0 is shut
        float angularVelocity = 0.0f;
        float lastAngle = 0.0f;
        bool stopArmed = true;
        bool swinging = false;
        bool driven = false;
        std::string typeName;
        int32_t material = 0;
        bool moving = false;
        float openLimitIn = 2.443f;
        float openLimitOut = 2.443f;
        bool held = true;
        bool locked = false;
        float overrideAngle = 0.0f;
        bool hasOverride = false;
        bool removed = false;
        bool sliding = false;
        Math::Vector3 slideAxis{1.0f, 0.0f, 0.0f};
        float slideOffset = 0.0f;
        float slideTarget = 0.0f;
        float ajarDistance = 2.0f;
        float slideSpeed = 1.0f;
        // The squared distance from the door's origin to its box's farthest corner; infinite until
        // refreshReach, which lets the per-frame tests pass far doors by.
        float reachSquared = std::numeric_limits<float>::infinity();
    };

    // Event codes are impact-sound kinds.
    enum EventCode : int16_t {
        kPushed = 27,
        kShut = 28,
        kBanged = 32,
        kSlideStarted = 33,
        kSlideStopped = 34,
    };
    struct Event {
        int64_t door = 0;
        int16_t code = 0;
        float value = 0.0f;

        bool operator==(const Event&) const = default;
    };

    // A body that pushes hinged doors.
    struct Pusher {
        Math::Vector3 position;
        Math::Vector3 velocity;
        float radius = 0.0f;
        float mass = 0.0f;
    };

    // Rebuilds the list from the level world's door props and logs it.
    void build(const LevelWorld& world);
    // Works out every door's reach from its box; build does it, code that makes doors itself may.
    void refreshReach();
    // The first door named `name` (compared lower-cased), or null.
    Door* find(const std::string& name);

    // The middle of the door's box at its rest pose.
    static Math::Vector3 centre(const Door& door);
    // The point of the door's box, in its current pose, nearest to `position`.
    static Math::Vector3 contactPoint(const Door& door, const Math::Vector3& position);
    // Writes the door's motion away from its rest pose into each of its meshes.
    static void updatePose(const Door& door);
    // A hinged door's moment of inertia: a 20 kg slab of its width and thickness.
    static float inertia(const Door& door);
    static float swingEnergy(float inertia, float angularVelocity);

    // Advances every door by one frame and queues its events.
    void update(float dt, const std::vector<Pusher>& pushers);
    // Pushes a sphere horizontally out of the doors and removes the part of its velocity that points
    // into them; true when any door pushed.
    bool pushOut(Math::Vector3& position, float radius, Math::Vector3& velocity) const override;

    std::vector<Door> doors;
    std::vector<Event> events;

private:
    void updateSliding(Door& door, int64_t index, float dt);
    void updateHinged(Door& door, int64_t index, float dt, const std::vector<Pusher>& pushers);
    void push(Door& door, int64_t index, float inertia, const Pusher& pusher);
};

} // namespace Game
