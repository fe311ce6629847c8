// Wall cover: finding a wall, putting the player's back to it, moving along it, looking around its ends
// and leaving it. The blows, throws and shots from cover are in session_cover_actions.cpp.
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"
#include "Math/angles.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

namespace Game {

namespace {

// The two parallel rays start 0.15 to each side of the origin, 0.3 apart.
constexpr float kProbeSpread = 0.15f;    // the two rays either side of the probe's origin
constexpr float kLeastTangent = 0.0001f; // hit points closer than this give no tangent
// −0.7 accepts walls within about 45 degrees of square to the probe.
constexpr float kFacingWall = -0.7f;     // normal · direction at most this: the wall faces the probe
constexpr float kCoverReach = 0.9f;
constexpr float kWallEndSide = 0.4f;
constexpr float kGapBase = 0.25f;
constexpr float kGapMost = 0.4f;
constexpr float kPullAway = 0.7f; // stick pulled away from the wall beyond this leaves cover
constexpr float kSideways = 0.3f; // stick along the wall beyond this moves
constexpr float kPeekAfter = 0.5f;
constexpr float kWalkSpeed = 1.0f;  // m/s along the wall without a walk clip's root speed
constexpr float kIntoWall = 0.5f;   // m/s toward the wall while moving
constexpr float kMoveBlend = 0.15f; // crossfade of the move, peek and still clips
constexpr uint16_t kRootBone = 1000;

} // namespace

// Probes are cast lower while crouched, so low walls still count as cover.
float GameSession::wallProbeHeight(bool crouched) const {
    return crouched ? 0.6f : 1.0f;
}

// Both rays must hit, or no wall is found. The horizontal line between the two hits is the wall's
// tangent, and its perpendicular, turned to face against the probe, is the normal. The wall is
// accepted only when that normal faces the probe within kFacingWall.
WallProbe GameSession::probeWall(const Math::Vector3& origin, const Math::Vector3& direction,
                                 float length) const {
    // {−z, 0, x} turns the direction a quarter turn in the horizontal plane.
    const Math::Vector3 side = Math::Vector3{-direction.z, 0.0f, direction.x} * kProbeSpread;
    Math::Vector3 hits[2];
    const Math::Vector3 starts[2] = {origin + side, origin - side};
    for (int i = 0; i < 2; ++i) {
        const std::optional<float> t = collision.raycast(starts[i], starts[i] + direction * length);
        if (!t)
            return {};
        // raycast returns a fraction of the segment, so the hit lies at length·t along the ray.
        hits[i] = starts[i] + direction * (length * *t);
    }
    const Math::Vector3 tangent = Math::horizontal(hits[1] - hits[0]);
    const float tangentLength = Math::length(tangent);
    // The negated comparison also rejects a NaN length, as well as hits too close to give a
    // tangent.
    if (!(tangentLength >= kLeastTangent))
        return {};
    Math::Vector3 normal{-tangent.z / tangentLength, 0.0f, tangent.x / tangentLength};
    // Flipping makes the normal point back toward the probe, whichever ray hit first.
    if (Math::dot(normal, direction) > 0.0f)
        normal = normal * -1.0f;
    if (!(Math::dot(normal, direction) <= kFacingWall))
        return {};
    return {normal, true};
}

// side is −1 or 1. The probe goes into the wall from 0.4 to that side, and the wall is taken to
// end there when that probe finds nothing.
bool GameSession::wallEndsBeside(const Math::Vector3& origin, const Math::Vector3& right,
                                 const Math::Vector3& normal, int32_t side) const {
    return !probeWall(origin + right * (float(side) * kWallEndSide), normal * -1.0f, kCoverReach).found;
}

WallProbe GameSession::wallBeside(float yaw, bool crouched) const {
    Math::Vector3 forward, right;
    forwardRightFromYaw(yaw, forward, right);
    const Math::Vector3 origin = playerFeet() + Math::Vector3{0.0f, wallProbeHeight(crouched), 0.0f};
    // Tries forward, right, left and back in that order; the first wall found wins.
    for (const Math::Vector3& direction : {forward, right, right * -1.0f, forward * -1.0f})
        if (const WallProbe wall = probeWall(origin, direction, kCoverReach); wall.found)
            return wall;
    return {};
}

bool GameSession::enterWallCover(float yaw) {
    const bool crouched = motion.crouched;
    const WallProbe wall = wallBeside(yaw, crouched);
    if (!wall.found)
        return false;
    // Cover state is cleared before the new wall is set, so nothing from an earlier cover carries
    // over.
    clearWallCover();
    actions.inCover = true;
    wallDirection = wall.normal;
    // std::remainder wraps the turn into [−π, π]. For example, a facing of 0.5 with yaw 0.2 gives
    // 0.3, which is positive and picks the Left transition.
    const float turn = std::remainder(facingYaw() - yaw, 2.0f * Math::kPi);
    const std::string clip =
        std::string(crouched ? "Wall_Crouch_Trans_" : "Wall_Stand_Trans_") + (turn > 0.0f ? "Left" : "Right");
    playPlayerClip(clip, true);
    // The player's yaw is set to the facing plus π, a half turn.
    motion.place(motion.position, facingYaw() + Math::kPi, motion.pitch);
    std::cerr << "session: wall strafe (" << clip << ")\n";
    return true;
}

void GameSession::clearWallCover() {
    cover = WallCover{};
    actions.inCover = false;
    actions.coverOffset = 0.0f;
    wallDirection = {0.0f, 0.0f, 1.0f};
}

// Returns true whenever cover handled the frame. Input is cleared to the crouch flag alone, so
// normal movement does not also run; the numbered steps run in order and many end the frame early.
bool GameSession::updateWallCover(float dt, PlayerInput& input) {
    if (!actions.inCover)
        return false;
    if (!playerAlive() || runtime->cutsceneActive) { // 1
        clearWallCover();
        return false;
    }
    actionTimer = std::max(0.0f, actionTimer - dt); // 2
    const bool use = actions.usePressed;
    const bool action1 = actions.action1Pressed;
    // The presses are consumed here so each one acts only once.
    actions.usePressed = actions.action1Pressed = false;
    const float moveRight = input.moveRight;
    const float moveForward = input.moveForward;
    const bool crouched = input.crouch != 0;
    input = PlayerInput{};
    input.crouch = crouched ? 1 : 0;

    // While leaving, nothing else runs until actionTimer reaches 0; then the player takes the
    // facing yaw and cover is cleared.
    if (cover.leaving) { // 3
        if (actionTimer <= 0.0f) {
            const float away = facingYaw();
            motion.place(motion.position, away, motion.pitch);
            clearWallCover();
        }
        return true;
    }

    const Math::Vector3 normal = wallDirection; // 4
    const Math::Vector3 feet = playerFeet();
    const Math::Vector3 origin = feet + Math::Vector3{0.0f, wallProbeHeight(crouched), 0.0f};
    // Ray from the probe height back toward the wall, along the stored normal reversed.
    const std::optional<float> wall = collision.raycast(origin, origin - normal * kCoverReach);
    Math::Vector3 bodyForward, bodyRight;
    forwardRightFromYaw(motion.yaw, bodyForward, bodyRight);
    const Math::Vector3 wish = bodyRight * moveRight + bodyForward * moveForward;
    // Cover is left on use, on a stick pushed away from the wall by more than 0.7, or when the
    // wall is no longer behind.
    if (use || Math::dot(wish, normal) > kPullAway || !wall) {
        playPlayerClip(crouched ? "Wall_Crouch_Trans_Quick" : "Wall_Stand_Trans_Quick", true);
        cover.leaving = true;
        cover.peekSide = 0;
        return true;
    }
    // The hit fraction times 0.9 is the distance to the wall. For example, 0.5 gives 0.45 − 0.25 =
    // 0.2, and the result is clamped to [0, 0.4].
    actions.coverOffset = std::clamp(*wall * kCoverReach - kGapBase, 0.0f, kGapMost); // 5
    // While a timed action runs, only the wall gap is kept up to date.
    if (actionTimer > 0.0f)
        return true;

    // 6: the held weapon's class.
    const LevelRuntime& level = *runtime;
    // Class priority: a firearm first, then the melee item or a weapon whose melee clip prefix
    // starts with Beater, then a throwable.
    const Firearm* firearm = level.heldFirearm();
    int32_t weaponClass = kCoverNoWeapon;
    if (firearm) {
        weaponClass = kCoverFirearm;
    } else if (level.heldItem &&
               (level.heldItem->number == kMeleeItemNumber ||
                (level.heldItem->isWeapon && heldMeleeWeapon().clipPrefix.starts_with("Beater")))) {
        weaponClass = kCoverMelee;
    } else if (level.heldThrowDamage()) {
        weaponClass = kCoverThrowable;
    }
    // Letting go of aim allows a new cover action the next time aim is held.
    if (!actions.aimHeld)
        cover.actionStarted = false;

    // A cover action already under way takes the frame whenever runCoverAction returns true.
    if (cover.actionPhase != 0) { // 7
        if (runCoverAction(dt))
            return true;
    }
    if ((weaponClass == kCoverMelee || weaponClass == kCoverThrowable) && actions.aimHeld && // 8
        !cover.actionStarted && cover.fireStance == 0 && startCoverAction(weaponClass, crouched))
        return true;
    if (firearm) { // 9
        if (actions.aimHeld) {
            if (coverFirearm(dt, *firearm, crouched, action1))
                return true;
        } else if (cover.fireStance != 0) {
            // Leaving fire stance 2 plays the second crouch transition and sets secondCrouch,
            // which the still clip uses below.
            const bool overTheWall = cover.fireStance == 2;
            cover.fireStance = 0;
            cover.peekSide = 0;
            if (overTheWall) {
                cover.secondCrouch = true;
                playPlayerClip("Wall_Crouch_Trans2", true);
                return true;
            }
        }
    }
    // Without a firearm, action1 plays a melee hit to the last strafe side and emits LURE_HIGH at
    // the feet.
    if (!firearm && action1) { // 10
        playPlayerClip(cover.strafeSide < 0 ? "Wall_Attack_Melee_Left" : "Wall_Attack_Melee_Right", true);
        runtime->emitAiSound("LURE_HIGH", feet);
        return true;
    }

    // 11: moving along the wall and looking around its ends.
    Math::Vector3 facingForward, facingRight;
    forwardRightFromYaw(facingYaw(), facingForward, facingRight);
    const float along = Math::dot(wish, facingRight);
    // A dead zone of ±0.3 applies: along 0.5 gives 1, along −0.2 gives 0.
    const int32_t move = along > kSideways ? 1 : along < -kSideways ? -1 : 0;
    // When both peek keys are down, the first one wins (−1).
    int32_t peek = peekKeys[0] ? -1 : peekKeys[1] ? 1 : 0;
    if (move != 0 || peek != 0)
        cover.secondCrouch = false;
    bool moved = false;
    const std::string walkClip = std::string(crouched ? "Wall_Crouch_Walk_" : "Wall_Walk_") + sideWord(move);
    if (move == 0) {
        cover.edgeTimer = 0.0f;
    } else {
        cover.strafeSide = move;
        // At the wall's end the player stops; holding toward it for 0.5 s turns the hold into a
        // peek to that side.
        if (wallEndsBeside(origin, facingRight, normal, move)) {
            cover.edgeTimer += dt;
            if (cover.edgeTimer >= kPeekAfter)
                peek = move;
        } else {
            cover.edgeTimer = 0.0f;
            const float rootSpeed = player.clipRootSpeed(walkClip);
            // Falls back to 1 m/s when the walk clip has no usable root speed.
            const float speed = rootSpeed > 0.0f && std::isfinite(rootSpeed) ? rootSpeed : kWalkSpeed;
            // The small push into the wall keeps the player against it while sliding along.
            motion.position += facingRight * (speed * float(move) * dt) - normal * (dt * kIntoWall);
            moved = true;
        }
    }
    cover.peekSide = peek;

    std::string clip;
    if (peek != 0) {
        clip = std::string(crouched ? "Wall_Crouch_Peek_" : "Wall_Peek_") +
               (firearm ? (firearm->handClass == 0 ? "1Handed_" : "2Handed_") : "") + sideWord(peek);
    } else if (moved) {
        clip = walkClip;
    } else {
        // Standing still uses the last strafe side's clip, or Fwd before any strafe.
        const char* word = cover.strafeSide == 0 ? "Fwd" : sideWord(cover.strafeSide);
        if (!crouched)
            clip = std::string("Wall_Stand_") + word;
        else if (cover.secondCrouch && player.clipDuration("Wall_Crouch_Fwd2") > 0.0f)
            clip = "Wall_Crouch_Fwd2";
        else
            clip = std::string("Wall_Crouch_") + word;
    }
    // The crossfade happens only to a different clip that the model has, so a missing clip leaves
    // the current one playing.
    if (clip != player.currentClipName() && player.clipDuration(clip) > 0.0f)
        player.crossfadeTo(clip, kMoveBlend, peek == 0, 1.0f, true);
    player.main.speed = 1.0f;
    return true;
}

// While peeking, the camera shifts toward the peek side by four times the root bone's sideways
// distance from the feet, up to 1.5. For example, 0.2 gives 0.8, and without the root bone the
// shift is zero.
Math::Vector3 GameSession::coverCameraShift() const {
    const int32_t side = actions.inCover ? cover.peekSide : peekSide;
    if (side == 0)
        return {};
    Math::Vector3 forward, right;
    forwardRightFromYaw(facingYaw(), forward, right);
    float aside = 0.0f;
    for (const Character::BoneRecord& bone : player.bonePositions())
        if (bone.id == kRootBone) {
            aside = std::fabs(Math::dot(Math::Vector3{bone.x, bone.y, bone.z} - playerFeet(), right));
            break;
        }
    return right * (float(side) * std::min(1.5f, 4.0f * aside));
}

} // namespace Game
