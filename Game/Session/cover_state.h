#pragma once

#include "Math/matrix4.h"
#include "Math/vector3.h"

#include <array>

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// "Left" for a side below 0, else "Right", as the cover clips name their sides.
inline const char* sideWord(int32_t side) {
    return side < 0 ? "Left" : "Right";
}

// The player's wall cover beyond what the frame reads: "in cover" is `PlayerActionState::inCover`, the
// gap to the wall `PlayerActionState::coverOffset` and the wall normal (out of the wall, toward the
// player) `GameSession::wallDirection`. Cleared as a whole when cover ends.
struct WallCover {
    bool leaving = false;      // the quick exit clip plays; cover ends with it
    int32_t strafeSide = 0;    // -1 left, 1 right, 0 none: the last move along the wall
    int32_t peekSide = 0;      // -1 left, 1 right, 0 none: the side looked around now
    float edgeTimer = 0.0f;    // time spent pushing against the end of the wall
    int32_t fireStance = 0;    // 0 none, -1 around the left end, 1 around the right end, 2 over the wall
    bool secondCrouch = false; // the crouched pose after the over-the-wall stance
    float refireTimer = 0.0f;
    int32_t actionPhase = 0; // 0 none, 1 wall blow, 2 wall throw
    float actionElapsed = 0.0f;
    float actionTimeLeft = 0.0f;
    bool actionStarted = false; // a blow or throw began during the present hold of the aim action
    bool released = false;      // the blow or throw has struck or left the hand
};

// The held weapon's class as cover sees it.
constexpr int32_t kCoverNoWeapon = 0;
constexpr int32_t kCoverFirearm = 1;
constexpr int32_t kCoverMelee = 2;
constexpr int32_t kCoverThrowable = 3;
// The item number of the melee weapons that cover treats as clubs whatever their flags.
constexpr int32_t kMeleeItemNumber = 108;

// What a wall probe found.
struct WallProbe {
    Math::Vector3 normal; // horizontal unit vector out of the wall, against the probe
    bool found = false;
};

// The throw being charged; the held and pressed flags are the event handler's
// (`SessionPresses::throwCharging`, `throwChargeStarted`) and the recovery `CombatState::throwRecovery`.
struct ThrowCharge {
    bool charging = false;
    float chargeTime = 0.0f;
};

// The item models on the player's character: the clump in his hand and those on his holster bones
// ("name@slot" each, in the order attached).
struct CarriedModels {
    std::string handItem;
    std::vector<std::string> beltItems;
    // What was last asked for: a model that fails to attach is not tried again every frame.
    std::string handWanted;
    std::vector<std::string> beltWanted;
};

struct EntityType;
class TypeData;
// The front-end sound of picking the item up: GUN for a firearm or ammunition, MELEE for another
// weapon, HEALTH for anything else.
const char* pickupSound(const EntityType& item, const TypeData& types);

// The bone a holster slot hangs its item on, by name in any case; -1 for a slot without a bone.
int16_t holsterBone(const std::string& slotName);
// The placement of an item on its holster bone: the rotation (x, y, z, w; normalised, the identity at
// length 0, inverted for a clump with bones of its own), then the translation.
Math::Matrix4 holsterTransform(const Math::Vector3& translation, const std::array<float, 4>& rotation,
                               bool clumpHasBones);

} // namespace Game
