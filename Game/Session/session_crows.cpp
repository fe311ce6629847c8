// The crows of the frame: their view of the level, the simulation, and each crow drawn as a small
// model with two flapping wings of two quads each.
#include "Game/AI/hunter.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Renderer/clump_meshes.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

constexpr uint32_t kWingMaterialFlags = 0x105809;
// Wings keep full alpha within 18 m and fade to nothing over the next 9 m; for example, 22.5 m
// gives 0.5.
constexpr float kFullWingDistance = 18.0f;
constexpr float kWingFadeLength = 9.0f;

// A wing segment of unit length along local x and 1 m wide along local z; `top` is the v of its
// outer edge in the cloud texture.
std::unique_ptr<Renderer::Mesh> wingQuad(float top, const Renderer::RgbaImage* texture) {
    auto mesh = std::make_unique<Renderer::Mesh>();
    const Math::Vector3 corners[4] = {
        {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, -0.5f}, {1.0f, 0.0f, 0.5f}, {1.0f, 0.0f, -0.5f}};
    // The v range is the quarter below top: 0.5 to 0.75 for the inner wings and 0.75 to 1.0 for
    // the outer.
    const float uvs[4][2] = {{0.0f, top - 0.25f}, {1.0f, top - 0.25f}, {0.0f, top}, {1.0f, top}};
    for (int i = 0; i < 4; ++i) {
        Renderer::MeshVertex vertex;
        vertex.position = corners[i];
        vertex.normal = {0.0f, 1.0f, 0.0f};
        vertex.u = uvs[i][0];
        vertex.v = uvs[i][1];
        mesh->vertices.push_back(vertex);
    }
    mesh->triangles = {{{0, 3, 1}}, {{0, 2, 3}}};
    Renderer::fitBounds(*mesh);
    mesh->material.flags = kWingMaterialFlags;
    mesh->material.texture = texture;
    mesh->shadeMode = 2;
    mesh->castsShadow = false;
    // Meshes start hidden until a flying crow shows them.
    mesh->visible = false;
    return mesh;
}

// Local x along the wing vector, local z half a metre along the body, local y their cross product
// halved, placed at the origin.
Math::Matrix4 wingTransform(const Math::Vector3& wing, const Math::Vector3& along,
                            const Math::Vector3& origin) {
    const Math::Vector3 z = along * 0.5f;
    const Math::Vector3 y = Math::cross(wing, along) * 0.5f;
    Math::Matrix4 m;
    // Columns are local x, y and z, then the translation. The quad's x from 0 to 1 spans origin to
    // origin plus wing. Its 1 m local z width becomes 0.5 m along a unit body direction.
    m.m = {wing.x, y.x, z.x, origin.x, wing.y, y.y, z.y, origin.y, wing.z, y.z, z.z, origin.z, 0, 0, 0, 1};
    return m;
}

} // namespace

CrowWorld GameSession::crowWorld() const {
    CrowWorld world;
    world.sightTest = [this](const Math::Vector3& from, const Math::Vector3& to) {
        return collision.lineOfSight(from, to);
    };
    world.centre = motion.cameraPoint;
    world.forward = Math::forwardFromYaw(motion.yaw);
    world.playerFeet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    // Crows are allowed only with a runtime and shelter below 0.1. Dead hunters not yet removed
    // are passed as bodies.
    world.crowsAllowed = runtime && runtime->shelter < 0.1f;
    if (runtime)
        for (const std::unique_ptr<Hunter>& hunter : runtime->hunters)
            if (hunter->state == HunterState::Dead && !hunter->removed)
                world.bodies.push_back(hunter->feet());
    world.clock = static_cast<int32_t>(1000.0 * clock);
    return world;
}

void GameSession::updateCrows(float dt) {
    if (!runtime || videoPlaying())
        return;
    const CrowWorld world = crowWorld();
    crows.advance(dt, world, ambientRandom);

    for (int32_t i = 0; i < Crows::kSlots; ++i) {
        std::array<Renderer::Mesh*, 4>& wings = crowWings[static_cast<size_t>(i)];
        // Each slot's four wing meshes are made once. The first two (inner) use the 0.75 strip and
        // the outer two the 1.0 strip.
        if (!wings[0]) {
            const Renderer::RgbaImage* cloud = hud.art.find("cloud");
            for (size_t k = 0; k < wings.size(); ++k)
                wings[k] = static_cast<Renderer::Mesh*>(scene.add(wingQuad(k < 2 ? 0.75f : 1.0f, cloud)));
        }

        const Crow& crow = crows.slots[static_cast<size_t>(i)];
        std::unique_ptr<Character>& body = crowCharacters[static_cast<size_t>(i)];
        if (!crow.active) {
            if (body)
                body->setVisible(false);
            for (Renderer::Mesh* wing : wings)
                wing->visible = false;
            continue;
        }
        if (!body) {
            // Without the global pack, the whole loop stops for this frame, so later slots keep
            // their previous state.
            if (!globalModelPack())
                return;
            if (crowModelMissing)
                continue;
            body = packCharacter("CJ_CROW");
            if (!body) {
                // The pack is read once, so a model missing from it stays missing.
                crowModelMissing = true;
                continue;
            }
        }

        const Crows::FlightPose pose = crows.flightPose(i, world.clock);
        const Math::Vector3 origin = crow.position + Math::Vector3{0.0f, pose.bob, 0.0f};
        // The body sits at the bobbing origin, turned to the crow's heading.
        body->world =
            Math::multiply(Math::Matrix4::translation(origin), Math::Matrix4::rotationY(crow.heading));
        if (const CollisionWorld::FloorColour floor = collision.floorBelow(crow.position); floor.found)
            body->setTint({floor.colour.x, floor.colour.y, floor.colour.z, 1.0f});
        const float distance = Math::length(crow.position - world.centre);
        body->setVisible(distance < kShownDistance);
        body->update(dt);

        const float c = std::cos(crow.heading);
        const float s = std::sin(crow.heading);
        const Math::Vector3 along{s, 0.0f, c};
        const Crows::WingPoints& w = pose.wings;
        const float fade = distance < kFullWingDistance
                               ? 1.0f
                               : std::max(0.0f, 1.0f - (distance - kFullWingDistance) / kWingFadeLength);
        // Inner segments reach p across, mirrored for the left wing, and q up. The outer segments
        // start at the inner tips, so the outer tips end r across and v up.
        const Math::Vector3 innerRight{w.p * c, w.q, -w.p * s};
        const Math::Vector3 innerLeft{-w.p * c, w.q, w.p * s};
        const float outerAcross = w.r - w.p;
        const std::array<Math::Vector3, 4> vectors = {
            innerRight, innerLeft, Math::Vector3{outerAcross * c, w.v - w.q, -outerAcross * s},
            Math::Vector3{-outerAcross * c, w.v - w.q, outerAcross * s}};
        const std::array<Math::Vector3, 4> origins = {origin, origin, origin + innerRight,
                                                      origin + innerLeft};
        for (size_t k = 0; k < wings.size(); ++k) {
            Renderer::Mesh& wing = *wings[k];
            wing.transform = wingTransform(vectors[k], along, origins[k]);
            wing.tint = {0.0f, 0.0f, 0.0f, fade};
            // A zero-length segment is hidden, since its transform would collapse. A crow that is
            // not flying shows no wings.
            wing.visible = crow.flies() && fade > 0.0f && Math::length(vectors[k]) > 0.0001f;
        }
    }
}

} // namespace Game
