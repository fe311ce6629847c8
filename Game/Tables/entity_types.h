#pragma once

#include "Assets/record_text.h"
#include "Game/Script/constants.h"
#include "Game/Tables/item_glow.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game {

// One kind of object of a level that can be picked up, carried or wielded: a weapon, a collectable
// item or a collectable responder of the level's entity-type file. Values are stored as read.
struct EntityType {
    // One execution performed with the weapon; present when it names its timed vector pairs.
    struct Execution {
        std::string tvpName;
        std::string model;
        std::string modelAnim;
        int32_t bone = 0;
        float hunterWeaponDropTime = 0.0f;
        float playerWeaponDestroyTime = -1.0f;
        float headSeverTime = 0.0f;
        float headExplodeTime = 0.0f;
    };

    std::string name;
    std::string model;
    std::string collectableType;
    int32_t number = 0; // item-type number: the script constant the collectable type names
    bool isWeapon = false;
    bool smashable = false;
    std::string material;
    std::string weapon;
    std::string kickWeapon;
    std::string obstructWeapon;
    float hotspotRadius = 0.75f;
    float displayScale = 1.0f;
    float boundSphereBoost = 1.0f;
    bool torchLight = false;
    Math::Vector3 torchLightPos;
    Math::Vector3 torchLightOrien;
    ItemGlow glow;
    std::string modelDisplayAnim;
    std::string holsterSlotName;
    Math::Vector3 holsterTranslation;
    std::array<float, 4> holsterRotation{0.0f, 0.0f, 0.0f, 1.0f}; // x, y, z, w
    std::vector<Execution> executions{Execution{}};
    std::string flashModel;
    Math::Vector3 flashPos;
    std::string shellModel;
    int32_t shellNumber = 1;
    std::vector<Math::Vector3> shellEjectPositions;
    float shellEjectDelayFire = -1.0f;
    float shellEjectDelayReload = -1.0f;
    float shellRandDelay = 0.0f;
    Math::Vector3 shellVelocity;
    float shellVelRand = 0.0f;
    Math::Vector3 shellSpin;
    float shellRadius = 0.01f;
    bool shellsFired = false;
    int32_t initialNumber = 0;

    // Execution set n counted from 1, or null when there is none or it names no timed vector pairs.
    const Execution* executionSet(int32_t n) const;
    bool hasExecutions() const;
};

// The level's entity types in file order. Pointers into the table stay valid until the next load.
class EntityTypes {
public:
    // Replaces the table with the weapon, collectable and collectable-responder records; the
    // collectable type names its item-type number among the script constants (lower-cased).
    void load(const Assets::RecordFile& records, const Script::ConstantTable& constants);

    // The first type of the name (any case), or null.
    const EntityType* find(const std::string& name) const;
    // The first type of the item-type number, or null.
    const EntityType* findByNumber(int32_t number) const;
    // BACK 1, BELT_RIGHT 2, BELT_LEFT 3, BELT_REAR 4, SPECIAL 5 (any case); 0 for anything else.
    static int32_t holsterSlot(const std::string& slotName);

    const std::vector<EntityType>& types() const { return m_types; }

private:
    std::vector<EntityType> m_types;
    std::unordered_map<std::string, size_t> m_byName; // lower-cased name -> first index
    std::unordered_map<int32_t, size_t> m_byNumber;
};

} // namespace Game
