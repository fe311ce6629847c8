// Executions: the hold next to an unaware hunter, the director's prompt, the test hook and the
// running execution with its timed events.
#include "Game/AI/hunter.h"
#include "Game/Characters/bone_ids.h"
#include "Game/Session/game_session.h"
#include "Math/distance.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace Game {

namespace {

// Horizontal distance, in metres, within which a charging hold keeps its current target.
constexpr float kKeepCandidateDistance = 2.0f;

} // namespace

// Returns an empty name with no runtime, with a null hunter, or when the hunter has no entry in
// the model map.
std::string GameSession::hunterModelName(const Hunter* hunter) const {
    if (!runtime || !hunter)
        return {};
    const auto found = runtime->hunterModels.find(hunter);
    return found == runtime->hunterModels.end() ? std::string() : found->second;
}

// The ambient updates run every frame before the runtime check. After that, the frame either
// advances a running execution or searches for a candidate.
void GameSession::updateExecution(float dt) {
    updateGore(dt);
    updateRats(dt);
    updateCrows(dt);
    updateLitter(dt);
    updatePropAnimations(dt);
    if (!runtime)
        return;
    if (execution.victim) {
        updateRunningExecution(dt);
    } else {
        ExecutionHold& hold = eventPresses.executionHold;
        const EntityType* weapon = runtime->heldItem;
        // Searching needs a weapon that has executions, a negative deathTimer, no action timer
        // running, no active attack and no aiming pose.
        const bool searching = weapon && weapon->hasExecutions() && deathTimer < 0.0f &&
                               actionTimer <= 0.0f && !actions.attack.active && !actions.aimingPose;
        const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
        // Leaving the search drops the candidate and cancels any charging hold.
        if (!searching) {
            executionCandidate = nullptr;
            hold.charging = false;
        } else {
            const Hunter* kept = executionCandidate;
            // While charging, the current target is kept only if it is still Active, its
            // sightingLevel is below 2, it is not chasing or in combat, and it is within 2 m.
            // Otherwise a new target is chosen, which can change the target mid-hold; finding none
            // cancels the hold.
            const bool keep = hold.charging && kept && kept->state == HunterState::Active &&
                              kept->sightingLevel < 2 && kept->alertMode != AlertMode::Chase &&
                              kept->alertMode != AlertMode::Combat &&
                              horizontalDistance(kept->feet(), feet) < kKeepCandidateDistance;
            if (!keep) {
                executionCandidate = runtime->executionTarget(feet, motion.yaw);
                if (!executionCandidate)
                    hold.charging = false;
            }
        }
        updateExecutionHint(dt);
        if (hold.charging) {
            hold.holdTime += dt;
            // The gait comes from horizontal speed: below 0.2 is Stand, below 2 is Walk, anything
            // else is Run. For example, 1.5 gives Walk.
            const float speed = std::hypot(motion.velocity.x, motion.velocity.z);
            const char* gait = speed < 0.2f ? "Stand" : (speed < 2.0f ? "Walk" : "Run");
            player.playLayerAnimation(std::string("Melee_Hold_Execute_Sneak_") + gait + "_T", true);
        } else if (player.layerClipName().rfind("Melee_Hold_Execute", 0) == 0) {
            player.stopLayerAnimation();
        }
        if (weapon)
            runAutoExecuteHook();
    }
    // The render state copies the candidate and the victim on every frame that has a runtime.
    renderState.executionCandidate = executionCandidate;
    renderState.executionVictim = execution.victim;
}

// Driven by the TAVOMIRE_AUTO_EXECUTE environment variable. It waits until clock reaches notBefore
// and, when asked, falls back to the nearest living hunter if there is no candidate.
void GameSession::runAutoExecuteHook() {
    const char* text = std::getenv("TAVOMIRE_AUTO_EXECUTE");
    if (!text)
        return;
    const AutoExecuteRequest request = parseAutoExecute(text);
    if (request.notBefore > 0.0 && clock < request.notBefore)
        return;
    if (!executionCandidate) {
        if (!request.nearestIfNone)
            return;
        executionCandidate = runtime->nearestLivingHunter(
            motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f});
        if (!executionCandidate)
            return;
    }
    startExecution(request.level);
}

void GameSession::updateExecutionHint(float dt) {
    const bool directorBusy =
        directorRemaining > 0.0f || !directorParts.empty() || !runtime->directorSpeechQueue.empty();
    if (executionPrompts.update(dt, executionCandidate != nullptr, directorBusy))
        runtime->directorSpeechQueue.push_back(0);
}

