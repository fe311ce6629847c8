/*
 * Moves a decoded record's position, rotation and health into a GameEntity, and back into the
 * record.
 */
#include "Game/Saves/game_entity.h"

namespace Game {

void GameEntity::assign(const DecodedSaveRecord& record) {
    position = record.position;
    rotation = record.rotation;
    if (SaveRecord::hasHealth(record.fields.kind))
        health = record.fields.words[0];
}

void SaveRecord::writeBackFromEntity(const GameEntity& entity) {
    DecodedSaveRecord source;
    source.position = entity.position;
    source.rotation = entity.rotation;
    // Only word 0 of the fields is set, which is the word assign reads health from.
    source.fields.words[0] = entity.health;
    writeBack(source);
}

} // namespace Game
