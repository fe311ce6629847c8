/*
 * Runs a hunter's per-frame update. update first handles what overrides behaviour: falling, the
 * block layer timer, stun recovery, and being held or posed. It then picks between hostage,
 * locked, dead and chooseBehaviour, resets the hide state unless this frame renewed it, and ends
 * in move. chooseBehaviour runs perception, fires each sighting event once per alert episode,
 * handles action states, picks foes among hunters and dispatches on the alert mode. move
 * integrates velocity, starts falls and chooses the locomotion clip.
 */
#include "Game/AI/ai_director.h"
#include "Game/AI/collision_queries.h"
#include "Game/AI/hunter.h"
#include "Game/Tables/type_data.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {} // namespace

void Hunter::update(float dt, const HunterWorld& world) {
    if (removed)
        return;
    // These are cleared every frame, so behaviour code must set them again each frame for them to
    // hold.
    moveClipOverride.clear();
    playerBuddy = false;
    // While falling, updateFall does all the work and move is skipped.
    if (fallPhase != 0) {
        updateFall(dt, world);
        return;
    }

    // When the block timer runs out, the layer animation stops. If the hunter is still blocking,
    // it holds the weapon prefix's "<prefix>_Block_T" pose, falling back to "Fist_Block_T" when
    // that clip is missing.
    if (blockTimer > 0.0f) {
        blockTimer -= dt;
        if (blockTimer <= 0.0f) {
            character->stopLayerAnimation();
            if (blocking) {
                const std::string weapon = meleeWeapon ? meleeWeapon->clipPrefix : "Fist";
                const std::string stance = weapon + "_Block_T";
                character->playLayerAnimation(hasClip(stance) ? stance : "Fist_Block_T", true);
            }
        }
    }

    // Stun ends by clearing actionTimer and returning to Active, and the rest of the update still
    // runs in the same frame.
    if (state == HunterState::Stunned) {
        stunTimer -= dt;
        if (stunTimer <= 0.0f) {
            actionTimer = 0.0f;
            state = HunterState::Active;
            runEvent(world, "OnStopStunned");
        }
    }

    // Held, executed or posed hunters are only placed and animated: there is no perception, timers
    // or movement. A posed hunter with its own transform uses the stored matrix.
    if (state == HunterState::Held || state == HunterState::BeingExecuted || posed) {
        if (posedOwnTransform)
            character->setWorldMatrix(posedTransform);
        else
            character->setTransform(feet(), heading);
        character->update(dt);
        return;
    }

    actionTimer = std::max(0.0f, actionTimer - dt);
    attackCooldown = std::max(0.0f, attackCooldown - dt);

    const AiEntity* entity = world.director ? world.director->findEntity(name) : nullptr;
    // A hostage, while Active, is forced calm and stationary. Its idle clip is the script
    // animation, then the slump, then the hands-tied loop, each used only if the clip exists.
    if (entity && entity->hostage && state == HunterState::Active) {
        alertMode = AlertMode::NotOnAlert;
        alertLevel = -1;
        alertLevelTimer = 0.0f;
        alertModeTimer = 0.0f;
        sightingLevel = -1;
        route.clear();
        stopHorizontally();
        if (!scriptAnim.empty() && hasClip(scriptAnim))
            idleClip = scriptAnim;
        else if (hasClip("Idle_Hostage_Slump"))
            idleClip = "Idle_Hostage_Slump";
        else if (hasClip("IdleLoop_HandsTied_Stand"))
            idleClip = "IdleLoop_HandsTied_Stand";
        else
            idleClip.clear();
    } else if (locked && state == HunterState::Active) {
        // A locked, Active hunter stands still and runs no behaviour.
        route.clear();
        stopHorizontally();
    } else if (state == HunterState::Dead) {
        stopHorizontally();
    } else {
        chooseBehaviour(dt, world);
    }

    // hidingNow is renewed by behaviour each frame. Without it the hide phase and node reset, and
    // the crouch idle is dropped unless gun combat holds it (gunState nonzero).
    if (hidingNow) {
        hidingNow = false;
    } else if (hidePhase != 0) {
        hidePhase = 0;
        hideNode = -1;
        if (idleClip == "Sneak_Stand" && gunState == 0)
            idleClip.clear();
    }
    // The hide goal's crouch ends with the goal, unless the hiding or the gun combat took it over.
    if (hideGoalNow) {
        hideGoalNow = false;
    } else if (hideGoalCrouch) {
        hideGoalCrouch = false;
        if (idleClip == "Sneak_Stand" && gunState == 0 && hidePhase == 0)
            idleClip.clear();
    }

    // A dead hunter leaves gun combat. In other non-Active states the gun state is republished
    // under the subpack name, or under an empty name when the hunter has none.
    if (gunState != 0) {
        if (state == HunterState::Dead) {
            leaveGunCombat();
        } else if (state != HunterState::Active) {
            const AiSubpack* subpack = world.director ? world.director->subpackOf(name) : nullptr;
            publishGunState(subpack ? subpack->name : std::string(), world);
        }
    }

    // Every hunter reaching here moves, including dead ones, so gravity and collision still apply.
    move(dt, world);
}

