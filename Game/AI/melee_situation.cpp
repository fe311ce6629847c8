#include "Game/AI/melee_situation.h"

namespace Game {

namespace {

constexpr float kClose = 2.5f;     // metres: nearer than this the hunter is in the fight
constexpr float kFacing = 20.0f;   // degrees
constexpr float kImminent = 0.11f; // seconds before the player's blow lands
constexpr float kSettled = 0.302f; // seconds of blocking after which a hard blow is met calmly
constexpr float kMargin = 0.01f;   // seconds

// The answer when nothing about the player's blow matters: facing him, in reach, or neither.
int32_t byPosition(const MeleeSituationInput& in) {
    if (in.angle < kFacing)
        return 2;
    return in.distance < in.reach ? 1 : 0;
}

int32_t reachOrFar(const MeleeSituationInput& in) {
    return in.distance < in.reach ? 1 : 13;
}

} // namespace

int32_t classifyMeleeSituation(const MeleeSituationInput& in) {
    const bool close = in.distance < kClose;
    if (in.playerBlocking)
        return 3;
    if (in.playerGrabbing) {
        if (!close)
            return reachOrFar(in);
        if (in.angle < kFacing)
            return 11;
        return in.distance < in.reach ? 1 : 0;
    }
    if (!in.playerAttacking)
        return close ? byPosition(in) : reachOrFar(in);

    if (in.blowTime < in.blowImpact) {
        if (in.distance >= in.reach) {
            if (!close)
                return 13;
            return in.angle < kFacing ? 2 : 0;
        }
        if (in.blowImpact - in.blowTime > kImminent)
            return 4;
        if (in.playerHardBlow) {
            if (!in.hunterBlocking)
                return 14;
            return in.blockedFor > kSettled ? 5 : 6;
        }
        if (!close)
            return 1;
        return in.angle < kFacing ? 2 : 1;
    }

    if (!close)
        return reachOrFar(in);
    const float remaining = in.blowEnd - in.blowTime;
    if (remaining > in.recovery + kMargin)
        return 9;
    if (remaining > in.quickImpact + kMargin)
        return 8;
    if (remaining > kImminent)
        return 7;
    if (remaining < 0.0f && (in.hunterBlocking || in.hunterHurtOrStunned))
        return 10;
    return byPosition(in);
}

} // namespace Game
