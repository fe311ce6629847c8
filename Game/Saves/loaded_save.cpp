/*
 * Loads a base-game save and builds one GameEntity for each record that is not "NUL", handing each
 * to the scene. It keeps a raw pointer at the record's index so that writeBack can copy entity
 * state into the same records before saving. writeBack does nothing until a load has succeeded,
 * and the scene owns the entities, so they must outlive these pointers.
 */
#include "Game/Saves/loaded_save.h"

#include "Game/Saves/game_entity.h"
#include "Game/Saves/save_records.h"
#include "Renderer/scene.h"

#include <array>
#include <iostream>
#include <memory>

namespace Game {

bool LoadedSave::load(const std::string& path, Renderer::Scene& scene) {
    if (!file.load(path)) {
        std::cerr << "save: could not load " << path << " (continuing without a save)\n";
        return false;
    }
    const std::vector<DecodedSaveRecord> decoded = decodeSaveRecords(file);
    // Every slot starts as null, so records skipped below, whether named "NUL" or refused by the
    // scene, are passed over by writeBack.
    entities.assign(file.records.size(), nullptr);
    player = nullptr;
    std::array<int, 9> counts{};
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (file.records[i].name == "NUL")
            continue;
        const int kind = decoded[i].fields.kind;
        ++counts[static_cast<size_t>(kind)];
        auto entity = std::make_unique<GameEntity>(static_cast<uint32_t>(SaveRecord::entityKindFor(kind)));
        entity->assign(decoded[i]);
        GameEntity* raw = entity.get();
        // The raw pointer is taken before ownership moves, and it is kept only when the scene
        // accepts the entity.
        if (!scene.add(std::move(entity)))
            continue;
        entities[i] = raw;
        // A later player record replaces an earlier one.
        if (kind == SaveRecordKind::Player)
            player = raw;
    }
    // Set only after the file has loaded; a failed load returns earlier with entities and player
    // untouched.
    loaded = true;

    using namespace SaveRecordKind;
    std::cerr << "save: loaded " << path << " (" << file.records.size() << " records, title '" << file.title()
              << "')"
              << " breakable=" << counts[Breakable] << " dynamic=" << counts[Dynamic]
              << " light=" << counts[Light] << " camera=" << counts[Camera] << " corpse=" << counts[Corpse]
              << " savepoint=" << counts[SavePoint] << " trigger=" << counts[SaveRecordKind::Trigger]
              << " unknown=" << counts[Unknown] << "\n";
    if (player) {
        std::cerr << "  player=(" << player->position.x << "," << player->position.y << ","
                  << player->position.z << ") health=" << player->health << "\n";
    }
    return true;
}

bool LoadedSave::writeBack(const std::string& path) {
    if (!loaded) {
        std::cerr << "save: no save loaded; nothing to write\n";
        return false;
    }
    size_t updated = 0;
    // The loop stops at the shorter of entities and records.
    for (size_t i = 0; i < entities.size() && i < file.records.size(); ++i) {
        if (!entities[i])
            continue;
        file.records[i].writeBackFromEntity(*entities[i]);
        ++updated;
    }
    // The records have already been changed in memory even if this save fails.
    if (!file.save(path)) {
        std::cerr << "save: FAILED to write " << path << "\n";
        return false;
    }
    std::cerr << "save: wrote " << path << " (" << updated << " entities updated)\n";
    return true;
}

} // namespace Game
