/*
 * Decides what happens to a hunter when it is hit, falls, dies, is grabbed or is executed. Melee
 * and firearm hits lower health, pick a reaction clip from the hit type, the side and the zone,
 * and move the hunter between the Active, Hurt, Stunned, Lying, Held, BeingExecuted and Dead
 * states. Guards at the top of each entry point keep a hit from overriding a death or an
 * execution. A knock-down hands control to updateLying, whose lyingPhase steps from 0 to 3 through
 * the launch, landing, lying cycle and get-up clips on lyingTimer. updateFall moves a falling body
 * and kills it when the drop is long enough, and every death path runs the "OnDeath" event.
 */
#include "Game/AI/ai_director.h"
#include "Game/AI/collision_queries.h"
#include "Game/AI/hit_result.h"
#include "Game/AI/hunter.h"
#include "Game/Tables/type_data.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// A drop from fallStartHeight to the feet of at least this many metres switches updateFall to the
// flailing clip, and the hunter dies on landing.
constexpr float kLethalDrop = 8.0f; // metres
// Stored in actionTimer after a death, execution, grab or knock-down so that the action lasts
// until a state change resets the timer.
constexpr float kUntilFurtherNotice = 1e9f;

// When no type tables are loaded, reads the same entry from a default AiBehaviour. The value is
// the least alert level that a hit forces.
int32_t combatAlertLevel(const HunterWorld& world) {
    return world.types ? world.types->behaviour.alertLure[4] : AiBehaviour{}.alertLure[4];
}

} // namespace

// The source counts as in front when its offset projected on (-sin heading, -cos heading) is zero
// or more. For heading 0 that is -(source.z - position.z), so a source 2 m toward smaller z gives
// 2 and counts as in front.
bool Hunter::inFront(const Math::Vector3& source) const {
    return (source.x - position.x) * -std::sin(heading) + (source.z - position.z) * -std::cos(heading) >=
           0.0f;
}

// Plays at the eye position, and does nothing when the world has no speak callback.
void Hunter::sound(const char* sample, float volume, const HunterWorld& world) const {
    if (world.speak)
        world.speak(sample, eye(), volume);
}

std::string Hunter::directionalClip(const std::string& base, bool forward, const std::string& weapon) const {
    // With base "Fall_Launch_Melee_", forward set and weapon W, tries "Fall_Launch_Melee_Fwd_W",
    // then "Fall_Launch_Melee_Fwd_Fist", and otherwise returns "Fall_Launch_Melee_Fwd" without
    // checking it.
    const std::string clip = base + (forward ? "Fwd" : "Bkw");
    for (const std::string& candidate : {clip + "_" + weapon, clip + "_Fist"})
        if (hasClip(candidate))
            return candidate;
    return clip;
}

void Hunter::endBlock() {
    meleeMode = 0;
    comboQueue.clear();
    if (blocking) {
        blocking = false;
        // A block-hit reaction still running (blockTimer above 0) keeps its layer clip playing.
        if (blockTimer <= 0.0f)
            character->stopLayerAnimation();
    }
}

void Hunter::stopAiming() {
    // Returns early so that layer clips started for other reasons, such as block hits or head
    // flinches, are not cut.
    if (!aiming)
        return;
    aiming = false;
    aimTimer = 0.0f;
    character->stopLayerAnimation();
}

// A hit from the player turns a hunter on the player; a hit from another hunter on that hunter.
static void turnOnAttacker(Hunter& hunter, const Math::Vector3& source, const HunterWorld& world) {
    // attacker is only set during hitHunter, so a hit from another hunter retargets this one onto
    // it. A player hit alerts the hunter only if the director counts it as the player's enemy, and
    // the alert level is raised, never lowered.
    if (hunter.attacker) {
        hunter.foe = hunter.attacker;
        // Records whether this hit is the one that took health to zero or below.
        hunter.killedByHunter = hunter.health <= 0.0f;
    } else if (world.director && world.director->isPlayerEnemy(hunter.name)) {
        hunter.alertMode = AlertMode::Combat;
        hunter.alertModeTimer = 0.0f;
        hunter.alertLevelTimer = 0.0f;
        hunter.alertLevel = std::max(hunter.alertLevel, combatAlertLevel(world));
        hunter.targetPosition = source;
    }
}

