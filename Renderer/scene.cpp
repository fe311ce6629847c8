/*
 * Owns the scene's entities and keeps the byId index and the camera pointer in step with them as
 * entities are added and removed.
 */
#include "Renderer/scene.h"

#include "Renderer/camera.h"

#include <algorithm>
#include <unordered_set>

namespace Renderer {

std::array<float, 14> CompositeParams::slots() const {
    return {fadeColour[0], fadeColour[1], fadeColour[2], fadeAmount, second[0],  second[1],  second[2],
            second[3],     effects[0],    effects[1],    effects[2], effects[3], effects[4], brightness};
}

// A camera is looked for only while none is set. A duplicate id repoints byId at the new entity,
// while the older one stays in entities.
Engine::Rw::Entity* Scene::add(std::unique_ptr<Engine::Rw::Entity> entity) {
    if (!entity)
        return nullptr;
    Engine::Rw::Entity* added = entity.get();
    if (!camera)
        camera = dynamic_cast<Camera*>(added);
    byId[added->id] = added;
    entities.push_back(std::move(entity));
    return added;
}

Engine::Rw::Entity* Scene::find(uint32_t id) const {
    auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
}

void Scene::removeIds(const std::vector<uint32_t>& ids) {
    if (ids.empty())
        return;
    // The set drops repeated ids. The first loop removes index entries, clearing the camera when
    // the indexed entity is it. erase_if then destroys every entity with a listed id, including
    // older ones no longer indexed, and keeps the rest in order.
    std::unordered_set<uint32_t> doomed(ids.begin(), ids.end());
    for (uint32_t id : doomed) {
        auto found = byId.find(id);
        if (found == byId.end())
            continue;
        if (found->second == camera)
            camera = nullptr;
        byId.erase(found);
    }
    std::erase_if(entities, [&](const std::unique_ptr<Engine::Rw::Entity>& entity) {
        if (!entity || doomed.count(entity->id) == 0)
            return false;
        if (entity.get() == camera) // an older entity whose id a newer one took over
            camera = nullptr;
        return true;
    });
}

} // namespace Renderer
