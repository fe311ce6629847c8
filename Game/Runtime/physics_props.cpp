/*
 * Runs the level's loose physics props. loadPhysicsProps builds one rigid body for each movable
 * cuboid or sphere instance, using a box fitted to its collision triangles. Each frame,
 * updatePhysicsProps feeds the live hunters and the player in as movers, steps the simulation,
 * applies crushes as damage, queues impact sounds and copies moved bodies back into collision,
 * entity records and meshes. A test switch read from an environment variable can drop the nearest
 * iron prop on a named hunter. propPlayerPosition, lastPropPushTime and the instanceEntities cache
 * carry over from frame to frame.
 */
#include "Game/Runtime/physics_props.h"

#include "Game/Runtime/level_runtime.h"

#include "Game/Script/value.h"
#include "Game/Tables/record_fields.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Game/World/prop_ray_query.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace Game {

namespace {

constexpr float kMoverHeight = 1.8f;
constexpr float kMoverRadius = 0.35f;
constexpr float kPlayerMass = 65.0f;
constexpr float kHunterMass = 80.0f;
constexpr float kPushRadius = 0.55f;
constexpr int32_t kPlayerMoverId = -1;
constexpr float kBumpVeryLow = 33.333f;
constexpr float kBumpLow = 50.0f;
constexpr float kBumpQuietBand = 100.0f;
constexpr float kBumpInterval = 0.25f;
constexpr float kDropHeight = 3.0f;

} // namespace

void LevelRuntime::loadPhysicsProps() {
    // Both the level world and the collision world are needed. Without them no bodies exist, and
    // updatePhysicsProps does nothing.
    if (!levelWorld || !collision)
        return;
    int iron = 0;
    for (const Assets::InstRecord& instance : levelWorld->instances) {
        const auto found = typeData.entityPhysics.find(lowerCase(instance.typeName));
        if (found == typeData.entityPhysics.end())
            continue;
        const EntityPhysics& physics = found->second;
        const int physicsClass = physics.type.physicsClass;
        // Immovable types and physics classes other than rigid cuboid or rigid sphere get no body.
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
                // Taking column dot products multiplies by the transpose of r, which undoes a pure
                // rotation. This gives each vertex in the prop's own axes, so the box fits the
                // prop rather than the world axes.
                const Math::Vector3 local{d.x * r.at(0, 0) + d.y * r.at(1, 0) + d.z * r.at(2, 0),
                                          d.x * r.at(0, 1) + d.y * r.at(1, 1) + d.z * r.at(2, 1),
                                          d.x * r.at(0, 2) + d.y * r.at(1, 2) + d.z * r.at(2, 2)};
                low = {std::min(low.x, local.x), std::min(low.y, local.y), std::min(low.z, local.z)};
                high = {std::max(high.x, local.x), std::max(high.y, local.y), std::max(high.z, local.z)};
            }
        // The same rotation, copied row by row into a 3x3 matrix.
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

DropSwitch parseDropSwitch(const char* value) {
    DropSwitch drop;
    if (!value)
        return drop;
    const std::string text = value;
    const size_t at = text.find('@');
    drop.hunter = Script::toLower(text.substr(0, at));
    drop.armed = true;
    if (at != std::string::npos) {
        const std::string time = text.substr(at + 1);
        char* end = nullptr;
        // strtof reads the leading number only, so "12s" gives 12.
        drop.time = std::strtof(time.c_str(), &end);
        // A time that is no number never comes: the switch stays inert.
        if (end == time.c_str() || std::isnan(drop.time))
            drop.armed = false;
    }
    return drop;
}

const char* propBumpNoise(float impulse) {
    // Zero, negative and NaN impulses make no noise.
    if (!(impulse > 0.0f))
        return nullptr;
    if (impulse < kBumpVeryLow)
        return "LURE_VERY_LOW";
    if (impulse < kBumpLow)
        return "LURE_LOW";
    // At exactly 100 the impulse is still silent. For example, 40 gives LURE_LOW, 75 gives nothing
    // and 120 gives LURE_MEDIUM.
    if (impulse > kBumpQuietBand)
        return "LURE_MEDIUM";
    return nullptr; // the band from 50 to 100 is silent
}

void LevelRuntime::runDropTestSwitch() {
    // Read once per process; fires at most once per process.
    static DropSwitch drop = parseDropSwitch(std::getenv("TAVOMIRE_DROP"));
    // The switch waits until the level clock reaches its time.
    if (!drop.armed || clock < drop.time)
        return;
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        // The name matches without regard to case, and dead hunters are passed over.
        if (hunter->state == HunterState::Dead || Script::toLower(hunter->name) != drop.hunter)
            continue;
        // The switch disarms on the first matching live hunter, even if no iron prop exists.
        drop.armed = false;
        const Math::Vector3 feet = hunter->feet();
        int nearest = -1;
        float best = 1e9f;
        // The search keeps the iron body whose origin is closest to the hunter's feet.
        for (int i = 0; i < int(propPhysics.bodies.size()); ++i) {
            if (!propPhysics.bodies[size_t(i)].madeOfIron)
                continue;
            const float distance = Math::length(propPhysics.bodyOrigin(i) - feet);
            if (distance < best) {
                best = distance;
                nearest = i;
            }
        }
        if (nearest < 0)
            return;
        PropPhysics::Body& body = propPhysics.bodies[size_t(nearest)];
        // When wake returns true, makeDynamic is called on the body's collision object.
        if (propPhysics.wake(nearest) && collision)
            collision->makeDynamic(body.id);
        // The centre moves by the same amount as the origin, which puts the origin 3 m above the
        // hunter's feet.
        body.centre += Math::Vector3{feet.x, feet.y + kDropHeight, feet.z} - propPhysics.bodyOrigin(nearest);
        std::cerr << "[physics] test: a prop " << best << " m away drops on " << hunter->name << "\n";
        return;
    }
}