// Each timed event fires once, guarded by its run flag. A time of 0 or less turns off the head
// sever and head burst; a negative destroy time keeps the player's weapon.
void GameSession::updateRunningExecution(float dt) {
    ExecutionRun& run = execution;
    Hunter& victim = *run.victim;
    const EntityType::Execution& entry = *run.set.entry;
    run.time += dt;
    const float t = run.time;
    if (!run.weaponDropped && t >= entry.hunterWeaponDropTime) {
        run.weaponDropped = true;
        runtime->dropItem(victim);
    }
    if (!run.headSevered && entry.headSeverTime > 0.0f && t >= entry.headSeverTime) {
        run.headSevered = true;
        runtime->severHead(victim);
    }
    if (!run.headBurst && entry.headExplodeTime > 0.0f && t >= entry.headExplodeTime) {
        run.headBurst = true;
        burstHead(victim, true);
    }
    if (!run.weaponRemoved && entry.playerWeaponDestroyTime >= 0.0f && t >= entry.playerWeaponDestroyTime) {
        run.weaponRemoved = true;
        runtime->removeInventoryItem(run.weaponType);
        const std::string model = hunterModelName(&victim);
        Character* body = victim.character ? victim.character->character() : nullptr;
        // A CT_BAG weapon swaps the victim's head for Bag_Head, except on Ram_Bod1. The head name
        // comes from the first "Bod" in the model name, so "Pig_BodF1" gives "Pig_HedF1".
        if (Assets::iequals(run.weaponType->collectableType, "CT_BAG") &&
            !Assets::iequals(model, "Ram_Bod1") && body) {
            std::string head = model;
            if (const size_t at = head.find("Bod"); at != std::string::npos)
                head.replace(at, 3, "Hed");
            if (globalModelPack())
                if (body->attach(*packModels, "Bag_Head", 1001, scene, &packTextures, nullptr)) {
                    body->detach(head, kAnyBone);
                    if (executionWeaponModel)
                        executionWeaponModel->setVisible(false);
                }
        }
    }
    if (executionWeaponModel) {
        // Bone ids 0 and 1000 are mapped to other ids before the lookup. Ids outside the int16
        // range skip the bone follow, and the model keeps its previous matrix.
        const int32_t bone = entry.bone == 0 ? 1075 : (entry.bone == 1000 ? 10000 : entry.bone);
        Math::Matrix4 matrix;
        if (bone >= INT16_MIN && bone <= INT16_MAX && player.bonePosition(static_cast<int16_t>(bone), matrix))
            executionWeaponModel->world = matrix;
        executionWeaponModel->update(dt);
    }
    // The victim dies once the victim's damage clip has run its length. A victim with no character
    // waits until endExecution.
    if (!run.victimKilled && victim.character &&
        victim.character->clipDuration(run.set.victimDamageClip) <= t) {
        killExecutionVictim();
    }
    // The execution ends when the player clip's length is reached.
    if (t >= run.length)
        endExecution();
}

// Ending also completes any steps the timeline did not reach: a scheduled weapon removal and the
// victim's death. The weapon model is retired, not destroyed.
void GameSession::endExecution() {
    ExecutionRun& run = execution;
    if (executionWeaponModel)
        retireWeaponModel(std::move(executionWeaponModel));
    if (!run.weaponRemoved && run.set.entry && run.set.entry->playerWeaponDestroyTime >= 0.0f)
        runtime->removeInventoryItem(run.weaponType);
    if (!run.victimKilled)
        killExecutionVictim();
    actionTimer = 0.0f;
    runtime->handCamActive = false;
    runtime->handCamOverlays = {};
    runtime->handCamOtherEffects = false;
    std::cerr << "session: execution done\n";
    run = ExecutionRun{};
    actions.executing = false;
    actions.executionLevel.clear();
}

void GameSession::killExecutionVictim() {
    execution.victimKilled = true;
    runtime->killByExecution(*execution.victim, execution.set.victimDeathClip);
    std::cerr << "session: execution kills " << entityName(*runtime, execution.victim) << " ("
              << (execution.set.victimDeathClip.empty() ? "no death clip" : execution.set.victimDeathClip)
              << ")\n";
}

// Retired models are hidden and kept alive in retiredWeaponModels instead of being freed.
void GameSession::retireWeaponModel(std::unique_ptr<Character> model) {
    model->setVisible(false);
    retiredWeaponModels.push_back(std::move(model));
}

} // namespace Game
