#include "Game/Runtime/level_runtime.h"

#include "Game/Tables/record_fields.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Game/World/prop_ray_query.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <iostream>

namespace Game {

namespace {

constexpr float kMoverHeight = 1.8f;
constexpr float kMoverRadius = 0.35f;
constexpr float kPlayerMass = 65.0f;
constexpr int32_t kPlayerMoverId = -1;

} // namespace

void LevelRuntime::loadPhysicsProps() {
    if (!levelWorld || !collision)
        return;
    int iron = 0;
    for (const Assets::InstRecord& instance : levelWorld->instances) {
        const auto found = typeData.entityPhysics.find(lowerCase(instance.typeName));
        if (found == typeData.entityPhysics.end())
            continue;
        const EntityPhysics& physics = found->second;
        const int physicsClass = physics.type.physicsClass;
        if (physics.type.immovable || (physicsClass != PC_RIGID_CUBOID && physicsClass != PC_RIGID_SPHERE))
            continue;
        const std::vector<TriangleGrid::Triangle> triangles = collision->propTriangles(instance.id);
        if (triangles.empty())
            continue;

        const Math::Vector3 position = levelWorld->placedPosition(instance);
        const auto& q = instance.rotation;
        const Math::Matrix4 r = instanceRotation(q[0], q[1], q[2], q[3]);
        // The box in the prop's own axes: every vertex turned back into its frame.
        Math::Vector3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
        for (const TriangleGrid::Triangle& triangle : triangles)
            for (const Math::Vector3* v : {&triangle.a, &triangle.b, &triangle.c}) {
                const Math::Vector3 d = *v - position;
                const Math::Vector3 local{d.x * r.at(0, 0) + d.y * r.at(1, 0) + d.z * r.at(2, 0),
                                          d.x * r.at(0, 1) + d.y * r.at(1, 1) + d.z * r.at(2, 1),
                                          d.x * r.at(0, 2) + d.y * r.at(1, 2) + d.z * r.at(2, 2)};
                low = {std::min(low.x, local.x), std::min(low.y, local.y), std::min(low.z, local.z)};
                high = {std::max(high.x, local.x), std::max(high.y, local.y), std::max(high.z, local.z)};
            }
        const Matrix3 rows{r.at(0, 0), r.at(0, 1), r.at(0, 2), r.at(1, 0), r.at(1, 1),
                           r.at(1, 2), r.at(2, 0), r.at(2, 1), r.at(2, 2)};
        const int index =
            propPhysics.addBody(instance.id, physics.type, physics.madeOfIron, position, rows, low, high);
        propPhysics.bodies[size_t(index)].material = physics.material;
        if (physics.madeOfIron)
            ++iron;
    }
    if (!propPhysics.bodies.empty())
        std::cerr << "runtime: physics props " << propPhysics.bodies.size() << " (iron " << iron << ")\n";
}

void LevelRuntime::updatePhysicsProps(float dt, const Math::Vector3& playerFeet) {
    if (propPhysics.bodies.empty() || !collision)
        return;
    // STAND-IN: of the frame's physics-prop work only what needs no hunters, player state, sounds or
    // entity table: the player's capsule, the step, movable collision for released bodies, and the
    // moved bodies' collision and meshes. Crushes and impacts are dropped.
    PropPhysics::StepInput input;
    input.rayQuery = propRayQuery(*collision, propPhysics);
    input.movers.push_back({kPlayerMoverId, playerFeet, kMoverHeight, kMoverRadius, kPlayerMass, {}});
    // A body that falls asleep during the step has still moved in it: it is placed once more.
    std::vector<uint8_t> moved(propPhysics.bodies.size());
    for (size_t i = 0; i < moved.size(); ++i)
        moved[i] = propPhysics.bodies[i].awake;
    propPhysics.step(dt, input);

    for (int32_t id : propPhysics.collisionRemovals)
        collision->makeDynamic(id);
    propPhysics.collisionRemovals.clear();
    propPhysics.impacts.clear();

    for (int i = 0; i < static_cast<int>(propPhysics.bodies.size()); ++i) {
        const PropPhysics::Body& body = propPhysics.bodies[size_t(i)];
        if (!body.awake && !moved[size_t(i)])
            continue;
        const Math::Matrix4 transform = propPhysics.bodyTransform(i);
        collision->moveObject(body.id, transform);
        if (!levelWorld || body.id < 0 || size_t(body.id) >= levelWorld->instances.size())
            continue;
        const Assets::InstRecord& instance = levelWorld->instances[size_t(body.id)];
        if (instance.id != body.id)
            continue;
        for (Renderer::Mesh* mesh : levelWorld->atomicsOfInstance(instance))
            mesh->transform = transform;
    }
}

} // namespace Game