// Maps a collision instance id to a 1-based entity handle, or 0 when none matches. The map is
// built on first use and skips hunters' records. If no record qualifies, the map stays empty and
// the scan repeats on every call.
uint32_t LevelRuntime::entityOfInstance(int32_t id) {
    if (instanceEntities.empty())
        for (uint32_t handle = 1; handle <= entities.size(); ++handle) {
            const EntityRecord& record = entities[handle - 1];
            if (record.instanceId >= 0 && !record.hunter)
                instanceEntities.emplace(record.instanceId, handle); // the first record of an id stays
        }
    const auto found = instanceEntities.find(id);
    return found == instanceEntities.end() ? 0 : found->second;
}

void LevelRuntime::updatePhysicsProps(float dt, const HunterWorld& view) {
    if (propPhysics.bodies.empty() || !collision)
        return;
    if (!cutsceneActive)
        runDropTestSwitch();

    PropPhysics::StepInput input;
    input.rayQuery = propRayQuery(*collision, propPhysics);
    // A hunter's mover id is its index in hunters, which is how crushes are traced back below. The
    // player uses id -1.
    for (size_t i = 0; i < hunters.size(); ++i)
        if (hunters[i]->state != HunterState::Dead)
            input.movers.push_back(
                {int32_t(i), hunters[i]->feet(), kMoverHeight, kMoverRadius, kHunterMass, {}});
    const Math::Vector3 player = playerSnapshot.position;
    input.movers.push_back({kPlayerMoverId, player, kMoverHeight, kMoverRadius, kPlayerMass, {}});

    // The player's push only measures how hard he strikes the props: the noise it makes.
    if (dt > 0.0f && playerSnapshot.alive) {
        // Only horizontal motion since last frame counts toward the bump.
        const Math::Vector3 velocity{(player.x - propPlayerPosition.x) / dt, 0.0f,
                                     (player.z - propPlayerPosition.z) / dt};
        const float impulse = propPhysics.bumpImpulse(
            {kPlayerMoverId, player, kMoverHeight, kPushRadius, kPlayerMass, velocity});
        // At most one bump noise is made per 0.25 s of level clock.
        if (const char* noise = propBumpNoise(impulse); noise && clock - lastPropPushTime >= kBumpInterval) {
            lastPropPushTime = clock;
            emitAiSound(noise, player);
            if (aiLog)
                std::cerr << "[physics] he bumps a prop (" << impulse << "): " << noise << "\n";
        }
    }
    // The stored position is updated every frame, even when dt is 0 or the player is dead.
    propPlayerPosition = player;

    // A body that falls asleep during the step has still moved in it: it is placed once more.
    std::vector<uint8_t> moved(propPhysics.bodies.size());
    for (size_t i = 0; i < moved.size(); ++i)
        moved[i] = propPhysics.bodies[i].awake;
    const std::vector<PropPhysics::Crush> crushes = propPhysics.step(dt, input);

    for (const PropPhysics::Crush& crush : crushes) {
        // Ids that are neither -1 nor a valid hunter index are ignored.
        Hunter* hunter = crush.moverId >= 0 && size_t(crush.moverId) < hunters.size()
                             ? hunters[size_t(crush.moverId)].get()
                             : nullptr;
        if (crush.moverId != kPlayerMoverId && !hunter)
            continue;
        if (aiLog)
            std::cerr << "[physics] a prop crushes " << (hunter ? hunter->name : std::string("him")) << " ("
                      << crush.amount << ")\n";
        // A crush damages the player, or hits a live hunter with a hard "Fist" melee blow. Dead
        // hunters take nothing.
        if (!hunter)
            damagePlayer(crush.amount);
        else if (hunter->state != HunterState::Dead)
            hunter->takeMeleeHit(crush.amount, crush.position, view, MeleeHitType::Hard, "Fist");
    }

    // makeDynamic is called on every id queued during the step, and the queue is then cleared.
    for (int32_t id : propPhysics.collisionRemovals)
        collision->makeDynamic(id);
    propPhysics.collisionRemovals.clear();

    for (const PropPhysics::Impact& impact : std::exchange(propPhysics.impacts, {})) {
        const auto y = static_cast<uint32_t>(random()); // drawn for every impact
        const int index = propPhysics.bodyIndex(impact.bodyId);
        if (index < 0)
            continue;
        // A negative sample means the material has no sound for this draw.
        const int sample = PropPhysics::impactSample(uint32_t(propPhysics.bodies[size_t(index)].material), y);
        if (sample < 0)
            continue;
        QueuedSound sound;
        sound.name = "#" + std::to_string(sample);
        sound.position = impact.position;
        sound.priority = 0.5f;
        sound.positional = 1;
        sound.range = 30.0f;
        // Loudness 127 gives full volume, and 64 gives about 0.5.
        sound.volume = float(impact.loudness) / 127.0f;
        soundQueue.push_back(std::move(sound)); // impacts pass the queue's bound
    }

    for (int i = 0; i < static_cast<int>(propPhysics.bodies.size()); ++i) {
        const PropPhysics::Body& body = propPhysics.bodies[size_t(i)];
        // Bodies that are awake now, or were awake before the step, are placed again.
        if (!body.awake && !moved[size_t(i)])
            continue;
        const Math::Matrix4 transform = propPhysics.bodyTransform(i);
        // The collision object moves even when no entity or instance belongs to the body.
        collision->moveObject(body.id, transform);
        EntityRecord* record = entity(entityOfInstance(body.id));
        const Assets::InstRecord* instance = record ? findInstance(record->instanceId) : nullptr;
        if (!instance || !levelWorld)
            continue;
        for (Renderer::Mesh* mesh : levelWorld->atomicsOfInstance(*instance))
            mesh->transform = transform;
        // The entity record's position follows the body's origin.
        record->position = propPhysics.bodyOrigin(i);
    }
}

} // namespace Game
