#pragma once

#include "Engine/rw_entity.h"
#include "Game/Saves/save_records.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>

namespace Game {

// A scene entity standing for one record of a base-game save.
class GameEntity : public Engine::Rw::Entity {
public:
    // `kind` is the record's entity kind (SaveRecord::entityKindFor).
    explicit GameEntity(uint32_t kind) : Entity(kind) {}

    // Copies position and rotation; a health kind also takes its health word.
    void assign(const DecodedSaveRecord& record);

    Math::Vector3 position;
    Quaternion rotation;
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    uint32_t health = 100;
};

} // namespace Game
