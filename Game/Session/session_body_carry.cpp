// Carrying a dead hunter's body: picking it up, walking with it and putting it down; and peeking round
// a corner while standing still.
#include "Game/AI/hunter.h"
#include "Game/Characters/hunter_body.h"
#include "Game/Session/game_session.h"
#include "Math/angles.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

namespace Game {

namespace {

constexpr float kBodyReach = 1.3f;
constexpr float kCarrySpeedWithoutClip = 2.0f;
constexpr int16_t kCarryBone = 1095;
constexpr float kPeekStillSpeedSquared = 0.01f;

} // namespace

bool GameSession::pickUpBody(const Math::Vector3& feet, float yaw) {
    // Only a dead hunter with a character within 1.3 m of the feet qualifies. On failure no state
    // changes.
    Hunter* hunter = runtime ? runtime->deadHunterNear(feet, kBodyReach) : nullptr;
    if (!hunter || !hunter->character)
        return false;
    // d is the cosine between the player's yaw and the body's heading. turned selects the 180
    // variant when the player faces against the body's animation side. For example, a forward body
    // with d<0 plays DeadBody_Pickup_180_Fwd.
    const float d = std::cos(yaw - hunter->heading);
    const bool front = hunter->isAnimForward();
    const bool turned = (front && d < 0.0f) || (!front && d > 0.0f);
    const std::string clip =
        std::string("DeadBody_Pickup_") + (turned ? "180_" : "") + (front ? "Fwd" : "Bkw");
    // The player faces the body's heading plus pi when front equals turned. The offset is mirrored
    // by m for backward bodies and rotated into that heading. The player is placed that far from
    // the body's feet, at body-centre height.
    const float heading = front == turned ? hunter->heading + Math::kPi : hunter->heading;
    const float m = front ? -1.0f : 1.0f;
    const float s = std::sin(heading);
    const float c = std::cos(heading);
    const Math::Vector3 offset =
        turned ? Math::Vector3{0.263f * c - 0.283f * s, 0.0f, -0.263f * s - 0.283f * c} * m
               : Math::Vector3{-0.15f * c + 0.3f * s, 0.0f, 0.15f * s + 0.3f * c} * m;
    const Math::Vector3 bodyFeet = hunter->feet();
    motion.place(bodyFeet - offset + Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f}, heading,
                 motion.pitch);
    playPlayerClip(clip, true);
    actions.bodyState = kPickingUp;
    carry.body = hunter;
    // bodyDelay is how much longer the player's clip runs than the body's, so the body starts late
    // and both end together. For example, 3 s against 2.5 s gives 0.5 s. A body clip longer than
    // the player's clip gives no delay.
    carry.clipTimer = std::max(kMinClipTime, player.clipDuration(clip));
    carry.bodyDelay = std::max(0.0f, carry.clipTimer - hunter->character->clipDuration(clip));
    carry.clip = clip;
    carry.offset = offset;
    // Until the delay passes, the body is held in its current clip and place.
    hunter->placeBody(hunter->character->currentClipName(), bodyFeet, hunter->heading, false);
    std::cerr << "session: picking up " << hunter->name << " (" << clip << ")\n";
    return true;
}

void GameSession::releaseCarriedBody() {
    // Flags the hunter as put down before carry is reset, since afterward carry.body no longer
    // points at it.
    if (Hunter* hunter = carry.body) {
        hunter->posed = false;
        hunter->posedOwnTransform = false;
        hunter->putDown = true;
    }
    carry = BodyCarry{};
    actions.bodyState = 0;
}

