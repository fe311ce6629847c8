// Jumps and falls: the player's time in the air as clips, landing noise, fall damage and death.
#include "Game/Session/game_session.h"
#include "Game/Session/test_hooks.h"
#include "Game/World/physics_world.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

constexpr float kFlailDrop = 1.0f;  // a jump that has dropped further flails
constexpr float kDeadlyDrop = 8.0f; // a drop this deep kills on landing
constexpr float kMinAirTime = 0.1f; // a landing before this is none
// A sprint jump is allowed only when no ground lies this far ahead.
constexpr float kJumpProbeAhead = 0.7f;
// These are the values of actions.jumpState. knockOffLadder also sets 1 directly.
constexpr int32_t kOnGround = 0;
constexpr int32_t kInAir = 1;
constexpr int32_t kLanded = 2;
constexpr int32_t kGettingUp = 3;

} // namespace

void GameSession::runFallHook(float dt) {
    const std::optional<SessionTestHooks::FallLift> lift = SessionTestHooks::fallLift(dt);
    if (!lift)
        return;
    // The physics body is moved with the player, and grounded is cleared, so updateJumpFall sees
    // him in the air this frame.
    motion.position.y += lift->height;
    if (collision.playerBody)
        collision.playerBody->position = collision.playerBody->shape.centre = motion.position;
    grounded = false;
    std::cerr << "session: test: lifted " << lift->text << " m\n";
}

void GameSession::updateJumpFall(float dt, PlayerInput& input) {
    runFallHook(dt);
    const Math::Vector3 feet = playerFeet();
    const auto crossfade = [this](const char* clip, float blend, bool loop) {
        player.crossfadeTo(clip, blend, loop, 1.0f, false);
    };
    // The ray runs from above the point down to below it. Any hit counts as ground.
    const auto groundWithin = [this](const Math::Vector3& point, float above, float below) {
        return collision
            .raycast(point + Math::Vector3{0.0f, above, 0.0f}, point - Math::Vector3{0.0f, below, 0.0f})
            .has_value();
    };
    // Each jump or fall starts a fresh FallState and measures its drop from the feet's height now.
    const auto begin = [&] {
        actions.jumpState = kInAir;
        fall = FallState{};
        fall.startHeight = feet.y;
    };

    switch (actions.jumpState) {
    case kOnGround:
        if (!grounded) {
            // Leaving the ground starts a fall only when he moves down, is alive, and finds no
            // floor within 1 m below his feet.
            if (motion.velocity.y >= 0.0f || !playerAlive() || groundWithin(feet, 0.1f, 1.0f))
                return;
            begin();
            fall.flailing = true;
            crossfade("Fall_Flail_Upright", 0.15f, true);
            std::cerr << "session: falling\n";
            return;
        }
        {
            const Math::Vector3 flat{motion.velocity.x, 0.0f, motion.velocity.z};
            const float speed = Math::length(flat);
            // A jump needs sprinting forward at runSpeed or more, no crouch and no action under
            // way, plus a drop ahead. At a speed of 5, flat is scaled by 0.14, which probes 0.7 m
            // ahead.
            if (!input.sprint || input.crouch || !(input.moveForward > 0.0f) || !(speed >= motion.runSpeed) ||
                !(speed > 0.0f) || actionTimer > 0.0f ||
                groundWithin(feet + flat * (kJumpProbeAhead / speed), 0.5f, 1.0f))
                return;
        }
        input.jump = 1;
        begin();
        crossfade("Jump_Launch", 0.1f, false);
        std::cerr << "session: jump\n";
        return;
    case kInAir: {
        fall.airTime += dt;
        // The drop is measured from the height where the air time began.
        const float drop = fall.startHeight - feet.y;
        if (!fall.flailing && drop > kFlailDrop) {
            fall.flailing = true;
            crossfade("Fall_Flail_Upright", 0.15f, true);
        }
        // A fall turns deadly only once, and only for a living player who is already flailing.
        if (fall.flailing && !fall.deadly && drop >= kDeadlyDrop && playerAlive()) {
            fall.deadly = true;
            combat.deadlyFall = true;
            crossfade("Fall_Flail_Die_Upright", 0.15f, true);
            playSfx("SFX_GENERIC_PLAYER_PAIN_LONG", feet + Math::Vector3{0.0f, 1.6f, 0.0f}, 0.9f, true, 30.0f,
                    1.0f, nullptr, 1.0f, -1.0f);
            std::cerr << "session: a deadly fall\n";
        }
        // A touch-down within the first 0.1 s is ignored, so a jump can't land in the frame it
        // starts.
        if (fall.airTime > kMinAirTime && grounded) {
            std::cerr << "session: landed after " << fall.airTime << " s, " << drop << " m down, at "
                      << feet.x << ", " << feet.y << ", " << feet.z << "\n";
            if (runtime)
                runtime->emitAiSound("JUMP_LAND", feet);
            playFootstep(kLandingStep, feet);
            actions.jumpState = kLanded;
            // A deadly landing kills unless the player is invulnerable. The state stays at kLanded
            // with deadly set, and the kLanded case then waits.
            if (fall.deadly) {
                if (runtime && !runtime->playerInvulnerable)
                    runtime->playerHealth = 0.0f;
                return;
            }
            const bool flailing = fall.flailing;
            const bool fromLadder = fall.fromLadder;
            // flailing is carried over so kLanded knows to play the get-up.
            fall = FallState{};
            fall.flailing = flailing;
            if (fromLadder)
                playPlayerClip("Fall_Land_Ladder", true);
            else if (flailing)
                playPlayerClip("Fall_Land_Upright", true);
            else
                playPlayerClipScaled("Jump_Land", 0.5f, true);
            return;
        }
        // The glide loop follows the launch clip in a plain jump, and only if it isn't already
        // playing.
        if (!fall.flailing && fall.airTime >= player.clipDuration("Jump_Launch") &&
            player.currentClipName() != "Jump_Glide")
            crossfade("Jump_Glide", 0.1f, true);
        // A fall from a ladder switches to flailing once the ladder launch clip has run.
        if (fall.fromLadder && !fall.deadly && fall.airTime >= player.clipDuration("Fall_Launch_Ladder") &&
            player.currentClipName() == "Fall_Launch_Ladder")
            crossfade("Fall_Flail_Upright", 0.15f, true);
        return;
    }
    case kLanded:
        // kLanded waits for the landing clip's actionTimer before it leaves.
        if (fall.deadly || actionTimer > 0.0f)
            return;
        if (fall.flailing) {
            actions.jumpState = kGettingUp;
            fall = FallState{};
            playPlayerClip("Getup_Upright", true);
        } else {
            actions.jumpState = kOnGround;
            fall = FallState{};
        }
        return;
    // kGettingUp returns to the ground once the get-up clip's actionTimer runs out.
    default:
        if (actionTimer > 0.0f)
            return;
        actions.jumpState = kOnGround;
        fall = FallState{};
        return;
    }
}

} // namespace Game