// The living hunter's part of the update: perception, sighting events and the behaviour of its state
// and alert mode.
void Hunter::chooseBehaviour(float dt, const HunterWorld& world) {
    // This path runs only for a non-hostage, so the hostage idles left over from a released hunter
    // are cleared.
    if (idleClip == "Idle_Hostage_Slump" || idleClip == "IdleLoop_HandsTied_Stand")
        idleClip.clear();
    updatePerception(dt, world);
    updateTaunts(dt, world);

    // Levels above 1 are medium or higher, and above 2 are high or higher. The flags reset only
    // while NotOnAlert, so each event fires again only after the hunter has calmed down.
    if (sightingLevel > 1 && !mediumSightingFired) {
        mediumSightingFired = true;
        runEvent(world, "OnMediumSightingOrAbove");
    }
    if (sightingLevel > 2 && !highSightingFired) {
        highSightingFired = true;
        runEvent(world, "OnHighSightingOrAbove");
    }
    const AlertMode mode = alertMode;
    if (mode == AlertMode::NotOnAlert) {
        mediumSightingFired = false;
        highSightingFired = false;
    }

    // A hurt hunter becomes Active once actionTimer reaches 0. An Active one stands still while an
    // action runs, and states not listed only stop.
    switch (state) {
    case HunterState::Attacking:
        updateSwing(dt, world);
        return;
    case HunterState::Hurt:
        if (actionTimer > 0.0f) {
            stopHorizontally();
            return;
        }
        state = HunterState::Active;
        break;
    case HunterState::Active:
        if (actionTimer > 0.0f) {
            stopHorizontally();
            return;
        }
        break;
    case HunterState::Lying:
        updateLying(dt, world);
        return;
    default:
        stopHorizontally();
        return;
    }

    if (foe && (foe->state == HunterState::Dead || foe->removed))
        foe = nullptr;
    // Outside territory mode, and unless the current goal is BeBuddy, the foe is reconsidered at
    // most every 0.5 s. A foe still within 40 m keeps being fought without a new pick; between
    // picks an existing foe is fought.
    bool territory = mode > AlertMode::Investigate;
    if (!territory) {
        const AiGoalDefinition* goal = world.director ? world.director->currentGoal(name, false) : nullptr;
        const bool buddy = goal && goal->type == AiGoalType::BeBuddy;
        if (!buddy) {
            if (world.nearestEnemy && world.time - foeChoiceTime > 0.5f) {
                foeChoiceTime = world.time;
                if (foe && horizontalDistance(foe->position, position) <= 40.0f) {
                    fightFoe(dt, world);
                    return;
                }
                Hunter* chosen = world.nearestEnemy(*this, true);
                if (world.aiLog && chosen && chosen != foe)
                    std::cerr << "[foe] " << name << " goes for " << chosen->name << " ("
                              << horizontalDistance(chosen->position, position) << " m)\n";
                foe = chosen;
                territory = alertMode > AlertMode::Investigate;
            }
            if (!territory && foe) {
                fightFoe(dt, world);
                return;
            }
        }
    }
    // holdTerritory returning true means it handled the frame.
    if (territory && holdTerritory(dt, world))
        return;

    // An armed hunter tries gun combat before the alert-mode behaviour.
    if (firearm && updateGunCombat(dt, world))
        return;
    switch (alertMode) {
    case AlertMode::NotOnAlert:
        updateGoal(dt, world);
        break;
    case AlertMode::Hunt:
        updateSearch(dt, world);
        break;
    case AlertMode::Investigate:
        updateInvestigation(dt, world);
        break;
    case AlertMode::Chase:
        updateChase(dt, world);
        break;
    case AlertMode::Combat:
        updateMeleeCombat(dt, world);
        break;
    }
}

void Hunter::move(float dt, const HunterWorld& world) {
    // Gravity is applied after z moves but before x and y, so the y step uses the new velocity.
    // For example, a dt of 0.1 from rest gives vy = -2.2 and drops y by 0.22.
    position.z += velocity.z * dt;
    velocity.y -= kHunterGravity * dt;
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    bool grounded = true;
    if (world.collision) {
        // moveSphere adjusts position and velocity and reports whether the body is grounded.
        // Without a collision world the downward step is undone, so the hunter never falls.
        grounded = world.collision->moveSphere(position, velocity);
    } else if (velocity.y < 0.0f) {
        // Without a collision world the body keeps its height.
        position.y -= velocity.y * dt;
        velocity.y = 0.0f;
    }

    // A fall starts only when the hunter is airborne and moving down with nothing within 1 m below
    // its feet. grounded can be false only when a collision world exists.
    if (!grounded && velocity.y < 0.0f && state != HunterState::Held && state != HunterState::Dead) {
        const Math::Vector3 footPoint = feet();
        if (!world.collision->raycast(footPoint, footPoint - Math::Vector3{0.0f, 1.0f, 0.0f})) {
            route.clear();
            fallLethal = false;
            fallPhase = 1;
            fallStartHeight = footPoint.y;
            character->crossfadeTo("Fall_Flail_Upright", 0.15f, true, 1.0f, false);
            std::cerr << "[ai] " << name << " falls\n";
        }
    }

    if (state == HunterState::Active) {
        std::string clip;
        bool loop = true;
        // Above 2.5 the hunter runs, above 0.05 it walks, and otherwise it stands aware or idle
        // depending on the alert mode.
        if (speed > 2.5f)
            clip = "Run_Fwd";
        else if (speed > 0.05f)
            clip = walkClipName();
        else
            clip = alertMode != AlertMode::NotOnAlert ? "Stand_Aware" : "Stand_Idle";
        if (!moveClipOverride.empty() && speed > 0.05f && hasClip(moveClipOverride))
            clip = moveClipOverride;
        // idleClip replaces the standing clip and loops unless it is a "Peek_" clip. Nothing is
        // played while actionTimer is positive, so an action clip is not replaced.
        if (!idleClip.empty() && speed <= 0.05f) {
            clip = idleClip;
            loop = !idleClip.starts_with("Peek_");
        }
        if (actionTimer <= 0.0f)
            playLoop(clip, speed, loop);
    }

    character->setTransform(feet(), heading);
    character->update(dt);
}

} // namespace Game
