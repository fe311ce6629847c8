/*
 * Creates the level's pickups. Only the "halo" pictures are kept from the front-end textures. Each
 * level instance whose type is a known entity type and that has meshes becomes a world item at its
 * placed position, centred on the union of its mesh bounds. placeWorldItem adds items later, for
 * example dropped ones: it loads a model, rests it on the floor below and, for glowing types, adds
 * a halo mesh that the scene takes over. Models need both the model library and the scene, and
 * halos need the scene.
 */
#include "Game/Runtime/level_runtime.h"

#include "Assets/record_text.h"
#include "Assets/txd_reader.h"
#include "Game/Characters/character.h"
#include "Game/Characters/dff_library.h"
#include "Game/Objects/halo_mesh.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace Game {

// The name match ignores case; every matching image is copied, and all others are dropped.
std::vector<Assets::TxdImage>
LevelRuntime::keptFrontEndPictures(const std::vector<Assets::TxdImage>& pictures) {
    std::vector<Assets::TxdImage> halos;
    for (const Assets::TxdImage& image : pictures)
        if (Assets::iequals(image.name, "halo"))
            halos.push_back(image);
    return halos;
}

void LevelRuntime::loadItems() {
    std::vector<Assets::TxdImage> halos;
    // Pictures lent by the caller are used first; the file is read only without them.
    if (setup.frontEndPictures)
        halos = keptFrontEndPictures(*setup.frontEndPictures);
    else if (auto pictures = Assets::loadTxd(setup.gameRoot + "pictures/frontend_pc.txd"))
        halos = keptFrontEndPictures(pictures.value());
    itemTextures.add(std::move(halos));
    // A missing halo texture is only logged, and items still load.
    if (!itemTextures.find("halo"))
        std::cerr << "runtime: no halo texture in pictures/frontend_pc.txd\n";

    if (levelWorld)
        for (const Assets::InstRecord& instance : levelWorld->instances) {
            const EntityType* type = entityTypes.find(instance.typeName);
            if (!type)
                continue;
            const std::vector<Renderer::Mesh*>& meshes = levelWorld->atomicsOfInstance(instance);
            if (meshes.empty())
                continue;
            // The bounds start inverted so the first mesh sets them. For example, meshes spanning
            // x 0..2 and 1..4 give a centre x of 2.
            Math::Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            for (Renderer::Mesh* mesh : meshes) {
                // Item meshes never cast shadows.
                mesh->castsShadow = false;
                lo = {std::min(lo.x, mesh->boundsMin.x), std::min(lo.y, mesh->boundsMin.y),
                      std::min(lo.z, mesh->boundsMin.z)};
                hi = {std::max(hi.x, mesh->boundsMax.x), std::max(hi.y, mesh->boundsMax.y),
                      std::max(hi.z, mesh->boundsMax.z)};
            }
            WorldItem& item = worldItems.emplace_back();
            item.type = type;
            item.position = levelWorld->placedPosition(instance);
            item.centre = (lo + hi) * 0.5f;
            item.meshes = meshes;
            item.halo = addHalo(type->glow);
            item.instanceId = instance.id;
        }
    std::cerr << "runtime: items " << entityTypes.types().size() << ", pickups " << worldItems.size() << "\n";
}

// Returns null without a scene or when the glow is off. Otherwise the scene takes ownership of the
// mesh, and the raw pointer is kept for the item.
Renderer::Mesh* LevelRuntime::addHalo(const ItemGlow& glow) {
    if (!scene || !glow.enabled)
        return nullptr;
    std::unique_ptr<Renderer::Mesh> halo = makeHaloMesh(itemTextures.find("halo"));
    Renderer::Mesh* raw = halo.get();
    scene->add(std::move(halo));
    return raw;
}

std::shared_ptr<Character> LevelRuntime::loadItemModel(const std::string& clump,
                                                       const Math::Vector3& position, float scale) {
    // Returns null when the library or scene is missing or the load fails, and placeWorldItem then
    // adds no item.
    if (!modelLibrary || !scene)
        return nullptr;
    auto model = std::make_shared<Character>();
    Character::LoadOptions options;
    options.modelPath = setup.levelFolder + "pak/modelspc.dff";
    options.library = modelLibrary.get();
    options.clumpName = clump;
    options.textures = levelWorld ? &levelWorld->textures : nullptr;
    options.offset = position;
    options.scale = scale;
    options.centre = true;
    options.autoUpAxis = true;
    if (!model->load(options, *scene))
        return nullptr;
    return model;
}

void LevelRuntime::placeWorldItem(const EntityType* type, const Math::Vector3& position, float yaw,
                                  const std::string& modelName, int32_t rounds) {
    if (!type || !modelLibrary || !scene)
        return;
    std::shared_ptr<Character> model =
        loadItemModel(modelName.empty() ? type->model : modelName, position, type->displayScale);
    if (!model)
        return;
    // Without collision the item keeps its given height, so its fall height is 0.
    const float floorY = collision ? itemFloorBelow(*collision, position) : position.y;
    const float lift = model->liftY;
    // The model is drawn 0.1 m above the floor. The centre adds the model's liftY on top of that.
    model->setTransform({position.x, floorY + 0.1f, position.z}, yaw);
    model->update(0.0f);
    std::cerr << "[runtime] " << type->name << " lies at (" << position.x << ", " << floorY << ", "
              << position.z << ")\n";

    // The record is appended last: `worldItems` may move, so nothing above holds a pointer into it.
    WorldItem item;
    item.type = type;
    item.position = {position.x, floorY, position.z};
    item.centre = {position.x, floorY + 0.1f + lift, position.z};
    item.halo = addHalo(type->glow);
    item.model = std::move(model);
    item.yaw = yaw;
    item.rounds = rounds;
    // The drop from the given height to the floor: y 3 over a floor at 1 gives 2. It is never
    // negative.
    item.fallHeight = std::max(0.0f, position.y - floorY);
    worldItems.push_back(std::move(item));
}

} // namespace Game
