#include "Game/Tables/type_data.h"

namespace Game {

float Firearm::hitDamage(const Firearm& firearm, int32_t zone, float hitPoints, bool hardHead) {
    if (zone == 1) {
        // A few head shots together always exceed the target's hit points.
        if (firearm.numHeadShots > 0 && !hardHead)
            return hitPoints / float(firearm.numHeadShots) + 0.001f;
        zone = 2;
    }
    switch (zone) {
    case 2:
        return firearm.damage * firearm.torsoDamageMultiplier;
    case 3:
        return firearm.damage * firearm.armDamageMultiplier;
    case 4:
        return firearm.damage * firearm.legDamageMultiplier;
    default:
        return 0.0f;
    }
}

} // namespace Game
