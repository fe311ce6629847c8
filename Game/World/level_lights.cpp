/*
 * Turns level placements into scene lights and manages the visibility and shadows of placed
 * meshes. addInstanceLight reads a placement's parameter words into a spot or other light, and
 * addLampLights puts a shadow-casting spot light over each lamp. Both functions record each
 * light's id in entityIds and hand ownership to the scene. The lights map keeps only a raw pointer
 * for findLight. setInstanceState chooses which meshes of an instance show, by the state recorded
 * for each mesh.
 */
#include "Assets/strip_extension.h"
#include "Game/World/level_world.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

#include <algorithm>
#include <bit>
#include <iostream>
#include <numbers>
#include <unordered_set>

namespace Game {

namespace {

float floatWord(const std::vector<int32_t>& words, size_t i) {
    // Reinterprets the word's bits as a float rather than converting its value. Callers check the
    // index.
    return std::bit_cast<float>(words[i]);
}

// A new light with the values every level light starts from.
std::unique_ptr<Renderer::Light> newLight(uint8_t type, const Math::Vector3& position) {
    auto light = std::make_unique<Renderer::Light>();
    light->lightType = type;
    light->position = position;
    light->direction = {0.0f, -1.0f, 0.0f};
    light->colour[3] = 1.0f;
    light->extra = 1.0f;
    return light;
}

} // namespace

bool LevelWorld::addInstanceLight(Renderer::Scene& scene, const Assets::InstRecord& instance) {
    const std::vector<int32_t>& words = instance.params;
    const size_t n = words.size();
    // At least seven words are needed, since word 6 is read. A kind of 0 in word 0 gives no light.
    if (n < 7 || words[0] == 0)
        return false;
    uint8_t flags = 0;
    // Only the low byte counts: word 6 = 0x100 sets no bit. Bit 1 comes from word 6 and bit 2 from
    // word 7; with neither set there is no light.
    if ((words[6] & 0xFF) != 0)
        flags |= 1;
    if (n >= 8 && (words[7] & 0xFF) != 0)
        flags |= 2;
    const uint32_t kind = static_cast<uint32_t>(words[0]);
    // Kinds 1 and 2 become spot lights aimed by the rotation. Kind 3 gets type 0 and keeps the
    // default direction and angles.
    if (flags == 0 || kind > 3)
        return false;

    const Math::Vector3 position = placedPosition(instance);
    auto light = newLight(kind == 3 ? 0 : Renderer::Light::kSpot, position);
    light->innerAngle = 0.6f;
    light->outerAngle = 1.0f;
    light->intensity = 1.0f;
    light->castsShadow = false;
    light->mask = flags;
    if (kind != 3) {
        const auto& q = instance.rotation;
        light->direction =
            Math::normalize(instanceRotation(q[0], q[1], q[2], q[3]).transformDirection({0, 1, 0}));
        const float cone =
            std::min(std::max(float(words[1]) * std::numbers::pi_v<float> / 180.0f, 0.01f), 1.55f);
        light->outerAngle = cone;
        light->innerAngle = (kind == 2 ? 0.5f : 0.95f) * cone;
    }
    light->colour[0] = floatWord(words, 3);
    light->colour[1] = floatWord(words, 4);
    light->colour[2] = floatWord(words, 5);
    const float range = float(words[2]);
    // Zero or negative ranges become 0.01.
    light->range = range > 0.01f ? range : 0.01f;

    // The pointer and id are taken before the move; afterwards the scene owns the light and
    // `light` is empty.
    lights[instance.id] = {light.get(), 1.0f, position};
    entityIds.push_back(static_cast<int32_t>(light->id));
    scene.add(std::move(light));
    std::cerr << "level: light " << instance.name << " type " << words[0] << " flags " << int(flags)
              << " at (" << position.x << ", " << position.y << ", " << position.z << ")\n";
    return true;
}

void LevelWorld::addLampLights(Renderer::Scene& scene, const std::vector<Lamp>& lamps) {
    std::cerr << "level: lights=" << lamps.size();
    for (const Lamp& lamp : lamps) {
        const Assets::InstRecord& instance = *lamp.instance;
        const Math::Vector3 placed = placedPosition(instance);
        // Placed 0.35 below the lamp's top, at the lamp's own x and z.
        auto light = newLight(Renderer::Light::kSpot, {placed.x, lamp.top - 0.35f, placed.z});
        light->innerAngle = 0.61f;
        light->outerAngle = 1.13f;
        light->range = 18.0f;
        light->castsShadow = true;
        light->mask = 0;
        const std::vector<int32_t>& words = instance.params;
        // Fewer than six words give white. Intensity comes from word 14 when it is positive,
        // otherwise 65.
        light->colour[0] = words.size() >= 6 ? floatWord(words, 3) : 1.0f;
        light->colour[1] = words.size() >= 6 ? floatWord(words, 4) : 1.0f;
        light->colour[2] = words.size() >= 6 ? floatWord(words, 5) : 1.0f;
        light->intensity = words.size() >= 15 && words[14] > 0 ? float(words[14]) : 65.0f;
        std::cerr << " (" << light->position.x << ", " << light->position.z << ")";
        entityIds.push_back(static_cast<int32_t>(light->id));
        scene.add(std::move(light));
    }
    std::cerr << "\n";
}

const std::vector<Renderer::Mesh*>& LevelWorld::atomicsOfInstance(const Assets::InstRecord& instance) const {
    static const std::vector<Renderer::Mesh*> kNone;
    // Keyed by the record's address, so the record passed must be the very one the map was filled
    // from, not a copy.
    const auto found = instanceMeshes.find(&instance);
    return found == instanceMeshes.end() ? kNone : found->second;
}

void LevelWorld::setInstanceState(const Assets::InstRecord& instance, int32_t state) {
    for (Renderer::Mesh* mesh : atomicsOfInstance(instance)) {
        const auto found = meshStates.find(mesh);
        // A mesh shows when it has no recorded state, a negative one, or the one asked for. For
        // example, state 1 shows the state-1 meshes and the unstated ones, and hides the state-0
        // meshes.
        mesh->visible = found == meshStates.end() || found->second < 0 || found->second == state;
    }
}

void LevelWorld::reportShadowCasters(const std::vector<std::string>& modelNames) {
    std::unordered_set<std::string> wanted;
    for (const std::string& name : modelNames)
        wanted.insert(Assets::stripExtension(name));
    int count = 0;
    for (const PropMesh& prop : propMeshes) {
        if (prop.mesh->paintedShadow)
            continue;
        if (!wanted.count(Assets::stripExtension(prop.modelName)))
            continue;
        prop.mesh->castsShadow = true;
        prop.mesh->dynamicShadow = true;
        ++count;
    }
    std::cerr << "level: shadow-casting prop meshes=" << count
              << " painted shadow meshes=" << paintedShadowCount << "\n";
}

LevelWorld::LightRecord* LevelWorld::findLight(int32_t instanceId) {
    const auto found = lights.find(instanceId);
    // The pointer stays valid until that entry is erased, since unordered_map does not move its
    // elements.
    return found == lights.end() ? nullptr : &found->second;
}

} // namespace Game