void Hunter::takeMeleeHit(float damage, const Math::Vector3& source, const HunterWorld& world,
                          MeleeHitType type, const std::string& weapon) {
    // The order matters: block check first, then early exits for hits while held and while lying,
    // then the general reaction path.
    if (state == HunterState::BeingExecuted || state == HunterState::Dead)
        return;
    // An invulnerable hunter still plays every reaction, only with zero damage.
    if (invulnerable)
        damage = 0.0f;
    const std::string weaponName = meleeWeapon ? meleeWeapon->clipPrefix : "Fist";
    const bool front = inFront(source);

    bool blocked = false;
    if (blocking) {
        // Only quick or hard hits from the front while Active are blocked; any other hit while
        // blocking breaks the block through endBlock.
        blocked = (type == MeleeHitType::Quick || type == MeleeHitType::Hard) && front &&
                  state == HunterState::Active;
        if (blocked) {
            const std::string clip =
                weaponName + (type == MeleeHitType::Hard ? "_Block_Hit_Hard_T" : "_Block_Hit_Quick_T");
            character->playLayerAnimation(clip, false);
            // The 0.2 s floor on blockTimer keeps endBlock and stopAiming from cutting the block
            // reaction short.
            blockTimer = std::max(0.2f, character->clipDuration(clip));
            damage *= blockDamage;
        } else {
            endBlock();
        }
    } else {
        // An unblocked hit cancels any queued melee combo.
        meleeMode = 0;
        comboQueue.clear();
    }

    // The death clip is the opposite of the side: a hit from the front plays Die_Bkw. The state is
    // set to Held first because dieWhileHeld returns unless the hunter is Held.
    if (!blocked && type == MeleeHitType::WhileHeld) {
        health -= damage;
        sound("SFX_WEAPON_MELEE_COLLISION_FIST", 0.8f, world);
        if (health <= 0.0f) {
            state = HunterState::Held;
            dieWhileHeld(front ? "Die_Bkw" : "Die_Fwd", world);
        }
        return;
    }

    // A lying hunter gets no stun or knock-back. Only lyingPhase 2, the lying cycle, plays a
    // damage clip, so the launch, landing and get-up clips are not interrupted.
    if (!blocked && state == HunterState::Lying) {
        health -= damage;
        if (world.speak) {
            const Math::Vector3 low = feet() + Math::Vector3{0.0f, 0.3f, 0.0f};
            world.speak("SFX_WEAPON_MELEE_COLLISION_FIST", low, 0.8f);
            if (health <= 0.0f)
                world.speak("SFX_GENERIC_DEATH", low, 0.8f);
            else
                world.speak("SFX_GENERIC_PAIN_LOW", low, 0.7f);
        }
        const std::string side = fellForward ? "Fwd" : "Bkw";
        if (health <= 0.0f) {
            state = HunterState::Dead;
            // actionTimer is zeroed before playClip and pinned to kUntilFurtherNotice afterwards,
            // so the death pose holds whatever playClip left there.
            actionTimer = 0.0f;
            playClip("Die_Lying_" + side);
            actionTimer = kUntilFurtherNotice;
            runEvent(world, "OnDeath");
        } else if (lyingPhase == 2) {
            actionTimer = 0.0f;
            playClip((type == MeleeHitType::Stomp ? "Damage_Stomp_" : "Damage_Lying_") + side);
            actionTimer = kUntilFurtherNotice;
        }
        return;
    }

    if (!blocked)
        stopAiming();
    health -= damage;
    lastHitTime = world.time;
    // Melee hits may shout for help; firearm hits pass false and only set wantsHelp.
    checkCallForHelp(true, world);
    turnOnAttacker(*this, source, world);
    route.clear();
    actionTimer = 0.0f;

    // The collision sound is quieter for a blocked hit. A blocked hit that still kills (damage
    // already scaled by blockDamage) goes on to dieFromBlow.
    sound("SFX_WEAPON_MELEE_COLLISION_FIST", blocked ? 0.4f : 0.7f, world);
    if (health <= 0.0f) {
        sound("SFX_GENERIC_DEATH", 0.8f, world);
        dieFromBlow(type, front, world);
        return;
    }
    // A blocked hit that leaves the hunter alive ends here, with no pain sound and no reaction
    // beyond the block clip.
    if (blocked)
        return;
    sound(damage >= 10.0f ? "SFX_GENERIC_PAIN_HIGH" : "SFX_GENERIC_PAIN_LOW", 0.7f, world);

    stopHorizontally();
    // A first hard hit stuns the hunter for at least 1 s; a second hard hit while stunned knocks
    // it down.
    if (type == MeleeHitType::Hard) {
        if (state == HunterState::Stunned) {
            knockDown(front, weapon, world);
            return;
        }
        state = HunterState::Stunned;
        playClip(front ? "Stun_Melee_Bkw" : "Stun_Melee_Fwd");
        stunTimer = std::max(1.0f, actionTimer);
        runEvent(world, "OnStartStunned");
        return;
    }
    // Every other hit type leaves the hunter Hurt, and a stun it was in ends with OnStopStunned so
    // that start and stop events stay paired.
    const bool wasStunned = state == HunterState::Stunned;
    state = HunterState::Hurt;
    if (wasStunned)
        runEvent(world, "OnStopStunned");
    std::string clip = front ? "Damage_Melee_Quick1_Fist" : "Damage_Melee_Bkw_Fist";
    if (type == MeleeHitType::Obstruct && hasClip("Damage_Obstruct_Hit"))
        clip = "Damage_Obstruct_Hit";
    else if (type == MeleeHitType::Kick || type == MeleeHitType::Stomp)
        clip = "Damage_Kick";
    playClip(clip);
    // Turns toward the source with a step of 1.0 instead of the frame time.
    turnToward(source - position, 1.0f);
}

