#pragma once

#include <cstdint>

namespace Game {

// What a hunter knows of a hand-to-hand fight at the moment it decides. Distances in metres (d
// horizontal), the angle in degrees between the hunter's facing and the player, times in seconds.
struct MeleeSituationInput {
    float distance = 0.0f;
    float angle = 0.0f;
    float reach = 1.4f; // the hunter's weapon reach + 0.3
    bool playerBlocking = false;
    bool playerGrabbing = false;
    bool playerAttacking = false;
    bool playerHardBlow = false;
    float blowTime = 0.0f;   // seconds into the player's blow
    float blowImpact = 0.0f; // when it lands
    float blowEnd = 0.0f;    // when it is over
    bool hunterBlocking = false;
    float blockedFor = 0.0f;
    bool hunterHurtOrStunned = false;
    float quickImpact = 0.4f; // the hunter's own quick blow lands after this long
    float recovery = 0.6f;    // the hunter's weapon's recovery time
};

// The fight situation 0..14 (12 never occurs): 0 no opening, 1 out of reach or turned away, 2 in
// reach and facing, 3 player blocks, 4 wind-up of his blow, 5 and 6 his hard blow on our block,
// 7..9 his recovery after a blow, 10 his blow over while we block or reel, 11 he grabs at us,
// 13 he is far, 14 his hard blow is about to land.
int32_t classifyMeleeSituation(const MeleeSituationInput& in);

} // namespace Game
