// What the use action would do now, for the frame's log and the HUD's prompt.
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"

namespace Game {

namespace {

// Result codes of useContext; when several would apply, the order of its checks decides which one
// wins.
constexpr int32_t kContextCover = 0;
constexpr int32_t kContextCarry = 1;
constexpr int32_t kContextAlly = 2;
constexpr int32_t kContextAllyFollowing = 3;
constexpr int32_t kContextCarriable = 4;
constexpr int32_t kContextUseable = 5;
constexpr int32_t kContextWall = 6;
constexpr int32_t kContextDeadHunter = 7;
constexpr int32_t kContextLyingHunter = 8;
constexpr int32_t kContextNone = 9;
constexpr float kNear = 1.3f;
constexpr float kLyingReach = 2.0f;
constexpr int32_t kHoldingCan = 2;

} // namespace

// Checks run in a fixed priority and the first match returns. For example, a player holding a can
// (gasCanState 2) gets Useable only with a useable in reach, and Carry otherwise.
int32_t GameSession::useContext() {
    if (!runtime || !playerAlive() || actions.executing || actions.grappleState != 0 ||
        actions.knockDownState != 0 || actions.ladderState != 0)
        return kContextNone;
    if (actions.inCover)
        return kContextCover;
    if (actions.bodyState == kCarrying)
        return kContextCarry;
    // Any body state other than 0 or carrying blocks every later context.
    if (actions.bodyState != 0)
        return kContextNone;
    LevelRuntime& level = *runtime;
    const Math::Vector3 feet = playerFeet();
    const float yaw = motion.yaw;
    if (actions.gasCanState == kHoldingCan)
        return level.useableInReach(feet, yaw, true) ? kContextUseable : kContextCarry;
    // Any other can state, a running action timer or being off the ground also blocks the level
    // checks below.
    if (actions.gasCanState != 0 || actionTimer > 0.0f || !grounded)
        return kContextNone;
    if (const Hunter* ally = level.allyInFront(feet, yaw))
        return ally->followsPlayer() ? kContextAllyFollowing : kContextAlly;
    // A nonzero result means something carriable lies within kNear of the feet.
    if (level.nearestCarriable(feet, kNear) != 0)
        return kContextCarriable;
    if (level.useableInReach(feet, yaw, false))
        return kContextUseable;
    // Uses the same probes as entering wall cover, so Wall is shown only where cover could start.
    if (wallBeside(yaw, motion.crouched).found)
        return kContextWall;
    if (level.deadHunterNear(feet, kNear))
        return kContextDeadHunter;
    if (level.lyingHunterInFront(feet, yaw, kLyingReach))
        return kContextLyingHunter;
    return kContextNone;
}

} // namespace Game