void Hunter::dieFromBlow(MeleeHitType type, bool front, const HunterWorld& world) {
    state = HunterState::Dead;
    character->stopLayerAnimation();
    // A kill by kick has its own clip whichever side it came from; otherwise a hit from the front
    // falls backwards.
    playClip(type == MeleeHitType::Kick ? "Die_Kick" : front ? "Die_Bkw" : "Die_Fwd");
    actionTimer = kUntilFurtherNotice;
    stopHorizontally();
    runEvent(world, "OnDeath");
}

void Hunter::hitHunter(Hunter& target, float damage, MeleeHitType type, const HunterWorld& world) {
    // The source passed on is this hunter's feet. attacker is cleared afterwards so that later
    // player hits are not blamed on this hunter.
    target.attacker = this;
    target.takeMeleeHit(damage, feet(), world, type, meleeWeapon ? meleeWeapon->clipPrefix : "Fist");
    target.attacker = nullptr;
}

void Hunter::takeFirearmHit(float damage, const Math::Vector3& source, const HitResult& hit,
                            const HunterWorld& world) {
    // A held hunter ignores bullets, whereas melee hits on a held hunter take the WhileHeld
    // branch.
    if (state == HunterState::Held || state == HunterState::BeingExecuted || state == HunterState::Dead)
        return;
    if (world.speak)
        world.speak("SFX_WEAPON_BULLET_HIT_PED", hit.point, 0.8f);
    if (state == HunterState::Lying) {
        // A lying hunter is handed to the melee lying branch as a quick hit. That branch also
        // applies invulnerability and the lying damage clips.
        takeMeleeHit(damage, source, world, MeleeHitType::Quick, "Fist");
        return;
    }
    if (invulnerable)
        damage = 0.0f;
    health -= damage;
    lastHitTime = world.time;
    checkCallForHelp(false, world);
    endBlock();
    turnOnAttacker(*this, source, world);
    route.clear();

    const bool front = hit.fromFront;
    const std::string side = hit.left ? "Left" : "Right";
    if (health <= 0.0f) {
        sound("SFX_GENERIC_DEATH", 0.8f, world);
        state = HunterState::Dead;
        stopAiming();
        blockTimer = 0.0f;
        character->stopLayerAnimation();
        // Zone 1 picks head clips, zone 4 leg clips by side, and any other zone torso clips. If
        // the chosen clip is missing, the generic die clip for that side is used.
        std::string clip = hit.zone == 1   ? (front ? "Firearm_Head_Die_Bkw" : "Firearm_Head_Die_Fwd")
                           : hit.zone == 4 ? "Firearm_Leg_Die_" + side
                                           : (front ? "Firearm_Torso_Die_Bkw" : "Firearm_Torso_Die_Fwd");
        if (!hasClip(clip))
            clip = front ? "Die_Bkw" : "Die_Fwd";
        actionTimer = 0.0f;
        playClip(clip);
        actionTimer = kUntilFurtherNotice;
        stopHorizontally();
        runEvent(world, "OnDeath");
        return;
    }

    sound(damage >= 10.0f ? "SFX_GENERIC_PAIN_HIGH" : "SFX_GENERIC_PAIN_LOW", 0.7f, world);
    const bool wasStunned = state == HunterState::Stunned;
    if (wasStunned)
        runEvent(world, "OnStopStunned");
    stopAiming();
    // A non-lethal zone 1 hit only plays a layer flinch without entering Hurt. If the hunter was
    // stunned it becomes Active again, matching the OnStopStunned above.
    if (hit.zone == 1) {
        const std::string clip = front ? "Firearm_Head_Damage_Fwd_T" : "Firearm_Head_Damage_Bkw_T";
        if (character->playLayerAnimation(clip, false))
            blockTimer = std::max(0.2f, character->clipDuration(clip));
        if (wasStunned)
            state = HunterState::Active;
        return;
    }
    // Body hits cancel any layer clip and play a full hurt clip. Torso hits from behind have no
    // left or right variant.
    blockTimer = 0.0f;
    character->stopLayerAnimation();
    stopHorizontally();
    state = HunterState::Hurt;
    actionTimer = 0.0f;
    playClip(hit.zone == 4
                 ? "Firearm_Leg_Damage_" + side
                 : (front ? "Firearm_Torso_Damage_Fwd_" + side : std::string("Firearm_Torso_Damage_Bkw")));
}

