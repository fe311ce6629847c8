// The player's firearm: zoom, lock-on, reloading, the gun-butt strike, firing and the aim pose.
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"
#include "Game/Tables/entity_types.h"
#include "Math/distance.h"
#include "Renderer/camera.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

namespace Game {

namespace {

constexpr float kMinZoomSpeed = 0.05f;
constexpr float kVisibleZoom = 1.01f;
constexpr float kLookSumLimit = 60.0f;
constexpr float kUpperRangeOn = 40.0f;
constexpr float kLowestAimPitch = -0.35f;
constexpr float kHighestAimPitch = 0.26f;
constexpr float kAimTurnRate = 12.0f;
constexpr float kNoReloadClipTime = 1.5f;
constexpr float kLeastReloadTime = 0.3f;
constexpr float kLeastRoundTime = 0.1f;
constexpr float kRefusedShotTime = 0.3f;
constexpr float kNoFireClipTime = 0.3f;
constexpr float kLeastFireTime = 0.1f;
constexpr float kRecentlyFired = 0.8f;
constexpr float kLeastObstructLength = 0.3f;
constexpr float kObstructHeightGap = 1.2f;
constexpr float kObstructTouching = 0.3f;
constexpr float kObstructCone = 0.5f;
constexpr float kSwingPriority = 0.5f;
constexpr float kDefaultAimSpeed = 2.5f;
constexpr int32_t kObstructKind = 5;

bool hasTag(const std::string& clip, const char* tag) {
    return clip.find(tag) != std::string::npos;
}

} // namespace

// Presses are read and cleared with std::exchange only once a firearm is held, so each press acts
// in one frame at most; with no firearm they stay set. mayAct requires a finished action timer and
// the ground under the player, and it gates zoom, lock-on, reloading, the strike and firing alike.
void GameSession::updateFirearm(float dt, PlayerInput& input) {
    LevelRuntime& level = *runtime;
    const std::string held = level.heldItemName();
    // Switching items ends any aim or fire pose left from the previous item before the new one is
    // looked at.
    if (held != combat.lastHeldItem) {
        endFirearmPose();
        combat.lastHeldItem = held;
    }
    const Firearm* firearm = level.heldFirearm();
    if (!firearm)
        return;
    const bool firePressed = std::exchange(eventPresses.firePressed, false);
    const bool reloadPressed = std::exchange(eventPresses.reloadPressed, false);
    // firearmBusy counts down to zero; zero is the only value that lets reload, strike or fire
    // start.
    actions.firearmBusy = std::max(0.0f, actions.firearmBusy - dt);
    combat.recentlyFiredTime = std::max(0.0f, combat.recentlyFiredTime - dt);
    loadRoundByRound(*firearm);

    const bool mayAct = actionTimer == 0.0f && grounded;
    updateZoom(dt, *firearm, mayAct);
    // While zoomed, look input is scaled by the table entry for this zoom level (level 1 reads
    // index 0) and lock-on is dropped, so zoom and lock-on never run together.
    if (combat.zoomLevel >= 1) {
        const float scale = level.typeData.zoomMoveScales[combat.zoomLevel - 1];
        input.lookX *= scale;
        input.lookY *= scale;
        dropLockOn();
    } else if (actions.aimHeld && mayAct) {
        updateLockOn(dt, *firearm, input);
    } else {
        dropLockOn();
    }
    if (mayAct && actions.firearmBusy == 0.0f)
        reloadFirearm(*firearm, reloadPressed);

    // A strike in progress (obstructTime >= 0) is advanced and fire presses pass through.
    // Otherwise a press first tries the gun-butt strike and only fires when no hunter qualifies
    // for it.
    bool fire = false;
    if (combat.obstructTime >= 0.0f) {
        runObstruct(dt, *firearm);
        fire = firePressed;
    } else if (firePressed && mayAct && actions.firearmBusy == 0.0f) {
        fire = !startObstruct(*firearm);
    }
    // Holding fire keeps requesting shots while the firearm's recoilVertAccumulator is positive;
    // the gate below still applies.
    if (eventPresses.fireHeld && firearm->recoilVertAccumulator > 0.0f)
        fire = true;
    if (fire && mayAct && actions.firearmBusy == 0.0f)
        fireFirearm(*firearm);
    updateAimPose(*firearm, input, mayAct);
}

// Runs each frame while a round-by-round reload plays. When the reload clip reaches the loop end,
// or is no longer on the layer (then t counts as the loop end), one round is taken. If more can
// load, the clip rewinds to the loop start. Example: clip 2.0 s, loop 0.5–1.2, t = 1.25 with
// nothing left gives 0.75 s of busy time to finish the clip.
void GameSession::loadRoundByRound(const Firearm& firearm) {
    LevelRuntime& level = *runtime;
    if (actions.roundReload) {
        const std::string reloadClip = firearm.clipPrefix + "_Reload_T";
        const float loopStart = firearm.reloadLoop[0];
        const float loopEnd = firearm.reloadLoop[1];
        const float t = player.layerClipName() == reloadClip ? player.layerTime() : loopEnd;
        if (t >= loopEnd) {
            const std::string name = level.heldItemName();
            if (level.useHeldRound() && level.ammo.canReload(firearm, name)) {
                player.setLayerTime(loopStart);
            } else {
                actions.roundReload = false;
                actions.firearmBusy = std::max(0.0f, player.clipDuration(reloadClip) - t);
                std::cerr << "session: reloaded round by round: " << level.ammo.loaded(name)
                          << " in the clip, " << level.ammo.reserve(name) << " spare\n";
            }
        } else {
            // Inside the loop, busy stays at least 0.1 s so no shot or other reload starts
            // mid-loop.
            actions.firearmBusy = std::max(kLeastRoundTime, actions.firearmBusy);
        }
    }
    // The reloading flag outlives the clip only until busy time runs out.
    if (actions.firearmBusy == 0.0f)
        actions.reloading = false;
}

void GameSession::updateZoom(float dt, const Firearm& firearm, bool mayAct) {
    const TypeData& types = runtime->typeData;
    // Change in zoom factor allowed per frame, with zoomSpeed floored at 0.05 so it never divides
    // by zero. Example: zoomLevels[1] = 4, zoomSpeed = 0.5, dt = 1/60 gives 3 / 0.5 / 60 = 0.1 per
    // frame.
    const float rate = (types.zoomLevels[1] - 1.0f) / std::max(types.zoomSpeed, kMinZoomSpeed) * dt;
    if (actions.aimHeld && mayAct) {
        // Only the sniper hand class may step to zoom level 2; others stop at 1. Releasing aim or
        // losing mayAct drops straight back to 0.
        const int32_t most = firearm.handClass == Firearm::kSniperHandClass ? 2 : 1;
        combat.zoomLevel = std::clamp(combat.zoomLevel + actions.zoomStep, 0, most);
    } else {
        combat.zoomLevel = 0;
    }
    actions.zoomStep = 0;
    const float target = combat.zoomLevel >= 1 ? types.zoomLevels[combat.zoomLevel - 1] : 1.0f;
    const float change = target - actions.zoomFactor;
    // The factor moves toward the target by at most rate per frame, in either direction.
    actions.zoomFactor += std::clamp(change, -rate, rate);
    // The player model hides once the factor passes 1.01, and also while first-person view is
    // held.
    player.setVisible(actions.zoomFactor <= kVisibleZoom && !controls.firstPersonHeld);
}

void GameSession::dropLockOn() {
    combat.lockOnHunter = nullptr;
    actions.lockOnTarget.clear();
    renderState.lockOnTarget = nullptr;
}

// Keeps or finds a lock-on target from the aim source, then steers the player's yaw and pitch
// toward it and swallows look input.
void GameSession::updateLockOn(float dt, const Firearm& firearm, PlayerInput& input) {
    LevelRuntime& level = *runtime;
    const Math::Vector3 source = aimSource();
    // A held target that can no longer be locked from here is dropped, and a new one is searched
    // for in the same frame.
    if (combat.lockOnHunter && !level.canLockOn(*combat.lockOnHunter, source))
        dropLockOn();
    if (!combat.lockOnHunter) {
        Hunter* target = level.lockOnTarget(source, motion.yaw, motion.pitch);
        if (!target)
            return;
        combat.lockOnHunter = target;
        combat.lockOnLookSum = 0.0f;
        combat.upperRange = false;
        // Uses the entity name of the hunter, or the hunter's own name when that is empty.
        actions.lockOnTarget = entityName(level, target);
        if (actions.lockOnTarget.empty())
            actions.lockOnTarget = target->name;
        renderState.lockOnTarget = target;
        std::cerr << "session: locked on to " << actions.lockOnTarget << "\n";
    }
    const Hunter& target = *combat.lockOnHunter;
    // Vertical look input builds a clamped sum in ±60 with hysteresis. Above 40 it selects the
    // upper range and below −40 it leaves it. Example: sum 35, lookY −10 gives 45, so upperRange
    // turns on and stays on until the sum falls under −40.
    combat.lockOnLookSum = std::clamp(combat.lockOnLookSum - input.lookY, -kLookSumLimit, kLookSumLimit);
    if (combat.lockOnLookSum > kUpperRangeOn)
        combat.upperRange = true;
    else if (combat.lockOnLookSum < -kUpperRangeOn)
        combat.upperRange = false;
    input.lookX = 0.0f;
    input.lookY = 0.0f;
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    // highAim comes from the firearm's range test on horizontal feet-to-feet distance and the
    // chosen range; it also picks the aim point used when firing.
    renderState.highAim =
        Firearm::withinRange(firearm, horizontalDistance(feet, target.feet()), combat.upperRange);
    const Math::Vector3 aim = aimOrigin(target.feet(), renderState.highAim);
    const Math::Vector3 eye = camera ? camera->position : eyePoint();
    // Pitch to the aim point as seen from the camera, or from the eye when there is no camera.
    // Horizontal distance is floored at 0.001 so a target straight above or below still gives a
    // finite angle, and the result is clamped to −0.35…0.26 rad.
    const float pitch = std::clamp(std::atan2(aim.y - eye.y, std::max(0.001f, horizontalDistance(aim, eye))),
                                   kLowestAimPitch, kHighestAimPitch);
    // Negated deltas match the facing convention (−sin yaw, −cos yaw) used for shots and strikes.
    const float yaw = std::atan2(-(aim.x - motion.position.x), -(aim.z - motion.position.z));
    // remainder wraps the difference to [−π, π] so the turn takes the short way. Example: target
    // 3.0, current −3.0 gives 6.0 − 2π ≈ −0.28.
    const float turn = std::remainder(yaw - motion.yaw, 2.0f * std::numbers::pi_v<float>);
    // Frame-rate independent easing: at dt = 1/60, k = 1 − e^−0.2 ≈ 0.18 of the remaining turn per
    // frame.
    const float k = 1.0f - std::exp(-kAimTurnRate * dt);
    motion.yaw += k * turn;
    motion.pitch += k * (pitch - motion.pitch);
}

// Eye height of 1.6 standing or 1.0 crouched above the feet. motion.position is the body centre,
// so bodyCentreHeight is taken off.
Math::Vector3 GameSession::aimSource() const {
    const float height = motion.crouched ? 1.0f : 1.6f;
    return motion.position + Math::Vector3{0.0f, height - collision.bodyCentreHeight, 0.0f};
}

void GameSession::reloadFirearm(const Firearm& firearm, bool reloadPressed) {
    LevelRuntime& level = *runtime;
    const std::string name = level.heldItemName();
    // A reload needs ammo the clip can take, plus either a press or an empty clip.
    // reloadHeldWeapon is tested last, so it runs only when both other conditions pass.
    if (!level.ammo.canReload(firearm, name) || !(reloadPressed || level.ammo.loaded(name) == 0) ||
        !level.reloadHeldWeapon())
        return;
    const std::string clip = firearm.clipPrefix + "_Reload_T";
    // A loop end later than its start marks a firearm that loads one round per loop.
    const bool roundByRound = firearm.reloadLoop[1] > firearm.reloadLoop[0];
    player.stopLayerAnimation();
    actions.reloading = true;
    if (player.playLayerAnimation(clip, false)) {
        // Busy lasts the whole clip, at least 0.3 s. Round-by-round loading then continues in
        // loadRoundByRound.
        actions.firearmBusy = std::max(kLeastReloadTime, player.clipDuration(clip));
        actions.roundReload = roundByRound;
    } else {
        // Without a reload clip, busy is a fixed 1.5 s and round-by-round rounds are all taken at
        // once until useHeldRound refuses.
        actions.firearmBusy = kNoReloadClipTime;
        if (roundByRound)
            while (level.useHeldRound()) {
            }
        actions.roundReload = false;
    }
    std::cerr << "session: reload " << name << " (" << level.ammo.loaded(name) << " in the clip, "
              << level.ammo.reserve(name) << " spare)\n";
}

// The held entity's own strike weapon wins; otherwise hand class 0 uses the one-handed strike and
// any other class the two-handed one.
const MeleeWeapon& GameSession::obstructWeapon(const Firearm& firearm) const {
    const EntityType* held = runtime->heldItem;
    if (held && !held->obstructWeapon.empty())
        return runtime->typeData.findMeleeWeapon(held->obstructWeapon);
    return runtime->typeData.findMeleeWeapon(firearm.handClass == 0 ? "obstruct_1handedGun"
                                                                    : "obstruct_2handedGun");
}

void GameSession::runObstruct(float dt, const Firearm& firearm) {
    // The blow is applied once, when elapsed time passes its delay, from the feet along the
    // current yaw. Time −1 marks the strike as over once the clip length is reached.
    combat.obstructTime += dt;
    const MeleeAttack& blow = obstructWeapon(firearm).quick;
    if (!combat.obstructHitDone && combat.obstructTime >= blow.delay) {
        combat.obstructHitDone = true;
        const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
        runtime->playerAttackProps(feet, motion.yaw, blow.damage, blow.size, kObstructKind, "Fist");
    }
    if (combat.obstructTime >= combat.obstructLength)
        combat.obstructTime = -1.0f;
}

bool GameSession::startObstruct(const Firearm& firearm) {
    LevelRuntime& level = *runtime;
    const float reach = obstructWeapon(firearm).quick.size;
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    const Math::Vector3 facing{-std::sin(motion.yaw), 0.0f, -std::cos(motion.yaw)};
    // A hunter qualifies when not lying, being executed or dead, within reach plus body radius
    // horizontally and within 1.2 vertically. It must also be touching (≤ 0.3) or inside the cone
    // where the cosine to the facing is at least 0.5, i.e. within 60°. Testing touching first
    // keeps d = 0 out of the division.
    const auto qualifies = [&](const Hunter& hunter) {
        if (hunter.state == HunterState::Lying || hunter.state == HunterState::BeingExecuted ||
            hunter.state == HunterState::Dead)
            return false;
        const Math::Vector3 at = hunter.feet();
        const float d = horizontalDistance(at, feet);
        if (d > hunter.bodyRadius + reach || std::fabs(at.y - feet.y) > kObstructHeightGap)
            return false;
        return d <= kObstructTouching ||
               ((at.x - feet.x) * facing.x + (at.z - feet.z) * facing.z) / d >= kObstructCone;
    };
    if (std::none_of(level.hunters.begin(), level.hunters.end(),
                     [&](const std::unique_ptr<Hunter>& h) { return qualifies(*h); }))
        return false;
    // Falls back to the one-handed clip, then the melee clip, when the chosen one has no positive
    // duration.
    std::string clip = firearm.handClass == 0 ? "1Handed_Obstruct_Hit" : "2Handed_Obstruct_Hit";
    if (!(player.clipDuration(clip) > 0.0f))
        clip = "1Handed_Obstruct_Hit";
    if (!(player.clipDuration(clip) > 0.0f))
        clip = "Melee_Obstruct_Hit";
    player.stopLayerAnimation();
    playPlayerClip(clip, false);
    combat.obstructTime = 0.0f;
    combat.obstructHitDone = false;
    // The strike lasts the clip, at least 0.3 s; the aim pose is dropped for it.
    combat.obstructLength = std::max(kLeastObstructLength, player.clipDuration(clip));
    actions.aimingPose = false;
    level.queueSound("SFX_WEAPON_SWING", feet + Math::Vector3{0.0f, kSwingSoundHeight, 0.0f}, kSwingPriority,
                     true, kSwingRange);
    return true;
}

void GameSession::fireFirearm(const Firearm& firearm) {
    LevelRuntime& level = *runtime;
    Math::Vector3 origin;
    Math::Vector3 direction;
    // With lock-on, the shot goes from the aim source to the same aim point used for steering,
    // normalised. A zero-length vector leaves the direction zero.
    if (combat.lockOnHunter) {
        origin = aimSource();
        const Math::Vector3 to = aimOrigin(combat.lockOnHunter->feet(), renderState.highAim) - origin;
        const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        direction = length > 0.0f ? to * (1.0f / length) : Math::Vector3{};
    } else {
        // Free aim adds the current recoil offsets to yaw and pitch.
        const float yaw = motion.yaw + actions.recoil.yawRadians();
        const float pitch = motion.pitch + actions.recoil.pitchRadians();
        direction = {-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
        // Zoomed or camera-less shots start at the eye. Otherwise the camera position is moved
        // along the shot direction to the point nearest the camera pivot, never backwards, so the
        // ray starts level with the character rather than behind it.
        if (actions.zoomFactor > kVisibleZoom || !camera) {
            origin = eyePoint();
        } else {
            const Math::Vector3 toPivot = motion.cameraPivot() - camera->position;
            const float along =
                std::max(0.0f, toPivot.x * direction.x + toPivot.y * direction.y + toPivot.z * direction.z);
            origin = camera->position + direction * along;
        }
    }
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    // A refused shot costs 0.3 s of busy time and no clip, recoil or recent-fire state.
    if (!level.playerShot(origin, direction, feet)) {
        actions.firearmBusy = kRefusedShotTime;
        return;
    }
    actions.firedThisFrame = true;
    player.stopLayerAnimation();
    // Zoomed shots use the ZoomFire clip. Busy covers the clip, at least 0.1 s, or 0.3 s without
    // one.
    const std::string clip = firearm.clipPrefix + (combat.zoomLevel == 0 ? "_Fire_T" : "_ZoomFire_T");
    actions.firearmBusy = player.playLayerAnimation(clip, false)
                              ? std::max(kLeastFireTime, player.clipDuration(clip))
                              : kNoFireClipTime;
    // The top bit of the random value picks the sideways direction of the kick; crouching scales
    // it by the table's crouch factor.
    const bool positive = (firearmRandom() & 0x80000000u) != 0;
    actions.recoil.kick(firearm, motion.crouched ? level.typeData.crouchRecoil : 1.0f, !positive);
    // recentlyFiredTime keeps the aim pose up for 0.8 s after each shot even without aim held.
    combat.recentlyFiredTime = kRecentlyFired;
}

void GameSession::updateAimPose(const Firearm& firearm, PlayerInput& input, bool mayAct) {
    const bool pose = mayAct && (actions.aimHeld || combat.recentlyFiredTime > 0.0f);
    actions.aimingPose = pose;
    // Layer clips change only when no reaction or firearm clip is running, so fire and reload
    // clips play out.
    const bool layerFree = combat.reactionTime <= 0.0f && actions.firearmBusy <= 0.0f;
    if (pose) {
        if (layerFree) {
            const std::string walk = TypeData::zoomAimMoveClipName(firearm);
            const bool moving = input.moveRight != 0.0f || input.moveForward != 0.0f;
            // Moving while zoomed uses the zoom-aim walk clip when the firearm has one; otherwise
            // it uses the aim clip for the zoom state.
            if (moving && combat.zoomLevel > 0 && !walk.empty())
                player.playLayerAnimation(walk, true);
            else
                player.playLayerAnimation(TypeData::aimClipName(firearm, combat.zoomLevel > 0), true);
        }
        input.sprint = 0;
        // While posing, sprint is off and speed is capped at the root speed of the gun walk clip,
        // or 2.5 without one. A zoomed sniper cannot move at all.
        const float speed = player.clipRootSpeed("Gun_Move_Fwd");
        input.speedCap = speed > 0.0f ? speed : kDefaultAimSpeed;
        if (combat.zoomLevel > 0 && firearm.handClass == Firearm::kSniperHandClass) {
            input.moveRight = 0.0f;
            input.moveForward = 0.0f;
        }
        return;
    }
    // Out of the pose, any aim, fire or reload clip left on the layer is stopped once the layer is
    // free.
    const std::string& layer = player.layerClipName();
    if (layerFree && (hasTag(layer, "Aim_T") || hasTag(layer, "_Fire_T") || hasTag(layer, "_Reload_T")))
        player.stopLayerAnimation();
}

} // namespace Game
