// The level's lamp coronas, the weapon torches (spot lights, lamp coronas and glares) and the frame's
// visible corona list that the render list draws.
#include "Game/AI/hunter.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Game/Tables/entity_types.h"
#include "Game/World/level_world.h"
#include "Math/angles.h"
#include "Math/projective_point.h"
#include "Renderer/camera.h"
#include "Renderer/light.h"

#include "Assets/record_text.h"
#include "Game/Characters/bone_ids.h"

#include <bit>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// The cap counts the player's torch too, since the player goes into the list first. Hunters are
// added only while fewer than 10 holders are listed.
constexpr size_t kMaxTorches = 10;
const float kTorchCone = std::bit_cast<float>(0x3EAFA0D6u); // 0.343024 rad, to the bit

// Holds the weapon bone's matrix, the item type that gives the torch's offset and angles, and
// whether the holder is the player.
struct TorchHolder {
    Math::Matrix4 bone;
    const EntityType* type = nullptr;
    bool player = false;
};

Math::Vector3 throughMatrix(const Math::Matrix4& m, const Math::Vector3& p) {
    return Math::transformPoint(m, p.x, p.y, p.z);
}

// The torch's lamp on the weapon and, when it points at the camera, its glare.
void addTorchCoronas(const Math::Vector3& position, const Math::Vector3& direction,
                     const Math::Vector3& camera, std::vector<Corona>& out) {
    Corona lamp;
    lamp.position = position;
    lamp.red = 102;
    lamp.green = 153;
    lamp.blue = 196;
    lamp.nearWidth = lamp.nearHeight = lamp.leastWidth = lamp.leastHeight = 1.0f;
    lamp.distanceLimit = 40.0f;
    lamp.flags = Corona::kBeam | Corona::kOn;
    lamp.direction = direction;
    out.push_back(lamp);

    // With the camera exactly at the torch there is no direction to normalise, so no glare is
    // added.
    const Math::Vector3 fromCamera = position - camera;
    if (Math::dot(fromCamera, fromCamera) == 0.0f)
        return;
    // f is the cosine between the camera-to-torch line and the beam. Below -0.2 the beam points
    // back towards the camera. The negated test also rejects a NaN.
    const float f = Math::dot(Math::normalize(fromCamera), direction);
    if (!(f < -0.2f))
        return;
    Corona glare = lamp;
    glare.nearWidth = glare.nearHeight = 2.0f;
    glare.leastWidth = glare.leastHeight = 0.01f;
    glare.distanceLimit = 70.0f;
    // Brightness rises linearly from 0 at f = -0.2 to 255 at f = -0.9. For example, f = -0.55
    // gives 127.5.
    glare.brightness = f >= -0.9f ? 255.0f * (-0.2f - f) / 0.7f : 255.0f;
    glare.flags = Corona::kGhosts | Corona::kOn;
    // Only the lamp carries the beam flag, so the glare keeps no direction.
    glare.direction = {};
    out.push_back(glare);
}

} // namespace

// Rebuilds the level's lamp list from scratch. Each Light_Inst instance is placed at its HOTSPOT
// frame when its model has one, rotated by the instance's quaternion and scaled with the world.
// Otherwise its placed position is used.
void GameSession::rebuildCoronas() {
    coronas.clear();
    renderState.visibleCoronas.clear();
    LevelWorld* world = runtime ? runtime->levelWorld : nullptr;
    if (!world)
        return;
    for (const Assets::InstRecord& instance : world->instances) {
        if (!Assets::iequals(instance.className, "Light_Inst"))
            continue;
        Math::Vector3 position = world->placedPosition(instance);
        const Assets::DffClump* clump =
            runtime->modelLibrary ? runtime->modelLibrary->findClump(instance.typeName) : nullptr;
        if (clump)
            for (const Assets::DffNamedFrame& frame : clump->namedFrames)
                if (Assets::iequals(frame.name, "HOTSPOT")) {
                    const auto& q = instance.rotation;
                    const Math::Matrix4 rotation = matrixFromBaseQuaternion(q[0], q[1], q[2], q[3]);
                    position += throughMatrix(
                        rotation, Math::Vector3{frame.position[0], frame.position[1], frame.position[2]} *
                                      world->scale);
                    break;
                }
        const std::vector<uint8_t> data = CoronaList::lightDataBytes(instance.params);
        // The first lamp the list refuses ends the scan, so later lamps are dropped.
        if (!CoronaList::add(coronas, CoronaList::makeCorona(data, position, instance.id)))
            break;
    }
    if (!coronas.empty())
        std::cerr << "session: coronas " << coronas.size() << "\n";
}

