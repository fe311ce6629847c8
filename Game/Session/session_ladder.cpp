// Ladders: getting on at the base or the top, climbing with the forward axis, getting off at either end
// and being knocked off by a blow.
#include "Game/Objects/ladders.h"
#include "Game/Session/game_session.h"
#include "Game/World/physics_world.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

namespace Game {

namespace {

constexpr float kBasePushTime = 0.25f; // seconds of pushing forward at the base before mounting
constexpr float kMountSetback = 0.4f;  // the mount point stands this far in front of the ladder
constexpr float kTopReach = 1.045f;    // the top test's point lies this far beyond the mount point
constexpr float kTopExit = 1.124f;     // getting off at the top puts the feet this far beyond it
// The climb starts this far above bottomY, and climbing down to this height gets him off at the
// base.
constexpr float kBaseClimbLift = 1.523f;
// The climb's top limit lies this far below topY, and reaching it starts getting off at the top.
constexpr float kTopClimbDrop = 1.003f;
// While getting on at the top, the feet are held this far below topY.
constexpr float kTopMountDrop = 2.003f;
// A blow pushes him this far back from the ladder's face.
constexpr float kKnockBack = 0.3f;
constexpr float kMinClimbSpeed = 0.1f;
// For the feet to count as at the base or the top, they must be within this height of bottomY or
// topY.
constexpr float kFeetTolerance = 0.6f;

float horizontalDistance(float ax, float az, float bx, float bz) {
    return std::hypot(ax - bx, az - bz);
}

} // namespace

Math::Vector3 GameSession::playerFeet() const {
    return motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
}

bool GameSession::playerAlive() const {
    // Without a runtime the player counts as dead.
    return runtime && runtime->playerHealth > 0.0f;
}

// Moves the view and the physics body together and zeroes the body's velocity, so the physics
// doesn't carry old motion into the new spot.
void GameSession::setBodyAndCollisionPosition(const Math::Vector3& centre, float yaw) {
    motion.place(centre, yaw, motion.pitch);
    if (collision.playerBody) {
        PhysicsBody& body = *collision.playerBody;
        body.position = body.shape.centre = centre;
        body.velocity = {};
    }
}

void GameSession::endClimb() {
    ladder = LadderClimb{};
    actions.ladderState = 0;
    actions.ladderInUse = false;
    actions.ladderAttach = {};
}

void GameSession::knockOffLadder() {
    const Math::Vector3 facing = actions.ladderFacing;
    // While climbing, the fall starts from the climb height less the base lift. Otherwise it
    // starts from the feet. Either way it is pushed back against the ladder's facing.
    Math::Vector3 start = actions.ladderState == 3
                              ? Math::Vector3{actions.ladderAttach.x, ladder.climbHeight - kBaseClimbLift,
                                              actions.ladderAttach.z}
                              : playerFeet();
    start -= Math::Vector3{facing.x, 0.0f, facing.z} * kKnockBack;
    const Math::Vector3 centre = start + Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    const float yaw = facingYaw();
    endClimb();
    setBodyAndCollisionPosition(centre, yaw);
    // Setting the state to in-air hands him to updateJumpFall as a flailing fall from the ladder,
    // with its drop measured from here.
    actions.jumpState = 1;
    fall = FallState{};
    fall.startHeight = start.y;
    fall.flailing = true;
    fall.fromLadder = true;
    player.crossfadeTo("Fall_Launch_Ladder", 0.1f, false, 1.0f, false);
    std::cerr << "session: knocked off the ladder\n";
}

// The function returns true while the ladder owns the player. In that case his input is cleared
// and his position is set here.
bool GameSession::updateLadder(float dt, PlayerInput& input) {
    if (!runtime)
        return false;
    if (actions.ladderState == 0) {
        Math::Vector3 forward;
        Math::Vector3 right;
        forwardRightFromYaw(motion.yaw, forward, right);
        Math::Vector3 wish = right * input.moveRight + forward * input.moveForward;
        wish.y = 0.0f;
        const float wishLength = Math::length(wish);
        // Any blocked frame resets the push timer, so the base push must be held without a break.
        if (!grounded || actionTimer > 0.0f || actions.executing || !playerAlive() ||
            runtime->ladders.empty() || !(wishLength > 0.1f)) {
            ladder.pushTimer = 0.0f;
            return false;
        }
        wish = wish / wishLength;
        const Math::Vector3 feet = playerFeet();
        const Ladder* chosen = nullptr;
        int32_t phase = 0;
        float mountX = 0.0f;
        float mountZ = 0.0f;
        // Ladders are tried in order and the first match wins. The break leaves mountX and mountZ
        // holding the chosen ladder's mount point.
        for (const Ladder& candidate : runtime->ladders) {
            const Math::Vector3& f = candidate.direction;
            mountX = candidate.face.x - kMountSetback * f.x;
            mountZ = candidate.face.z - kMountSetback * f.z;
            // The cone is converted from degrees to radians. A baseFocus of 60 gives a half cone
            // of 30°, so the facing dot product must be at least cos 30°, about 0.866.
            const float halfCone = candidate.baseFocus * 0.5f * std::numbers::pi_v<float> / 180.0f;
            if (input.moveForward > 0.0f && std::fabs(feet.y - candidate.bottomY) <= kFeetTolerance &&
                horizontalDistance(feet.x, feet.z, mountX, mountZ) <= candidate.activationRadius + 0.3f &&
                forward.x * f.x + forward.z * f.z >= std::cos(halfCone)) {
                ladder.pushTimer += dt;
                // Until forward has been held for 0.25 s, the player stays off the ladder and
                // moves normally.
                if (ladder.pushTimer < kBasePushTime)
                    return false;
                chosen = &candidate;
                phase = 1;
                break;
            }
            const float topX = mountX + kTopReach * f.x;
            const float topZ = mountZ + kTopReach * f.z;
            const float toMountX = mountX - feet.x;
            const float toMountZ = mountZ - feet.z;
            const float toMount = std::hypot(toMountX, toMountZ);
            // To get on at the top, his feet must be near topY and the top point, and his movement
            // must point toward the mount point within a cosine of 0.7, about 45°.
            if (std::fabs(feet.y - candidate.topY) <= kFeetTolerance &&
                horizontalDistance(feet.x, feet.z, topX, topZ) <= candidate.activationRadius + 0.6f &&
                toMount > 0.001f && (toMountX * wish.x + toMountZ * wish.z) / toMount > 0.7f) {
                chosen = &candidate;
                phase = 2;
                break;
            }
        }
        if (!chosen) {
            ladder.pushTimer = 0.0f;
            return false;
        }
        ladder.ladder = chosen;
        ladder.mountX = mountX;
        ladder.mountZ = mountZ;
        actions.ladderState = phase;
        actions.ladderInUse = true;
        actions.ladderFacing = chosen->direction;
        const char* clip = phase == 1 ? "Ladder_OnBase" : "Ladder_OnTop";
        actions.ladderAttach = phase == 1
                                   ? Math::Vector3{mountX, chosen->bottomY, mountZ}
                                   : Math::Vector3{mountX + kTopReach * chosen->direction.x, chosen->topY,
                                                   mountZ + kTopReach * chosen->direction.z};
        playPlayerClip(clip, false);
        ladder.clipTimer = std::max(kMinClipTime, player.clipDuration(clip));
        std::cerr << "session: ladder " << (phase == 1 ? "up" : "down") << " (" << clip << ")\n";
        // He is turned to face the ladder. The clip's length is at least kMinClipTime.
        motion.place(motion.position, facingYaw(), motion.pitch);
    }

    if (!playerAlive()) {
        endClimb();
        return false;
    }
    actionTimer = std::max(0.0f, actionTimer - dt);
    // A pending melee hit knocks him off at any point of the climb.
    if (runtime->takeMeleeHitSource().pending) {
        knockOffLadder();
        return false;
    }
    const float forwardAxis = input.moveForward;
    // The input is cleared so ordinary movement does nothing while he is on the ladder.
    input = PlayerInput{};
    const Ladder& l = *ladder.ladder;
    const float centre = collision.bodyCentreHeight;
    const auto startClip = [&](const char* clip) {
        playPlayerClip(clip, false);
        ladder.clipTimer = std::max(kMinClipTime, player.clipDuration(clip));
    };
    switch (actions.ladderState) {
    case 1:
    case 2: {
        const bool base = actions.ladderState == 1;
        // During the mount clip the body is pinned at the mount point, either at the base or
        // kTopMountDrop below the top.
        motion.position = {ladder.mountX, (base ? l.bottomY : l.topY - kTopMountDrop) + centre,
                           ladder.mountZ};
        ladder.clipTimer -= dt;
        if (ladder.clipTimer <= 0.0f) {
            // When the mount clip ends, the climb height starts 1.523 above the base or 1.003
            // below the top.
            ladder.climbHeight = base ? l.bottomY + kBaseClimbLift : l.topY - kTopClimbDrop;
            actions.ladderState = 3;
            actions.ladderAttach = {ladder.mountX, ladder.climbHeight, ladder.mountZ};
            player.crossfadeTo("Ladder_Cycle", 0.1f, true, 1.0f, false);
            player.main.speed = 0.0f;
        }
        break;
    }
    case 3: {
        // Climb speed is the cycle clip's root rise per second of clip, at least 0.1. For example,
        // a rise of 1.5 over 1.0 s gives 1.5 per second.
        const float climbSpeed =
            std::max(kMinClimbSpeed, player.clipRootRise("Ladder_Cycle") /
                                         std::max(0.1f, player.clipDuration("Ladder_Cycle")));
        const float direction = forwardAxis > 0.0f ? 1.0f : forwardAxis < 0.0f ? -1.0f : 0.0f;
        // The cycle clip's speed follows the stick, so it plays backward while he climbs down and
        // stops while he is idle.
        player.main.speed = direction;
        ladder.climbHeight += direction * climbSpeed * dt;
        // At the top limit the height is clamped and the get-off clip starts. At the base limit
        // the attach point drops to bottomY.
        if (direction > 0.0f && ladder.climbHeight >= l.topY - kTopClimbDrop) {
            ladder.climbHeight = l.topY - kTopClimbDrop;
            actions.ladderState = 5;
            startClip("Ladder_OffTop");
        } else if (direction < 0.0f && ladder.climbHeight <= l.bottomY + kBaseClimbLift) {
            actions.ladderState = 4;
            actions.ladderAttach = {ladder.mountX, l.bottomY, ladder.mountZ};
            startClip("Ladder_OffBase");
        }
        if (actions.ladderState == 3 || actions.ladderState == 5)
            actions.ladderAttach = {ladder.mountX, ladder.climbHeight, ladder.mountZ};
        // The body centre is set 1.0 below the climb height, plus the centre height.
        motion.position = {ladder.mountX, ladder.climbHeight - 1.0f + centre, ladder.mountZ};
        break;
    }
    // States 4 and 5 play the get-off clip and then place him at the base, or kTopExit along the
    // ladder's direction past the mount point, before the climb ends.
    default: {
        player.main.speed = 1.0f;
        ladder.clipTimer -= dt;
        if (ladder.clipTimer > 0.0f)
            break;
        const bool top = actions.ladderState == 5;
        const Math::Vector3 end =
            top ? Math::Vector3{ladder.mountX + kTopExit * l.direction.x, l.topY + kTopExit * l.direction.y,
                                ladder.mountZ + kTopExit * l.direction.z}
                : Math::Vector3{ladder.mountX, l.bottomY, ladder.mountZ};
        const float yaw = facingYaw();
        endClimb();
        setBodyAndCollisionPosition(end + Math::Vector3{0.0f, centre, 0.0f}, yaw);
        std::cerr << "session: off the ladder (" << (top ? "top" : "base") << ")\n";
        break;
    }
    }
    return true;
}

} // namespace Game