void Hunter::knockDown(bool front, const std::string& weapon, const HunterWorld& world) {
    endBlock();
    const bool wasStunned = state == HunterState::Stunned;
    // The body falls away from the hit: a hit from the front gives fellForward false and the Bkw
    // clips.
    fellForward = !front;
    state = HunterState::Lying;
    lyingWeapon = weapon;
    lyingPhase = 0;
    stopAiming();
    character->stopLayerAnimation();
    stopHorizontally();
    route.clear();
    actionTimer = 0.0f;
    playClip(directionalClip("Fall_Launch_Melee_", fellForward, weapon));
    lyingTimer = std::max(0.05f, actionTimer);
    // OnStartStunned is skipped when the stun event already ran, so a later OnStopStunned from
    // updateLying pairs with a single start.
    if (!wasStunned)
        runEvent(world, "OnStartStunned");
}

// Each phase ends when lyingTimer runs out. Phases 0, 1 and 3 take their length from actionTimer
// after playClip (at least 0.05 s), and phase 2 waits koTime.
void Hunter::updateLying(float dt, const HunterWorld& world) {
    stopHorizontally();
    lyingTimer -= dt;
    if (lyingTimer > 0.0f)
        return;
    const char* side = fellForward ? "Fwd" : "Bkw";
    switch (lyingPhase) {
    case 0:
        lyingPhase = 1;
        actionTimer = 0.0f;
        playClip(directionalClip("Fall_Land_Melee_", fellForward, lyingWeapon));
        lyingTimer = std::max(0.05f, actionTimer);
        break;
    case 1: {
        lyingPhase = 2;
        const std::string cycle = std::string("Firearm_Lying_Cycle_") + side;
        if (hasClip(cycle))
            character->crossfadeTo(cycle, 0.2f, true, 1.0f, false);
        actionTimer = kUntilFurtherNotice;
        lyingTimer = koTime;
        break;
    }
    case 2:
        // A blocked get-up spot delays the get-up by a uniform draw, or by 0.5 s without a
        // generator, and then checks again.
        if (world.spotTaken && world.spotTaken(*this, feet(), 1.0f)) {
            lyingTimer = world.rng ? uniformDraw(*world.rng) : 0.5f;
            break;
        }
        lyingPhase = 3;
        actionTimer = 0.0f;
        playClip(std::string("Getup_") + side);
        lyingTimer = std::max(0.05f, actionTimer);
        break;
    default:
        // The end of the get-up returns the hunter to Active with swingPause as attack cooldown
        // before its next swing.
        state = HunterState::Active;
        actionTimer = 0.0f;
        attackCooldown = swingPause;
        runEvent(world, "OnStopStunned");
        break;
    }
}

