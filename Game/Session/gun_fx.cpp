/*
 * GunFx runs the short-lived weapon effects in a renderer scene: a flash light and a billboard at
 * the muzzle, tracer streaks toward each shot's end point, and spent shells that either fly to the
 * shot target or fall, bounce and lie on the floor. load must run first, since it binds the scene,
 * models and textures that the later calls use. fire and reload take records from reusable pools
 * of lights, quads and shells and arm them. update advances every armed record each frame and
 * hides it when its time runs out, leaving it free for the next call. Shell contacts queue sound
 * requests in shellSounds, up to kMaxShellSounds.
 */
#include "Game/Session/gun_fx.h"

#include "Assets/txd_reader.h"
#include "Game/Characters/dff_library.h"
#include "Game/Objects/gunfire_event.h"
#include "Game/Session/session_random.h"
#include "Game/Tables/entity_types.h"
#include "Game/World/collision_world.h"
#include "Game/World/surface_materials.h"
#include "Math/projective_point.h"
#include "Renderer/clump_meshes.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

namespace Game {

namespace {

// Material flags shared by every flash and streak quad mesh.
constexpr uint32_t kQuadMaterialFlags = 0x105809;
constexpr float kShellGravity = 9.81f;
// A shell whose speed after a bounce is below this stops moving.
constexpr float kRestSpeed = 0.4f;
// Lower bound for the lift that keeps a resting shell above the surface it hit.
constexpr float kMinRestOffset = 0.003f;

// The point times the matrix with w = 1, divided by the product's w when that is not 0.
void setColumns(Math::Matrix4& m, const Math::Vector3& x, const Math::Vector3& y, const Math::Vector3& z,
                const Math::Vector3& origin) {
    // Writes x, y, z and origin into columns 0 to 3 of rows 0 to 2, so local axis x maps to x and
    // so on; row 3 keeps what a default-built Matrix4 holds.
    m = Math::Matrix4{};
    const Math::Vector3* columns[4] = {&x, &y, &z, &origin};
    for (int column = 0; column < 4; ++column) {
        m.at(0, column) = columns[column]->x;
        m.at(1, column) = columns[column]->y;
        m.at(2, column) = columns[column]->z;
    }
}

void showMeshes(const std::vector<Renderer::Mesh*>& meshes, bool visible) {
    for (Renderer::Mesh* mesh : meshes)
        mesh->visible = visible;
}

} // namespace

// The dictionary is added only when present, and the two textures are looked up after that. A
// missing texture turns off the matching flash or streak path in fire.
void GunFx::load(Renderer::Scene* newScene, Assets::TxdResult dictionary, DffLibrary* newModels,
                 Renderer::TextureStore* newLevelTextures) {
    scene = newScene;
    models = newModels;
    levelTextures = newLevelTextures;
    if (dictionary)
        textures.add(std::move(dictionary.value()));
    streakTexture = textures.find("fx_streak");
    flashTexture = textures.find("fx_fire1");
    if (!streakTexture || !flashTexture)
        std::cerr << "gun fx: sfx_pc.txd lacks fx_streak / fx_fire1\n";
}

// One random draw from the member generator, used for shell delays, shell speed jitter and streak
// durations.
float GunFx::draw() {
    return unitDraw(random);
}

Math::Vector3 GunFx::muzzlePoint(const EntityType& type, const Math::Matrix4& weapon) {
    return Math::transformPoint(weapon, type.flashPos);
}

// Reuses the first free quad of the same kind, or else builds a new one. Kind 0 is centred on the
// origin for a flash billboard. Kind 1 spans x from 0 to 1, so scaling x by a length stretches it
// out from its start point.
GunFx::Quad* GunFx::acquireQuad(uint8_t kind) {
    for (Quad& quad : quads)
        if (quad.kind == kind && quad.free())
            return &quad;
    auto mesh = std::make_unique<Renderer::Mesh>();
    const float left = kind == 0 ? -0.5f : 0.0f;
    const float right = kind == 0 ? 0.5f : 1.0f;
    const Math::Vector3 corners[4] = {
        {left, -0.5f, 0.0f}, {right, -0.5f, 0.0f}, {right, 0.5f, 0.0f}, {left, 0.5f, 0.0f}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        Renderer::MeshVertex vertex;
        vertex.position = corners[i];
        vertex.normal = {0.0f, 0.0f, 1.0f};
        vertex.u = uvs[i][0];
        vertex.v = uvs[i][1];
        mesh->vertices.push_back(vertex);
    }
    // Two triangles, 0-1-2 and 0-2-3, cover the four corners.
    mesh->triangles = {{{0, 1, 2}}, {{0, 2, 3}}};
    Renderer::fitBounds(*mesh);
    mesh->material.flags = kQuadMaterialFlags;
    // The texture is fixed when the quad is built, so it keeps whichever texture was current at
    // that time.
    mesh->material.texture = kind == 0 ? flashTexture : streakTexture;
    mesh->tint = {1.0f, 1.0f, 1.0f, 1.0f};
    mesh->shadeMode = 1;
    mesh->castsShadow = false;
    // Hidden until update gives it a transform.
    mesh->visible = false;
    Quad quad;
    quad.mesh = static_cast<Renderer::Mesh*>(scene->add(std::move(mesh)));
    quad.kind = kind;
    quads.push_back(quad);
    return &quads.back();
}

// Returns null when models, textures or the model name are missing. Otherwise it returns a free
// shell of the same model at once, or remembers the busy one with the lowest sequence number. Once
// the pool is full, that oldest busy shell is taken over. If the pool is full but no shell uses
// this model, oldestBusy is null and a new shell is still built. When the clump is missing, the
// result is oldestBusy, which may be null.
GunFx::Shell* GunFx::acquireShell(const std::string& modelName) {
    if (!models || !levelTextures || modelName.empty())
        return nullptr;
    Shell* oldestBusy = nullptr;
    for (Shell& shell : shells) {
        if (shell.modelName != modelName)
            continue;
        if (!shell.inUse)
            return &shell;
        if (!oldestBusy || shell.sequence < oldestBusy->sequence)
            oldestBusy = &shell;
    }
    if (shells.size() >= kShellPoolLimit && oldestBusy)
        return oldestBusy;
    const Assets::DffClump* clump = models->findClump(modelName);
    if (!clump)
        return oldestBusy;
    Shell shell;
    shell.modelName = modelName;
    shell.meshes = Renderer::buildMeshesFromClump(*clump, *scene, *levelTextures, nullptr);
    for (Renderer::Mesh* mesh : shell.meshes) {
        mesh->castsShadow = false;
        mesh->visible = false;
    }
    shells.push_back(std::move(shell));
    return &shells.back();
}

// Clears elements 3, 7 and 11 of the copied weapon matrix, then puts shell.position in front of it
// as a translation. Tumble angles are applied only to non-flying shells, after the basis, so a
// falling shell spins in the weapon's frame.
void GunFx::placeShell(Shell& shell) {
    Math::Matrix4 basis = shell.spawnBasis;
    basis[3] = basis[7] = basis[11] = 0.0f;
    Math::Matrix4 world = Math::Matrix4::translation(shell.position) * basis;
    if (!shell.flying)
        world = world * Math::Matrix4::rotationX(shell.angles.x) * Math::Matrix4::rotationY(shell.angles.y) *
                Math::Matrix4::rotationZ(shell.angles.z);
    for (Renderer::Mesh* mesh : shell.meshes) {
        mesh->transform = world;
        mesh->visible = true;
    }
}

// Arms shells now but places them later. update computes their position and velocity from the
// weapon matrix stored here once each delay runs out. The eject offsets cycle: with two offsets
// and three shells, i picks offset 0, then 1, then 0. A shellVelRand of 0.2 scales the speed by a
// factor between 0.8 and 1.2 when the draw lies in 0..1.
void GunFx::ejectShells(const EntityType& type, const Math::Matrix4& weapon, float delay, float floorHeight) {
    // More shells than the pool holds would only take over the same records again and again.
    const int32_t count = std::clamp(type.shellNumber, 1, static_cast<int32_t>(kShellPoolLimit));
    for (int32_t i = 0; i < count; ++i) {
        Shell* shell = acquireShell(type.shellModel);
        if (!shell)
            return;
        shell->inUse = true;
        shell->atRest = false;
        shell->flying = false;
        shell->sequence = ++shellCounter;
        shell->delay = delay + draw() * type.shellRandDelay;
        shell->pending = true;
        shell->spawnBasis = weapon;
        shell->ejectOffset = type.shellEjectPositions.empty()
                                 ? Math::Vector3{}
                                 : type.shellEjectPositions[size_t(i) % type.shellEjectPositions.size()];
        const float speed = 1.0f + (2.0f * draw() - 1.0f) * type.shellVelRand;
        shell->localVelocity = type.shellVelocity * speed;
        shell->spin = type.shellSpin;
        shell->angles = {};
        shell->floorHeight = floorHeight;
        shell->lifetime = kShellLifetime;
        shell->bounces = 0;
        shell->soundKind = type.number;
        shell->restOffset = type.shellRadius > kMinRestOffset ? type.shellRadius : kMinRestOffset;
        // Stays hidden until update releases it from pending.
        showMeshes(shell->meshes, false);
    }
}

// Does nothing without a scene. A weapon whose shells are fired gets one flying shell per shot.
// Other weapons eject shells, but only when shellEjectDelayFire is not negative.
void GunFx::fire(const EntityType& type, const Math::Matrix4& weapon, const std::vector<ShotTracer>& shots,
                 float floorHeight, bool flashWanted) {
    if (!scene)
        return;
    const Math::Vector3 muzzle = muzzlePoint(type, weapon);

    FlashLight* chosen = nullptr;
    // The loop does not break, so the last expired light in the list wins. When every light is
    // busy and the list holds kMaxLights, this shot gets no light.
    for (FlashLight& record : lights)
        if (record.timeLeft <= 0.0f)
            chosen = &record;
    if (!chosen && lights.size() < kMaxLights) {
        auto light = std::make_unique<Renderer::Light>();
        light->lightType = 0;
        light->direction = {0.0f, -1.0f, 0.0f};
        light->innerAngle = 0.6f;
        light->outerAngle = 1.0f;
        light->colour = {1.0f, 0.75f, 0.45f, 1.0f};
        light->extra = 1.0f;
        light->range = 5.0f;
        light->intensity = 0.0f;
        light->castsShadow = false;
        lights.push_back({static_cast<Renderer::Light*>(scene->add(std::move(light))), 0.0f});
        chosen = &lights.back();
    }
    if (chosen) {
        chosen->light->intensity = kFlashIntensity;
        chosen->light->position = muzzle;
        chosen->timeLeft = kFlashTime;
    }

    if (flashTexture && flashWanted) {
        Quad& flash = *acquireQuad(0);
        flash.start = flash.end = muzzle;
        flash.age = 0.0f;
        flash.duration = kFlashTime;
        flash.size = 0.3f;
    }

    for (const ShotTracer& shot : shots) {
        // Shots ending within 0.5 of the muzzle draw no streak.
        if (streakTexture && Math::length(shot.to - muzzle) > 0.5f) {
            Quad& streak = *acquireQuad(1);
            streak.start = muzzle;
            streak.end = shot.to;
            streak.age = 0.0f;
            streak.duration = 0.1f + 0.2f * draw();
        }
        if (!type.shellsFired)
            continue;
        Shell* shell = acquireShell(type.shellModel);
        if (!shell)
            continue;
        shell->inUse = true;
        shell->atRest = false;
        shell->flying = true;
        shell->delay = 0.0f;
        shell->pending = false;
        shell->sequence = ++shellCounter;
        shell->spawnBasis = weapon;
        shell->position = muzzle;
        shell->target = shot.to;
        // A shot that ends on a body makes the shell vanish when it arrives instead of lying
        // there.
        shell->removeOnArrival = shot.endsOnBody;
        shell->lifetime = kFiredShellLifetime;
        placeShell(*shell);
    }

    if (!type.shellsFired && type.shellEjectDelayFire >= 0.0f)
        ejectShells(type, weapon, type.shellEjectDelayFire, floorHeight);
}

// Weapons whose shells are fired never eject on reload, and a negative reload delay turns ejection
// off.
void GunFx::reload(const EntityType& type, const Math::Matrix4& weapon, float floorHeight) {
    if (!scene || type.shellsFired)
        return;
    if (type.shellEjectDelayReload >= 0.0f)
        ejectShells(type, weapon, type.shellEjectDelayReload, floorHeight);
}

void GunFx::update(float dt, const Math::Vector3& camera, const CollisionWorld* collision) {
    for (FlashLight& record : lights) {
        if (record.timeLeft > 0.0f) {
            record.timeLeft -= dt;
            // Intensity is zeroed once, when the timer crosses zero. The expired timer then marks
            // the light as reusable for fire.
            if (record.timeLeft <= 0.0f)
                record.light->intensity = 0.0f;
        }
    }

    for (Quad& quad : quads) {
        if (quad.free())
            continue;
        quad.age += dt;
        if (!(quad.age < quad.duration)) {
            quad.mesh->visible = false;
            continue;
        }
        if (quad.kind == 1) {
            const Math::Vector3 d = quad.end - quad.start;
            const float l = Math::length(d);
            const Math::Vector3 n = Math::normalize(d);
            const float streakLength = std::min(l, kStreakMaxLength);
            // The head moves along the shot over the duration and the tail trails it by the streak
            // length. For example, with l = 10 and a streak length of 2, halfway through the head
            // is min(0.5 × 12, 10) = 6 and the tail is 4.
            const float head = std::min(quad.age / quad.duration * (l + streakLength), l);
            const float tail = std::max(head - streakLength, 0.0f);
            // A floor of 0.01 keeps the x column from collapsing to zero.
            const float visible = std::max(head - tail, 0.01f);
            // The side axis is taken across the streak and the line to the camera from its
            // midpoint, so the flat strip turns toward the viewer about its own axis. World up is
            // the fallback when the camera lies on that line.
            Math::Vector3 side = Math::cross(n, camera - (quad.start + n * ((head + tail) * 0.5f)));
            if (Math::length(side) < 1e-5f)
                side = Math::cross(n, {0.0f, 1.0f, 0.0f});
            side = Math::normalize(side);
            // Since a kind-1 quad spans 0..1 in x, scaling x by visible and placing the origin at
            // the tail fills exactly the head-to-tail segment.
            setColumns(quad.mesh->transform, n * visible, side * kStreakWidth, Math::cross(n, side),
                       quad.start + n * tail);
        } else {
            // Faces the camera, with right taken from world up. A camera straight above or below
            // falls back to world x.
            const Math::Vector3 forward = Math::normalize(camera - quad.start);
            Math::Vector3 right = Math::cross({0.0f, 1.0f, 0.0f}, forward);
            right = Math::length(right) < 1e-5f ? Math::Vector3{1.0f, 0.0f, 0.0f} : Math::normalize(right);
            const Math::Vector3 up = Math::cross(forward, right);
            setColumns(quad.mesh->transform, right * quad.size, up * quad.size, forward, quad.start);
        }
        quad.mesh->visible = true;
    }

    for (Shell& shell : shells) {
        if (!shell.inUse)
            continue;
        // The velocity is the difference of two transformed points, which removes the weapon's
        // translation. armedFloor is fixed at release.
        if (shell.pending) {
            shell.delay -= dt;
            if (shell.delay > 0.0f)
                continue;
            shell.pending = false;
            shell.position = Math::transformPoint(shell.spawnBasis, shell.ejectOffset);
            shell.velocity = Math::transformPoint(shell.spawnBasis, shell.localVelocity) -
                             Math::transformPoint(shell.spawnBasis, Math::Vector3{});
            shell.armedFloor = shell.floorHeight;
        }
        // Moves in a straight line at kFiredShellSpeed and snaps to the target once within one
        // step. A zero lifetime then frees the shell further down in this same frame.
        if (shell.flying && !shell.atRest) {
            const Math::Vector3 toTarget = shell.target - shell.position;
            const float step = kFiredShellSpeed * dt;
            if (Math::length(toTarget) > step) {
                shell.position += Math::normalize(toTarget) * step;
                placeShell(shell);
                continue;
            }
            shell.position = shell.target;
            shell.atRest = true;
            if (shell.removeOnArrival)
                shell.lifetime = 0.0f;
        } else if (!shell.atRest) {
            shell.velocity.y -= kShellGravity * dt;
            const Math::Vector3 from = shell.position;
            const Math::Vector3 to = from + shell.velocity * dt;
            bool contact = false;
            float t = 0.0f;
            uint8_t surface = 0;
            // A hit from the collision world takes priority over the floor plane.
            if (collision) {
                const CollisionWorld::RayHit hit = collision->raycastDetailed(from, to);
                if (hit.hit) {
                    contact = true;
                    t = hit.t;
                    surface = hit.surface;
                }
            }
            // The floor under the shooter catches only a shell that crosses it from above.
            if (!contact && to.y < shell.armedFloor && from.y >= shell.armedFloor) {
                contact = true;
                // For example, from.y = 1.1, floor 1.0 and to.y = 0.9 give t = 0.1 / 0.2 = 0.5.
                // The 1e-6 guard avoids dividing by zero.
                t = (from.y - shell.armedFloor) / std::max(from.y - to.y, 1e-6f);
                surface = 0;
            }
            if (contact) {
                shell.position = from + (to - from) * t;
                shell.position.y += shell.restOffset;
                // Only the first three contacts make a sound, at scales 1, 0.5 and 0 times the
                // surface factor.
                if (shell.bounces <= 2 && shellSounds.size() < kMaxShellSounds)
                    shellSounds.push_back({shell.soundKind, shell.position,
                                           (1.0f - static_cast<float>(shell.bounces) * 0.5f) *
                                               SurfaceMaterials::impactFxScale(surface)});
                ++shell.bounces;
                // Horizontal speed is halved and vertical speed is reversed at 0.35, so a fall at
                // -3 bounces up at 1.05.
                shell.velocity = {0.5f * shell.velocity.x, -0.35f * shell.velocity.y,
                                  0.5f * shell.velocity.z};
                shell.spin = shell.spin * 0.5f;
                if (Math::length(shell.velocity) < kRestSpeed)
                    shell.atRest = true;
            } else {
                shell.position = to;
            }
            shell.angles += shell.spin * dt;
            if (!shell.atRest) {
                placeShell(shell);
                continue;
            }
        }
        // Lifetime counts down only for resting shells, whether they have landed or arrived at a
        // target.
        shell.lifetime -= dt;
        if (shell.lifetime <= 0.0f) {
            // The freed record is hidden and can be taken by acquireShell.
            shell.inUse = false;
            showMeshes(shell.meshes, false);
        } else {
            placeShell(shell);
        }
    }
}

} // namespace Game