bool GameSession::updateCarriedBody(float dt, PlayerInput& input) {
    if (actions.bodyState == 0 || !carry.body)
        return false;
    Hunter& hunter = *carry.body;
    if (hunter.removed || !hunter.character) { // a script took the body out of the level
        hunter.posed = false;
        hunter.posedOwnTransform = false;
        carry = BodyCarry{};
        // Unlike releaseCarriedBody, a body taken out by a script is not marked putDown.
        actions.bodyState = 0;
        return false;
    }
    if (!playerAlive()) {
        releaseCarriedBody();
        return false;
    }
    actionTimer = std::max(0.0f, actionTimer - dt);
    const Math::Vector3 feet = playerFeet();

    // During pick-up and put-down the player's input is cleared each frame. After bodyDelay, the
    // body plays the clip at feet plus offset, facing opposite the player. When clipTimer runs
    // out, a pick-up becomes carrying and a put-down releases the body.
    if (actions.bodyState == kPickingUp || actions.bodyState == kPuttingDown) {
        input = PlayerInput{};
        carry.bodyDelay -= dt;
        if (carry.bodyDelay <= 0.0f)
            hunter.placeBody(carry.clip, feet + carry.offset, motion.yaw + Math::kPi, false);
        else
            hunter.placeBody(hunter.character->currentClipName(), hunter.feet(), hunter.heading, false);
        carry.clipTimer -= dt;
        if (carry.clipTimer <= 0.0f) {
            if (actions.bodyState == kPickingUp) {
                actions.bodyState = kCarrying;
            } else {
                std::cerr << "session: put down " << hunter.name << "\n";
                releaseCarriedBody();
            }
        }
        return true;
    }

    // The script's request is taken only on a frame without the player's own press; else it stays.
    const bool requested = !actions.usePressed && runtime->dropBodyRequest;
    const bool use = actions.usePressed || requested;
    const bool quick = !use && actions.action1Pressed;
    // The use press is consumed on every carrying frame so it cannot linger. action1 is consumed
    // only when it triggers the quick drop.
    actions.usePressed = false;
    if (requested)
        runtime->dropBodyRequest = false;
    if (use || quick) {
        if (quick)
            actions.action1Pressed = false;
        const std::string clip = use ? "DeadBody_Drop" : "DeadBody_Quick_Drop";
        playPlayerClip(clip, true);
        actions.bodyState = kPuttingDown;
        carry.clip = clip;
        carry.clipTimer = std::max(kMinClipTime, player.clipDuration(clip));
        // A drop starts the body's clip together with the player's, at the feet and with no
        // offset.
        carry.bodyDelay = 0.0f;
        carry.offset = {};
        hunter.placeBody(clip, feet, motion.yaw + Math::kPi, false);
        input = PlayerInput{};
        return true;
    }

    // While carrying, sprint and crouch are cancelled, and speed is capped at DeadBody_Move_Fwd's
    // root speed, or 2 m/s when that gives nothing positive.
    input.sprint = 0;
    input.crouch = 0;
    const float carrySpeed = player.clipRootSpeed("DeadBody_Move_Fwd");
    input.speedCap = carrySpeed > 0.0f ? carrySpeed : kCarrySpeedWithoutClip;
    const std::string& current = player.currentClipName();
    // The body follows the player's current DeadBody_ clip, or DeadBody_Stand during any other
    // clip. It is posed from the carry bone's transform when the bone is found, else placed at the
    // feet.
    const std::string bodyClip = current.rfind("DeadBody_", 0) == 0 ? current : "DeadBody_Stand";
    Math::Matrix4 hand;
    if (player.bonePosition(kCarryBone, hand))
        hunter.poseAsCarriedBody(bodyClip, hand, feet, true);
    else
        hunter.placeBody(bodyClip, feet, motion.yaw, true);
    return true;
}

void GameSession::updatePeek(PlayerInput& input) {
    // peekKeys[0] wins over peekKeys[1]. A held peekKeys[2] blocks peeking, as do aiming, an
    // action timer, an execution, a cutscene or leaving the ground.
    const bool allowed = runtime && playerAlive() && !runtime->cutsceneActive &&
                         runtime->playerControllable && !runtime->inputDisabled && grounded &&
                         !actions.aimingPose && actionTimer <= 0.0f && !actions.executing && !peekKeys[2];
    int32_t wanted = 0;
    if (allowed) {
        wanted = peekKeys[0] ? -1 : peekKeys[1] ? 1 : 0;
        // When allowed and no side key is held, the peek ends at once. When not allowed, wanted
        // stays 0, so the branches below end any peek and start none.
        if (wanted == 0) {
            peekSide = 0;
            actions.peeking = false;
            return;
        }
    }
    // Any movement ends a peek, and a held peek keeps sprint off. A new peek starts only at a
    // horizontal speed of at most 0.1 m/s, crossfading to the side's clip for the current stance.
    if (input.moveRight != 0.0f || input.moveForward != 0.0f) {
        peekSide = 0;
    } else if (peekSide != 0) {
        if (wanted == peekSide)
            input.sprint = 0;
        else
            peekSide = 0;
    } else if (wanted != 0 && motion.velocity.x * motion.velocity.x + motion.velocity.z * motion.velocity.z <=
                                  kPeekStillSpeedSquared) {
        peekSide = wanted;
        const std::string clip =
            std::string(wanted < 0 ? "Peek_L_" : "Peek_R_") + (motion.crouched ? "Sneak" : "Stand");
        player.crossfadeTo(clip, 0.1f, false, 1.0f, false);
        input.sprint = 0;
    }
    actions.peeking = peekSide != 0;
}

} // namespace Game