// Horizontal motion uses the current velocity, while y uses the velocity after gravity is applied.
void Hunter::updateFall(float dt, const HunterWorld& world) {
    position.z += velocity.z * dt;
    velocity.y -= kHunterGravity * dt;
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    // Without a collision world there is nothing to fall onto: the body lands where it is.
    const bool landed = world.collision ? world.collision->moveSphere(position, velocity) : true;

    // fallPhase 1 is airborne, 2 the landing clip, 3 the get-up, and 0 the end of the fall.
    if (fallPhase == 1) {
        const float drop = fallStartHeight - feet().y;
        // Example: a fall started at 12 m with the feet now at 3.5 m gives a drop of 8.5 m, which
        // is at least kLethalDrop, so the flail clip starts once and the landing kills.
        if (!fallLethal && drop >= kLethalDrop) {
            fallLethal = true;
            character->crossfadeTo("Fall_Flail_Die_Upright", 0.15f, true, 1.0f, false);
        }
        if (landed) {
            velocity = {};
            std::cerr << "[ai] " << name << " lands " << drop << " m down" << (fallLethal ? ", dead" : "")
                      << "\n";
            if (fallLethal) {
                kill(world);
                character->crossfadeTo("Fall_Land_Die_Upright", 0.05f, false, 1.0f, false);
                fallPhase = 0;
            } else {
                fallPhase = 2;
                character->crossfadeTo("Fall_Land_Upright", 0.05f, false, 1.0f, false);
                fallTimer = std::max(0.1f, character->clipDuration("Fall_Land_Upright"));
            }
        }
    } else {
        // After landing only the horizontal velocity is zeroed; each phase lasts at least 0.1 s.
        velocity.x = 0.0f;
        velocity.z = 0.0f;
        fallTimer -= dt;
        if (fallTimer <= 0.0f) {
            if (fallPhase == 2) {
                fallPhase = 3;
                character->crossfadeTo("Getup_Upright", 0.1f, false, 1.0f, false);
                fallTimer = std::max(0.1f, character->clipDuration("Getup_Upright"));
            } else {
                fallPhase = 0;
            }
        }
    }
    // The character follows the body every frame, in every phase.
    character->setTransform(feet(), heading);
    character->update(dt);
}

void Hunter::kill(const HunterWorld& world) {
    // Does nothing when the hunter is already dead, so OnDeath runs once.
    if (state == HunterState::Dead)
        return;
    health = 0.0f;
    state = HunterState::Dead;
    if (hasClip("Die_Bkw"))
        character->crossfadeTo("Die_Bkw", 0.05f, false, 1.0f, false);
    actionTimer = kUntilFurtherNotice;
    runEvent(world, "OnDeath");
}

void Hunter::dieWhileHeld(const std::string& clip, const HunterWorld& world) {
    // Only a held hunter can die this way; other states keep their own death paths.
    if (state != HunterState::Held)
        return;
    health = 0.0f;
    state = HunterState::Dead;
    if (hasClip(clip))
        character->crossfadeTo(clip, 0.05f, false, 1.0f, false);
    actionTimer = kUntilFurtherNotice;
    sound("SFX_GENERIC_DEATH", 0.8f, world);
    runEvent(world, "OnDeath");
}

void Hunter::beginExecution(const Math::Vector3& feetPosition, float newHeading, const std::string& clip,
                            const HunterWorld& world) {
    if (state == HunterState::Dead)
        return;
    state = HunterState::BeingExecuted;
    heading = newHeading;
    // The body's position carries groundOffset while the character is placed at the feet.
    // pendingClip is cleared so that no queued clip replaces the execution clip.
    position = feetPosition + Math::Vector3{0.0f, groundOffset, 0.0f};
    velocity = {};
    speed = 0.0f;
    route.clear();
    character->crossfadeTo(clip, 0.1f, false, 1.0f, false);
    pendingClip.clear();
    actionTimer = kUntilFurtherNotice;
    character->setTransform(feetPosition, heading);
    runEvent(world, "OnStartExecution");
}

