/*
 * Builds the collision world, then drops a sphere body with the player's radius from the spawn
 * point and steps it in the physics world until it comes to rest. Each frame, the physics step
 * applies gravity and moveBody resolves the body against the collision world and reports whether
 * it is grounded. The loop ends once the body is grounded and nearly still, or after the frame
 * limit. The rest height is logged, and a hidden debug box is added to the scene at the rest
 * position.
 */
#include "Game/World/collision_world.h"
#include "Game/World/physics_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

#include <algorithm>
#include <iostream>

namespace Game {

namespace {

constexpr int kSettleFrames = 900; // 15 s at 60 frames a second
constexpr float kSettleStep = 1.0f / 60.0f;

// A box around the body's rest position that the collision-mesh view shows.
std::unique_ptr<Renderer::Mesh> debugBox(const Math::Vector3& c, float bodyRadius) {
    // The half size is at least 0.4; a radius of 0.3, for example, gives 0.45.
    const float f = std::max(0.4f, 1.5f * bodyRadius);
    constexpr float signs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                   {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Two triangles for each of the cube's six faces, indexing the corners above.
    constexpr uint32_t corners[12][3] = {{0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}, {0, 4, 7}, {0, 7, 3},
                                         {1, 2, 6}, {1, 6, 5}, {0, 1, 5}, {0, 5, 4}, {3, 7, 6}, {3, 6, 2}};
    auto mesh = std::make_unique<Renderer::Mesh>();
    for (const auto& s : signs) {
        Renderer::MeshVertex& v = mesh->vertices.emplace_back();
        v.position = c + Math::Vector3{s[0], s[1], s[2]} * f;
        v.normal = Math::normalize(v.position - c);
    }
    for (const auto& t : corners)
        mesh->triangles.push_back({{t[0], t[1], t[2]}});
    mesh->boundsMin = c - Math::Vector3{f, f, f};
    mesh->boundsMax = c + Math::Vector3{f, f, f};
    mesh->hasBounds = true;
    mesh->material.colour = {1.0f, 0.15f, 0.15f, 1.0f};
    mesh->visible = false;
    return mesh;
}

} // namespace

void CollisionWorld::settlePlayer(const std::string& levelDir, const LevelWorld& levelWorld,
                                  PhysicsWorld& physicsWorld, Renderer::Scene& scene) {
    build(levelDir, levelWorld);

    auto body = std::make_unique<PhysicsBody>();
    body->mass = 8.0f;
    body->shape.kind = 2;
    body->shape.radius = bodyRadius;
    const Math::Vector3 spawn = playerSpawn(levelWorld);
    body->position = body->shape.centre = spawn;
    // The physics world owns the body, so this pointer stays valid only while the body remains in
    // that world.
    playerBody = body.get();
    physicsWorld.addBody(std::move(body));

    int firstContactFrame = -1;
    bool grounded = false;
    for (int frame = 0; frame < kSettleFrames; ++frame) {
        physicsWorld.step(kSettleStep);
        grounded = moveBody(*playerBody);
        if (!grounded)
            continue;
        if (firstContactFrame < 0)
            firstContactFrame = frame;
        // If the speed never falls below 0.001 the loop runs all 900 frames; if the body never
        // touches ground, firstContactFrame stays -1.
        if (Math::length(playerBody->velocity) < 0.001f)
            break;
    }
    std::cerr << "collision: player startY=" << spawn.y << " restY=" << playerBody->position.y
              << " firstContactFrame=" << firstContactFrame << " grounded=" << (grounded ? 1 : 0) << "\n";

    auto mesh = debugBox(playerBody->position, bodyRadius);
    debugMesh = mesh.get();
    scene.add(std::move(mesh));
}

} // namespace Game
