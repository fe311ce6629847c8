#pragma once

#include "Assets/instance_file.h"
#include "Assets/record_text.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Game {

// A placed prop with hit points whose damage stages show different meshes of its instance.
struct DamageableProp {
    struct Stage {
        int32_t stage = 0;
        int32_t threshold = 0; // the lowest health percentage that still shows the stage
    };

    int32_t instanceId = -1; // also its collision object's id
    const Assets::InstRecord* instance = nullptr;
    Math::Vector3 position;
    float hitPoints = 0;
    float health = 0;
    std::vector<Stage> stages;
    int32_t stage = 0;
    bool damaged = false;
    bool invulnerable = false;
    bool noCollisionOnDamage = false;
    std::string damageFx;
    std::string damageSpawn;
    std::array<float, 3> spawnOffset{0, 0, 0};

    // max(health, 0) x 100 / hitPoints, truncated; 0 when hitPoints is not above 0 (or a NaN).
    int32_t healthPercent() const;
    // The stage of the first entry whose threshold is at most p, or none.
    std::optional<int32_t> stageFor(int32_t percent) const;
};

// The prop of a placed instance from its entity-type record: none without positive HIT_POINTS or with
// fewer than two LOD_DATA lines of at least four fields (a line whose stage or threshold is no number
// is skipped). Its health starts at the instance's first parameter in percent (100 without one).
std::optional<DamageableProp> damageablePropFrom(const Assets::InstRecord& instance,
                                                 const Assets::RecordFile::Record& type,
                                                 const Math::Vector3& position);

} // namespace Game
