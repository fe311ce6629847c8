/*
 * One record per script-visible entity, with a lower-case name, a kind, a stored position and
 * optional links to a hunter, a trigger slot or a placed instance, where -1 means none.
 */
#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <string>

namespace Game {

class Hunter;

enum class EntityKind : int32_t {
    Level = 0,
    Player = 1,
    Hunter = 2,
    Trigger = 3,
    Object = 4,
};

struct EntityRecord {
    std::string name; // lower case
    EntityKind kind = EntityKind::Object;
    Math::Vector3 position;
    Hunter* hunter = nullptr; // owned by `hunters`
    int32_t triggerIndex = -1;
    int32_t instanceId = -1;
};

} // namespace Game