void Hunter::finishExecution(const std::string& clip, const HunterWorld& world) {
    // Only a running execution can finish. An empty or missing clip leaves the current clip
    // playing.
    if (state != HunterState::BeingExecuted)
        return;
    executedFlag = true;
    health = 0.0f;
    state = HunterState::Dead;
    if (!clip.empty() && hasClip(clip))
        character->crossfadeTo(clip, 0.05f, false, 1.0f, false);
    actionTimer = kUntilFurtherNotice;
    runEvent(world, "OnDeath");
}

void Hunter::beginGrab(const std::string& clip, const Math::Vector3& feetPosition, float newHeading) {
    // Grabbing breaks a block and cancels layer clips. The grab clip holds on kUntilFurtherNotice
    // until endGrab or a death.
    if (state == HunterState::BeingExecuted || state == HunterState::Dead)
        return;
    endBlock();
    state = HunterState::Held;
    position = feetPosition + Math::Vector3{0.0f, groundOffset, 0.0f};
    velocity = {};
    heading = newHeading;
    speed = 0.0f;
    route.clear();
    character->stopLayerAnimation();
    character->crossfadeTo(clip, 0.08f, false, 1.0f, false);
    pendingClip.clear();
    actionTimer = kUntilFurtherNotice;
}

void Hunter::endGrab() {
    if (state != HunterState::Held)
        return;
    state = HunterState::Active;
    actionTimer = 0.0f;
    // Releasing gives the same attack cooldown as getting up.
    attackCooldown = swingPause;
}

void Hunter::poseAsCarriedBody(const std::string& clip, const Math::Matrix4& transform,
                               const Math::Vector3& feetPosition, bool loop) {
    // A carried body keeps its own transform in posedTransform, while placeBody clears that flag
    // and uses the heading. Both crossfade only on a clip change, so calling them every frame does
    // not restart the clip.
    posed = true;
    position = feetPosition + Math::Vector3{0.0f, groundOffset, 0.0f};
    velocity = {};
    if (character->currentClipName() != clip)
        character->crossfadeTo(clip, 0.1f, loop, 1.0f, false);
    posedOwnTransform = true;
    posedTransform = transform;
}

void Hunter::placeBody(const std::string& clip, const Math::Vector3& feetPosition, float newHeading,
                       bool loop) {
    posed = true;
    posedOwnTransform = false;
    position = feetPosition + Math::Vector3{0.0f, groundOffset, 0.0f};
    velocity = {};
    heading = newHeading;
    if (character->currentClipName() != clip)
        character->crossfadeTo(clip, 0.1f, loop, 1.0f, false);
}

bool Hunter::isAnimForward() const {
    // A body that was put down never counts as facing forward.
    return !putDown && character->currentClipName().find("_Fwd") != std::string::npos;
}

void Hunter::checkCallForHelp(bool mayShout, const HunterWorld& world) {
    // A hideHealthPercent below 1 turns the check off, and so does a dead hunter.
    if (hideHealthPercent < 1 || health <= 0.0f) {
        wantsHelp = false;
        return;
    }
    // Truncated percentage of maxHealth, floored at 1. Example: health 24.9 of 100 gives 24; with
    // hideHealthPercent 25 the hunter wants help.
    const int32_t percent = int32_t(std::trunc(health / std::max(1.0f, maxHealth) * 100.0f));
    if (percent > hideHealthPercent) {
        wantsHelp = false;
        return;
    }
    // The shout happens only when wantsHelp turns on. It can happen again only after health rises
    // above the threshold and drops back.
    if (wantsHelp)
        return;
    wantsHelp = true;
    if (!mayShout)
        return;
    if (world.aiLog)
        std::cerr << "[hide] " << name << " shouts for help at " << health << " hp\n";
    speechCooldown = 0.0f;
    say("CALLING_FOR_HELP", world);
}

} // namespace Game
