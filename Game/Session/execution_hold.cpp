/*
 * Chooses an execution level from how long the button was held: 4 or 3 past their thresholds when
 * the weapon has that set, otherwise 2; 0 when the weapon lacks the chosen set.
 */
#include "Game/Session/session_presses.h"
#include "Game/Tables/entity_types.h"

namespace Game {

int32_t executionLevelForHold(const ExecutionHold& hold, const EntityType& weapon) {
    int32_t level = 2;
    if (hold.holdTime >= hold.thresholds[1] && weapon.executionSet(4))
        level = 4;
    else if (hold.holdTime >= hold.thresholds[0] && weapon.executionSet(3))
        level = 3;
    return weapon.executionSet(level) ? level : 0;
}

} // namespace Game