// Runs every frame. Spot lights are kept in a pool that only grows. The first lights go to this
// frame's holders and the rest are switched off by zero intensity rather than removed.
void GameSession::updateTorches() {
    torchCoronas.clear();
    std::vector<TorchHolder> holders;
    if (runtime) {
        TorchHolder holder;
        // The player's torch lights only while alive, and only when the weapon bone is found.
        if (runtime->playerHealth > 0.0f && runtime->heldItem && runtime->heldItem->torchLight &&
            player.bonePosition(kWeaponBone, holder.bone))
            holders.push_back({holder.bone, runtime->heldItem, true});
        for (const auto& hunter : runtime->hunters) {
            if (holders.size() >= kMaxTorches)
                break;
            if (hunter->state == HunterState::Dead || !hunter->heldItemType ||
                !hunter->heldItemType->torchLight)
                continue;
            const Character* character = hunter->character ? hunter->character->character() : nullptr;
            // A hunter whose character or weapon bone cannot be found gets no torch that frame.
            if (character && character->bonePosition(kWeaponBone, holder.bone))
                holders.push_back({holder.bone, hunter->heldItemType, false});
        }
    }
    // The scene takes ownership of each new light; the session keeps the raw pointer.
    while (torchLights.size() < holders.size()) {
        auto light = std::make_unique<Renderer::Light>();
        light->lightType = Renderer::Light::kSpot;
        light->direction = {0.0f, -1.0f, 0.0f};
        light->innerAngle = light->outerAngle = kTorchCone;
        light->colour = {0.65f, 0.8f, 0.91f, 1.0f};
        light->extra = 1.0f;
        light->range = 14.0f;
        light->intensity = 0.0f;
        light->castsShadow = true;
        light->mask = 3;
        torchLights.push_back(static_cast<Renderer::Light*>(scene.add(std::move(light))));
    }
    // The count is logged only when it changes from the last logged value.
    if (options.aiLog && holders.size() != torchesLogged) {
        std::cerr << "session: torches lit " << holders.size() << "\n";
        torchesLogged = holders.size();
    }
    const Math::Vector3 eye = scene.camera ? scene.camera->position : Math::Vector3{};
    for (size_t i = 0; i < torchLights.size(); ++i) {
        Renderer::Light& light = *torchLights[i];
        if (i >= holders.size()) {
            light.intensity = 0.0f;
            continue;
        }
        const TorchHolder& holder = holders[i];
        const Math::Vector3& q = holder.type->torchLightPos;
        // The item's orientation is in degrees: z turns about local y and y tilts down. Both at
        // zero give local x.
        const float b = holder.type->torchLightOrien.y * Math::kRadiansPerDegree;
        const float a = holder.type->torchLightOrien.z * Math::kRadiansPerDegree;
        const Math::Vector3 along{std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), -std::sin(b)};
        light.position = throughMatrix(holder.bone, q);
        // Transforming two points and taking their difference applies the bone's rotation to the
        // beam, but not its translation.
        light.direction = Math::normalize(throughMatrix(holder.bone, q + along) - light.position);
        light.intensity = 1.0f;
        // The player's own torch lights the scene but adds no lamp or glare corona.
        if (!holder.player)
            addTorchCoronas(light.position, light.direction, eye, torchCoronas);
    }
}

void GameSession::updateCoronas() {
    updateTorches();
    const Renderer::Camera* eye = scene.camera;
    if (!eye || (coronas.empty() && torchCoronas.empty())) {
        renderState.visibleCoronas.clear();
        return;
    }
    CoronaView view;
    view.camera = eye->position;
    const Math::Matrix4 viewProjection = eye->viewProjection;
    // Row 3 gives w. A point with w at or below 0.1, or NaN, is off screen. x and y are mapped
    // from -1..1 to 0..1, so x equal to w lands at 1.0.
    view.project = [viewProjection](const Math::Vector3& p) {
        const auto row = [&](int r) {
            return viewProjection.at(r, 0) * p.x + viewProjection.at(r, 1) * p.y +
                   viewProjection.at(r, 2) * p.z + viewProjection.at(r, 3);
        };
        const float w = row(3);
        if (!(w > 0.1f))
            return CoronaProjection{};
        return CoronaProjection{row(0) / w * 0.5f + 0.5f, row(1) / w * 0.5f + 0.5f, w, true};
    };
    view.segmentClear = [this](const Math::Vector3& from, const Math::Vector3& to) {
        return collision.segmentClear(from, to);
    };
    // Milliseconds are wrapped below 2^31 so that the cast to int32 stays in range.
    view.time = static_cast<int32_t>(std::fmod(clock * 1000.0, 2147483648.0));
    // The increment goes through uint32 so that it wraps without signed overflow.
    coronaFrame = static_cast<int32_t>(static_cast<uint32_t>(coronaFrame) + 1u);
    view.frame = coronaFrame;
    // A lighting option of 3 or more gives ghost mode 2, 2 gives 1, and anything lower gives 0.
    view.ghostMode = options.lighting >= 3 ? 2 : options.lighting == 2 ? 1 : 0;
    if (runtime) {
        view.fogFactor = Assets::iequals(runtime->weather.name, "FOGGY") ? 1.0f : 0.0f;
        // Coronas are dimmed while a scripted camera runs.
        view.dim = runtime->scriptCameraActive;
    }
    renderState.visibleCoronas = CoronaList::visible(view, coronas, coronaRandom, torchCoronas);
}

} // namespace Game
