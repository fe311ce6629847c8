/*
 * Runs a hunter's hand-to-hand fight with the player each frame and picks one branch per frame:
 * celebrate a dead player, stomp a downed one, hide when hurt, swing blind into a safe zone, or
 * decide a melee answer and then chase, run tactics or stand and turn. decideMelee sums up the
 * situation, asks the melee profile for an adaptive answer, and starts a combo, a grapple, a block
 * or a taunt. The blows themselves go through continueCombo and startSwing. celebrate shares one
 * process-wide Celebrations record among all hunters, so the celebration count and the chosen clip
 * are common to them. fightFoe handles a rival hunter instead: it shoots when in range and in
 * sight, and otherwise runs in and swings.
 */
#include "Game/AI/collision_queries.h"
#include "Game/AI/hunter.h"
#include "Game/AI/hunter_celebration.h"
#include "Game/AI/melee_profile.h"
#include "Game/AI/melee_situation.h"
#include "Game/Tables/type_data.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

// The hunter's hand-to-hand fight: reading the situation, choosing an answer, blocking, swinging
// blind at a player who vanished into a safe zone, celebrating his death and fighting a foe.

namespace Game {

namespace {

constexpr float kFightDistance = 2.5f; // a combo is abandoned this far from the player
constexpr float kRepeatWindow = 0.2f;  // the same situation is not decided again within this

// Indexed by the answer number from pickAdaptiveResponse, and used only for the log line.
const char* const kAnswerWords[] = {"wait", "quick", "hard", "grapple", "block", "taunt"};

// Folds the player snapshot into a code that is compared with the previous decision. Blocking
// gives 7 and outranks reaching to grab, which gives 8; no attack gives 0. A blow gives 1 (quick)
// or 3 (hard), plus 1 once attackTime has reached the hit time, so a hard blow past impact gives
// 4.
int32_t playerClass(const PlayerSnapshot& player) {
    if (player.blocking)
        return 7;
    if (player.reachingToGrab)
        return 8;
    if (!player.attackActive)
        return 0;
    return (player.hardAttack ? 3 : 1) + (player.attackTime >= player.currentHitTime ? 1 : 0);
}

} // namespace

Celebrations& sharedCelebrations() {
    // Built on first call. Every hunter that celebrates reads and changes this one object.
    static Celebrations shared;
    return shared;
}

// Uses the hunter's own melee weapon, else the type table's fists, else a static default. The
// static keeps the returned reference valid.
const MeleeWeapon& Hunter::meleeRecord(const HunterWorld& world) const {
    static const MeleeWeapon kFists;
    if (meleeWeapon)
        return *meleeWeapon;
    return world.types ? world.types->fists : kFists;
}

// Returns the unsigned angle in degrees (0 to 180) between the facing (-sin heading, -cos heading)
// and a horizontal offset. An offset shorter than 0.001 counts as straight ahead. An offset
// straight behind gives cosine -1, which is 180. The clamp keeps acos defined when rounding pushes
// the ratio past ±1.
float Hunter::angleTo(const Math::Vector3& offset) const {
    const float length = std::hypot(offset.x, offset.z);
    if (length <= 0.001f)
        return 0.0f;
    const float cosine = (offset.x * -std::sin(heading) + offset.z * -std::cos(heading)) / length;
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180.0f / std::numbers::pi_v<float>;
}

// The branches run in a fixed order (dead, knocked down, hiding, safe zone, normal melee), and
// each early branch returns, so an earlier case always wins.
void Hunter::updateMeleeCombat(float dt, const HunterWorld& world) {
    const float now = world.time;
    const MeleeWeapon& weapon = meleeRecord(world);
    const float reach = weapon.quick.size;
    // With a quick reach of 1.5, closeIn is 0.85 × 2.0 = 1.7 m. Beyond that the hunter chases.
    const float closeIn = 0.85f * (reach + 0.5f);
    Math::Vector3 offset = world.player.position - position;
    // The height is dropped, so both distance and angle are horizontal.
    offset.y = 0.0f;
    const float distance = std::hypot(offset.x, offset.z);
    const float angle = angleTo(offset);

    // playerDistanceTime is refreshed only after a completed decision below. After a gap of more
    // than a second, tactics restart Free and the negative gun-check time makes checkPlayerGun
    // reschedule its first look.
    if (now - playerDistanceTime > 1.0f) {
        tacticState = 0;
        nextGunCheckTime = -1.0f;
    }

    if (!world.player.alive) {
        tacticState = 0;
        endBlock();
        celebrate(world);
        return;
    }
    // With the player knocked down, tactics, celebration and the block are reset. The hunter
    // chases until within closeIn, then faces him and stomps once attackCooldown has run out.
    if (world.player.knockedDown) {
        tacticState = 0;
        celebratePhase = 0;
        endBlock();
        if (distance > closeIn) {
            updateChase(dt, world);
            return;
        }
        stopAndFace(world.player.position, dt);
        if (attackCooldown <= 0.0f)
            stomp(world);
        return;
    }

    celebratePhase = 0;
    // A hideHealthPercent of zero turns hiding off. maxHealth is floored at 1 to avoid dividing by
    // zero; 30 of 120 health gives 25 percent. The hunter hides at or below the threshold, or
    // below 50 while the player holds a firearm.
    if (hideHealthPercent > 0) {
        const int32_t percent = int32_t(health / std::max(1.0f, maxHealth) * 100.0f);
        if (hideHealthPercent >= percent || (world.player.holdsFirearm && percent < 50)) {
            const Math::Vector3 raise{0.0f, 1.6f, 0.0f};
            // The hunter keeps fighting instead of hiding in two cases. One is evade phase 3 with
            // the player within reach + 0.5. The other is when no evade or hide has begun, the
            // player is 60 degrees or more off the facing, and there is line of sight at 1.6 m up
            // (or no collision world).
            const bool holdingClose = evadePhase == 3 && distance <= reach + 0.5f;
            const bool turnedAway = evadePhase == 0 && hidePhase == 0 && angle >= 60.0f &&
                                    (!world.collision || world.collision->lineOfSight(
                                                             feet() + raise, world.player.position + raise));
            if (!holdingClose && !turnedAway) {
                // Logged only on the first hiding frame, while both phases are still zero.
                if (world.aiLog && evadePhase == 0 && hidePhase == 0)
                    std::cerr << "[hide] " << name << " hides at " << health << " hp\n";
                endBlock();
                hideInCover(dt, world);
                return;
            }
        }
    }

    // A sightingLevel of -1 while the player is in a safe zone sends the hunter to swing at the
    // last target position.
    if (world.player.inSafeZone && sightingLevel == -1) {
        swingBlind(dt, world);
        return;
    }

    // Cleared so the next safe-zone visit takes a fresh blind target.
    blindSwingStarted = false;
    decideMelee(world, weapon, distance, angle);
    // A decision can change the state; for example, startSwing sets Attacking. In that case this
    // frame ends without refreshing the distance stamp.
    if (state != HunterState::Active)
        return;
    playerDistance = distance;
    playerDistanceTime = now;

    // While a combo or block runs (nonzero meleeMode), the hunter only chases when out of closeIn
    // and not blocking. With nothing queued, tactics get the first say and return true when they
    // moved the hunter.
    if (meleeMode != 0) {
        if (distance > closeIn && !blocking) {
            updateChase(dt, world);
            return;
        }
    } else if (!blocking) {
        if (meleeTactics(dt, world, distance, offset))
            return;
        if (distance > closeIn) {
            updateChase(dt, world);
            return;
        }
    }
    stopHorizontally();
    turnToward(offset, dt);
}

// Each call first ends a block whose time is up. Modes 1 and 2 (a quick or hard combo running)
// only continue or abandon the combo. Any other nonzero mode, such as 4 set by startBlock, returns
// here. Only mode 0 makes a new decision.
void Hunter::decideMelee(const HunterWorld& world, const MeleeWeapon& weapon, float distance, float angle) {
    const float now = world.time;
    const MeleeProfile& profile = meleeProfile(meleeTraits, world.difficulty == 1);
    if (blocking && now >= blockEndTime)
        endMeleeAttack(world);
    if (meleeMode == 1 || meleeMode == 2) {
        if (distance >= kFightDistance)
            endBlock(); // abandoned: no cooldown
        else
            continueCombo(world, weapon, distance, angle);
        return;
    }
    if (meleeMode != 0)
        return;

    const PlayerSnapshot& player = world.player;
    // Adds 0.3 m to the quick blow's size, the same range continueCombo tests.
    const float reach = weapon.quick.size + 0.3f;
    MeleeSituationInput input;
    input.distance = distance;
    input.angle = angle;
    input.reach = reach;
    // The player's block counts only while he is standing.
    input.playerBlocking = player.blocking && !player.knockedDown;
    input.playerGrabbing = player.reachingToGrab;
    input.playerAttacking = player.attackActive;
    input.playerHardBlow = player.hardAttack;
    input.blowTime = player.attackTime;
    input.blowImpact = player.currentHitTime;
    input.blowEnd = player.hardHitTime;
    input.hunterBlocking = blocking;
    input.blockedFor = now - blockStartTime;
    input.hunterHurtOrStunned = state == HunterState::Hurt || state == HunterState::Stunned;
    input.quickImpact = weapon.quick.delay;
    input.recovery = weapon.grabTime;
    const int32_t situation = classifyMeleeSituation(input);
    const int32_t seen = playerClass(player);
    // Skips a repeat of the same situation and player class within kRepeatWindow of
    // lastDecisionTime. Only the taunt and default answers below set that time.
    if (situation == lastSituation && seen == lastPlayerClass && now <= lastDecisionTime + kRepeatWindow)
        return;
    lastSituation = situation;
    lastPlayerClass = seen;

    const bool inReach = distance < reach;
    // Situation codes 8 through 10 make the quick answer available even out of reach or before
    // quickReadyTime.
    const bool recovery = situation >= 8 && situation <= 10;
    const bool quick = recovery || (inReach && now >= quickReadyTime);
    const bool hard = inReach && now >= hardReadyTime;
    // A grapple needs the grab callback, 1.6 m or less, under 30 degrees, feet within 0.5 m in
    // height, and an elapsed cooldown.
    const bool grapple = world.grabPlayer && distance < 1.6f && angle < 30.0f &&
                         std::fabs(player.position.y - feet().y) < 0.5f && now >= grappleReadyTime;

    MeleeCounters fresh;
    MeleeCounters& counters = meleeCountersOf(world, meleeTraits, fresh);
    // The negated flags tell the profile which answers are unavailable. Without a generator the
    // answer is 0, which falls to the default case.
    const int32_t answer =
        world.rng ? profile.pickAdaptiveResponse(counters, situation, !quick, !hard, !grapple, *world.rng)
                  : 0;
    if (world.aiLog && answer > 0 && answer < 6)
        std::cerr << "[melee] " << name << " (" << profile.name << ") t " << now << " situation " << situation
                  << " -> " << kAnswerWords[answer] << "\n";

    switch (answer) {
    // pickCombo fills comboQueue; true entries are hard blows, as startSwing reads them. The first
    // blow starts at once only if continueCombo's range and angle tests pass, and otherwise waits
    // for later frames.
    case kAnswerQuick:
        meleeMode = 1;
        comboQueue = pickCombo(profile, *world.rng);
        comboIndex = 0;
        if (!comboQueue.empty())
            continueCombo(world, weapon, distance, angle);
        break;
    case kAnswerHard:
        meleeMode = 2;
        // A single hard blow.
        comboQueue = {true};
        comboIndex = 0;
        continueCombo(world, weapon, distance, angle);
        break;
    case kAnswerGrapple:
        // The cooldown is stamped before grabPlayer is called.
        grappleReadyTime = now + profile.grappleCooldown;
        world.grabPlayer(*this);
        break;
    case kAnswerBlock: {
        // The hunter blocks only against a player swinging now, at nonzero distance within his
        // quick reach + 0.5. The player's facing, dotted with the unit direction from him to the
        // hunter, must exceed 0.707 (within about 45 degrees). A player facing straight at the
        // hunter gives 1, so the hunter blocks.
        if (!(distance > 0.001f) || !player.attackActive || !(distance < player.quickReach + 0.5f))
            break;
        const float towardX = (position.x - player.position.x) / distance;
        const float towardZ = (position.z - player.position.z) / distance;
        if (-std::sin(player.facing) * towardX - std::cos(player.facing) * towardZ > 0.707f)
            startBlock(profile, weapon, world);
        break;
    }
    case kAnswerTaunt:
        say("POSITIVE_TAUNT_COMBAT", world);
        lastDecisionTime = now;
        break;
    default:
        lastDecisionTime = now;
        break;
    }
}

// meleeMode 4 keeps decideMelee from deciding again until the block ends at blockEndTime. The
// stance clip uses the weapon prefix and falls back to Fist_Block_T. The clip is started only when
// blockTimer has run out.
void Hunter::startBlock(const MeleeProfile& profile, const MeleeWeapon& weapon, const HunterWorld& world) {
    blockStartTime = world.time;
    blocking = true;
    meleeMode = 4;
    blockEndTime = world.time + profile.blockDuration;
    const std::string stance = weapon.clipPrefix + "_Block_T";
    if (blockTimer <= 0.0f)
        character->playLayerAnimation(hasClip(stance) ? stance : "Fist_Block_T", true);
}

void Hunter::swingBlind(float dt, const HunterWorld& world) {
    const float now = world.time;
    const Math::Vector3 moved = targetPosition - blindTarget;
    // The target is retaken when this blind swing has not started, when the stored target has
    // moved more than about 0.45 m (squared 0.2), or after 5 s. Retaking re-arms exactly one swing
    // and drops the old route.
    if (!blindSwingStarted || moved.x * moved.x + moved.y * moved.y + moved.z * moved.z > 0.2f ||
        now >= blindTargetTime + 5.0f) {
        blindTarget = targetPosition;
        blindSwingStarted = true;
        blindSwingDone = false;
        blindTargetTime = now;
        route.clear();
    }
    const float distance = horizontalDistance(position, blindTarget);
    // Outside 85% of quick reach + 0.5, the hunter follows a route replanned at least every
    // second. It runs when 16 m or more away and walks otherwise.
    if (distance > 0.85f * (meleeRecord(world).quick.size + 0.5f)) {
        repathTimer -= dt;
        if (route.empty() || repathTimer <= 0.0f) {
            planRoute(blindTarget, world);
            repathTimer = 1.0f;
        }
        followRoute(distance >= 16.0f ? runSpeed() : walkSpeed(), dt);
        return;
    }
    stopAndFace(blindTarget, dt);
    if (blindSwingDone || attackCooldown > 0.0f)
        return;
    const Math::Vector3 toTarget = blindTarget - position;
    // Swings only when the target lies within about 26 degrees of the facing (cosine 0.9).
    if (-std::sin(heading) * toTarget.x - std::cos(heading) * toTarget.z <= 0.9f * distance)
        return;
    // With an empty queue, startSwing plays a single quick blow.
    comboQueue.clear();
    startSwing(world);
    blindSwingDone = true;
    if (world.aiLog)
        std::cerr << "[melee] " << name << " swings blind at where he was ("
                  << horizontalDistance(blindTarget, world.player.position) << " m off him)\n";
}

// A state machine on celebratePhase, where celebrateTime means something different in each phase.
// rest returns to phase 1 with a delay of 4 + 6 × a draw.
void Hunter::celebrate(const HunterWorld& world) {
    const float now = world.time;
    Celebrations& shared = sharedCelebrations();
    route.clear();
    stopHorizontally();
    auto rest = [&] {
        idleClip.clear();
        celebratePhase = 1;
        celebrateTime = now + 4.0f + 6.0f * uniform(world);
    };
    if (celebratePhase == 0) {
        celebratePhase = 1;
        // A draw of 0.2 gives 1.4 s, which is under 3 and so starts at once. A draw of 0.6 gives
        // 4.2 s.
        const float wait = 7.0f * uniform(world);
        celebrateTime = now + (wait < 3.0f ? 0.0f : wait);
    } else if (celebratePhase == 1) {
        if (now >= celebrateTime) {
            celebratePhase = 2;
            // When 10 × a draw is under 3, the time 0 marks a skip straight to rest. Otherwise the
            // hunter plays for 4 + 3 × a draw seconds.
            celebrateTime = 10.0f * uniform(world) < 3.0f ? 0.0f : now + 4.0f + 3.0f * uniform(world);
        }
    } else if (celebrateTime == 0.0f) {
        rest();
    } else if (now < celebrateTime) {
        // Clip names run 01 to 04, from the shared clip number plus 1.
        const std::string clip = "Idle_Celebrate_0" + std::to_string(shared.clip + 1);
        if (clip != idleClip && world.aiLog)
            std::cerr << "[melee] " << name << " celebrates (" << clip << ")\n";
        idleClip = clip;
    } else {
        // After each celebration the shared count rises and a new clip is drawn from the top two
        // bits (0 to 3). The third celebration across all hunters resets the count and sends this
        // hunter to rest.
        ++shared.count;
        shared.clip = world.rng ? int32_t((*world.rng)() >> 30) : 0;
        celebrateTime = now + 4.0f + 3.0f * uniform(world);
        idleClip.clear();
        if (shared.count >= 3) {
            shared.count = 0;
            rest();
        }
    }
}

// Returns false only when there is no foe. Otherwise this call handles the frame.
bool Hunter::fightFoe(float dt, const HunterWorld& world) {
    if (!foe)
        return false;
    Hunter& target = *foe;
    const Math::Vector3 foeFeet = target.feet();
    const float distance = horizontalDistance(position, foeFeet);
    // Shoots when the foe is within firearm range and visible from 1.65 m up to 1.2 m up on the
    // foe.
    if (firearm && distance <= firearm->maxFireRange &&
        (!world.collision || world.collision->lineOfSight(feet() + Math::Vector3{0.0f, 1.65f, 0.0f},
                                                          foeFeet + Math::Vector3{0.0f, 1.2f, 0.0f}))) {
        shootFoe(dt, world, distance);
        return true;
    }
    stopAiming();
    // Runs in, replanning every 0.8 s, until within 85% of quick reach plus the foe's body radius.
    if (distance > 0.85f * (meleeRecord(world).quick.size + target.bodyRadius)) {
        repathTimer -= dt;
        if (route.empty() || repathTimer <= 0.0f) {
            planRoute(foeFeet, world);
            repathTimer = 0.8f;
        }
        followRoute(runSpeed(), dt);
        return true;
    }
    stopAndFace(target.position, dt);
    const Math::Vector3 toFoe = foeFeet - position;
    // Swings when the cooldown has run out and the foe is within about 46 degrees (cosine 0.7).
    // meleeTarget makes updateSwing strike this hunter instead of the player.
    if (attackCooldown <= 0.0f &&
        -std::sin(heading) * toFoe.x - std::cos(heading) * toFoe.z > 0.7f * distance) {
        meleeTarget = &target;
        comboQueue.clear();
        startSwing(world);
    }
    return true;
}

} // namespace Game
