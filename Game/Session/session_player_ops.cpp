// Small operations on the player that the frame and the action parts share.
#include "Game/Session/game_session.h"
#include "Game/Tables/ped_anim_table.h"

#include <cmath>

namespace Game {

// Clips with no positive duration, NaN included, are ignored; the blend comes from the table with
// kDefaultBlend as fallback, and actionTimer is set to the clip's length.
void GameSession::playPlayerClip(const std::string& clip, bool stripRoot) {
    const float duration = player.clipDuration(clip);
    if (!(duration > 0.0f))
        return;
    const float blend = PedAnimTable::instance().blendTime(player.currentClipName(), clip, kDefaultBlend);
    player.crossfadeTo(clip, blend, false, 1.0f, stripRoot);
    actionTimer = duration;
}

// An empty held name is looked up as "fists".
const MeleeWeapon& GameSession::heldMeleeWeapon() const {
    const std::string held = runtime->heldItemName();
    return runtime->typeData.findMeleeWeapon(held.empty() ? "fists" : held);
}

// The eye sits 1.6 above the feet standing and 1.0 crouched, where the feet are the position minus
// the body centre height, shifted 0.25 along (-sin yaw, -cos yaw).
Math::Vector3 GameSession::eyePoint() const {
    const float height = motion.crouched ? 1.0f : 1.6f;
    return {motion.position.x - 0.25f * std::sin(motion.yaw),
            motion.position.y - collision.bodyCentreHeight + height,
            motion.position.z - 0.25f * std::cos(motion.yaw)};
}

// The layer is stopped only when it plays an aim, fire or reload clip; every firearm, lock-on and
// zoom field is reset either way and the player is shown.
void GameSession::endFirearmPose() {
    if (actions.aimingPose || actions.firearmBusy > 0.0f) {
        const std::string& layer = player.layerClipName();
        if (layer.find("Aim_T") != std::string::npos || layer.find("_Fire_T") != std::string::npos ||
            layer.find("_Reload_T") != std::string::npos)
            player.stopLayerAnimation();
    }
    actions.aimingPose = false;
    actions.reloading = false;
    actions.roundReload = false;
    actions.firearmBusy = 0.0f;
    actions.lockOnTime = 0.0f;
    actions.lockOnTarget.clear();
    actions.recentlyFired = false;
    actions.zoomStep = 0;
    actions.zoomFactor = 1.0f;
    combat.lockOnHunter = nullptr;
    renderState.lockOnTarget = nullptr;
    combat.zoomLevel = 0;
    combat.recentlyFiredTime = 0.0f;
    eventPresses.firePressed = false;
    player.setVisible(true);
}

// atan2(-x, -z) turns a facing direction into a yaw: (0, 0, -1) gives 0.
float GameSession::facingYaw() const {
    if (actions.ladderState != 0 && actions.ladderInUse)
        return std::atan2(-actions.ladderFacing.x, -actions.ladderFacing.z);
    if (actions.inCover)
        return std::atan2(-wallDirection.x, -wallDirection.z);
    return motion.yaw;
}

} // namespace Game
