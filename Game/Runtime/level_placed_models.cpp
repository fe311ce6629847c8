// Models of the level's own model library placed with an instance's rotation (the save-point
// markers), the save-point and gas-can halos, and the textures the session releases at the end.
#include "Engine/paths.h"
#include "Game/Runtime/level_runtime.h"

#include "Game/Characters/character.h"
#include "Game/Characters/dff_library.h"
#include "Game/Objects/halo_mesh.h"
#include "Game/Runtime/placed_model.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

namespace Game {

// Builds meshes for one clump of the level's model library, using the instance's rotation and the
// level world's scale, or 1 without a world. The library is opened on first use. A failed open, a
// missing clump or a missing scene gives no meshes.
std::vector<Renderer::Mesh*> LevelRuntime::buildPlacedModel(const std::string& clumpName,
                                                            const Assets::InstRecord& instance) {
    if (!modelLibrary && !openModelLibrary())
        return {};
    const Assets::DffClump* clump = modelLibrary->findClump(clumpName);
    if (!clump || !scene)
        return {};
    const auto& q = instance.rotation;
    const float scale = levelWorld ? levelWorld->scale : 1.0f;
    return buildPlacedMeshes(*clump, instanceRotation(q[0], q[1], q[2], q[3]), scale,
                             levelWorld ? &levelWorld->textures : nullptr, *scene);
}

bool LevelRuntime::openModelLibrary() {
    // Loads modelspc.dff from the level's pak folder. When the level world loaded its props from
    // the same path, its clumps are passed to rememberClumps.
    const std::string path = setup.levelFolder + "pak/modelspc.dff";
    Character::LoadOptions options;
    options.modelPath = Engine::nativePath(path);
    modelLibrary = DffLibrary::load(options);
    if (!modelLibrary)
        return false;
    if (levelWorld && levelWorld->propModelPath == path)
        modelLibrary->rememberClumps(levelWorld->propClumps);
    return true;
}

void LevelRuntime::attachSavePointMarker(Trigger& trigger) {
    // A trigger that already has a halo is skipped, so each marker is attached once. The halo is
    // added even when the instance is missing and no model is built.
    if (!scene || trigger.markerHalo)
        return;
    if (const Assets::InstRecord* instance = findInstance(trigger.instanceId))
        trigger.markerMeshes = buildPlacedModel(savePointModel, *instance);
    auto halo = makeHaloMesh(itemTextures.find("halo"));
    trigger.markerHalo = halo.get();
    // The scene takes the halo; the trigger keeps only the raw pointer taken before the move.
    scene->add(std::move(halo));
}

void LevelRuntime::makeGasCanHalos(const Assets::RecordFile& entityTypeRecords) {
    if (!scene || !levelWorld)
        return;
    for (const Assets::InstRecord& instance : levelWorld->instances) {
        // Only Base_Inst instances whose entity type record has a GAS_CAN line get a halo, set 0.3
        // above the instance's placed position.
        if (instance.className != "Base_Inst")
            continue;
        const Assets::RecordFile::Record* type = entityTypeRecords.findRecord(instance.typeName);
        if (!type || !type->findLine("GAS_CAN"))
            continue;
        auto halo = makeHaloMesh(itemTextures.find("halo"));
        GasCanHalo record{halo.get(), levelWorld->placedPosition(instance) + Math::Vector3{0.0f, 0.3f, 0.0f},
                          ItemGlow::defaults(), instance.id};
        scene->add(std::move(halo));
        gasCanHalos.push_back(record);
    }
}

// Gathers item, effect and hunter character texture ids with no de-duplication. Hunters without a
// character are skipped.
std::vector<uint32_t> LevelRuntime::textureIds() const {
    std::vector<uint32_t> ids = itemTextures.ids();
    const std::vector<uint32_t> effectIds = effectTextures.ids();
    ids.insert(ids.end(), effectIds.begin(), effectIds.end());
    for (const auto& hunter : hunters)
        if (const Character* character = hunter->character ? hunter->character->character() : nullptr) {
            const std::vector<uint32_t> own = character->textures.ids();
            ids.insert(ids.end(), own.begin(), own.end());
        }
    return ids;
}

} // namespace Game
