/*
 * Carries one melee blow from start to end. startSwing takes the next comboQueue entry (true means
 * hard), copies that blow's timing, damage and reach into the swing fields, plays the weapon's
 * stance clip with a Fist fallback, and enters Attacking; stomp does the same for a downed player.
 * updateSwing is ticked each frame after that. It lands the impact once, on meleeTarget or the
 * player, chains the next queued blow after swingChainTime, and at clip end returns to Active with
 * attackCooldown set to swingPause. endMeleeAttack starts the quick or hard cooldown that matches
 * meleeMode and ends the block.
 */
#include "Game/AI/hunter.h"
#include "Game/AI/melee_profile.h"
#include "Game/Tables/entity_types.h"
#include "Game/Tables/type_data.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>

// Swinging a blow: starting it from the combo queue, landing it on the player or on another hunter,
// chaining the next blow of the combo, stomping a player on the ground, and ending the attack.

namespace Game {

namespace {

constexpr float kChest = 1.2f; // the hunter's chest above its feet
// The player's chest height above his position, paired with kChest so normal blows are measured
// chest to chest.
constexpr float kPlayerChest = 1.15f;
constexpr unsigned short kSwingSoundCode = 11; // a melee swing

// The target lies ahead of the facing, or the two stand on one spot.
bool ahead(const Hunter& hunter, const Math::Vector3& target) {
    const float dx = target.x - hunter.position.x;
    const float dz = target.z - hunter.position.z;
    if (std::hypot(dx, dz) < 0.001f)
        return true;
    // A positive dot product with the facing (-sin, -cos) means the target is in the front
    // half-plane, within 90 degrees.
    return -std::sin(hunter.heading) * dx - std::cos(hunter.heading) * dz > 0.0f;
}

// Fills the fields updateSwing reads; stomp overwrites swingImpactTime afterwards.
void copyBlow(Hunter& hunter, const MeleeAttack& blow) {
    hunter.swingImpactTime = blow.delay;
    hunter.swingHunterDamage = blow.damage;
    hunter.swingPlayerDamage = blow.playerDamage;
    hunter.swingReach = blow.size;
    hunter.swingChainTime = blow.chainPoint;
}

} // namespace

// Uses the same range as decideMelee (quick size + 0.3) and needs under 10 degrees. Refuses while
// otherHunterEngaged reports true. A refusal leaves the queue untouched, so a later frame can try
// again.
bool Hunter::continueCombo(const HunterWorld& world, const MeleeWeapon& weapon, float distance, float angle) {
    if (comboQueue.empty() || !(distance < weapon.quick.size + 0.3f) || !(angle < 10.0f))
        return false;
    if (world.otherHunterEngaged && world.otherHunterEngaged(*this))
        return false;
    startSwing(world);
    return true;
}

void Hunter::startSwing(const HunterWorld& world) {
    const MeleeWeapon& weapon = meleeRecord(world);
    // An empty queue plays a quick blow.
    const bool hard = !comboQueue.empty() && comboQueue.front();
    if (!comboQueue.empty())
        comboQueue.erase(comboQueue.begin());
    swingIsHard = hard;
    copyBlow(*this, hard ? weapon.hard : weapon.quick);

    if (world.soundEvent) {
        // The sound kind is the held item type's number when the hunter has a melee weapon and a
        // held item type, else 16.
        const int kind = meleeWeapon && heldItemType ? heldItemType->number : 16;
        world.soundEvent(kind, kSwingSoundCode, 0.0f, feet() + Math::Vector3{0.0f, kChest, 0.0f});
    }

    std::string suffix;
    if (hard) {
        suffix = "_Stance_Fire_Hard1";
        comboClipNumber = 1;
    } else {
        // The clip number follows comboIndex capped at 3: Quick1, Quick2, then Quick3 for every
        // later blow. Hard blows always use Hard1 and leave comboIndex alone.
        const int32_t number = std::min(comboIndex + 1, 3);
        suffix = "_Stance_Fire_Quick" + std::to_string(number);
        ++comboIndex;
        comboClipNumber = number;
    }
    std::string clip = (meleeWeapon ? meleeWeapon->clipPrefix : std::string("Fist")) + suffix;
    if (!hasClip(clip))
        clip = "Fist" + suffix;

    swingIsStomp = false;
    swingIsShove = false;
    state = HunterState::Attacking;
    stopHorizontally();
    character->crossfadeTo(clip, 0.1f, false, 1.0f, false);
    // swingTime restarts so the impact, chain and end times are measured from this blow.
    swingDuration = character->clipDuration(clip);
    swingTime = 0.0f;
    swingImpactDone = false;
    pendingClip.clear();
}

// Only a finished quick (mode 1) or hard (mode 2) combo starts a cooldown.
void Hunter::endMeleeAttack(const HunterWorld& world) {
    const MeleeProfile& profile = meleeProfile(meleeTraits, world.difficulty == 1);
    if (meleeMode == 1)
        quickReadyTime = world.time + profile.quickCooldown;
    else if (meleeMode == 2)
        hardReadyTime = world.time + profile.hardCooldown;
    endBlock();
}

void Hunter::stomp(const HunterWorld& world) {
    std::string clip = "Stomp_01";
    // A weapon with a ground-attack clip uses its hard blow, with the impact at half the clip.
    // Otherwise the kick type is looked up from the held item's kickWeapon, using a static default
    // when there are no tables.
    const std::string ground = meleeWeapon ? meleeWeapon->clipPrefix + "_Ground_Attack_1" : std::string();
    if (meleeWeapon && hasClip(ground)) {
        clip = ground;
        copyBlow(*this, meleeWeapon->hard);
        swingImpactTime = character->clipDuration(ground) * 0.5f;
    } else {
        static const KickType kDefaultKick;
        const std::string kick = heldItemType ? heldItemType->kickWeapon : std::string();
        const KickType& record = world.types ? world.types->findKickType(kick) : kDefaultKick;
        copyBlow(*this, record.attack);
        swingImpactTime = record.stompDelay;
    }
    if (world.speak)
        world.speak("SFX_WEAPON_SWING", feet() + Math::Vector3{0.0f, 0.8f, 0.0f}, 0.5f);
    state = HunterState::Attacking;
    swingIsStomp = true;
    swingIsShove = false;
    swingIsHard = false;
    character->crossfadeTo(clip, 0.1f, false, 1.0f, false);
    // The duration is floored at 0.3 s.
    swingDuration = std::max(0.3f, character->clipDuration(clip));
    swingTime = 0.0f;
    swingImpactDone = false;
}

void Hunter::updateSwing(float dt, const HunterWorld& world) {
    stopHorizontally();
    swingTime += dt;
    // True on exactly one frame: the first whose swingTime reaches swingImpactTime.
    const bool impactNow = !swingImpactDone && swingTime >= swingImpactTime;
    if (impactNow)
        swingImpactDone = true;
    const bool clipOver = swingTime >= swingDuration;

    if (meleeTarget) {
        Hunter& target = *meleeTarget;
        turnToward(target.position - position, dt);
        // Against a hunter, the blow lands if the target is not Dead, is ahead, and is within
        // swing reach plus its body radius.
        if (impactNow && target.state != HunterState::Dead && ahead(*this, target.position) &&
            horizontalDistance(position, target.position) <= swingReach + target.bodyRadius)
            hitHunter(target, swingHunterDamage, swingIsHard ? MeleeHitType::Hard : MeleeHitType::Quick,
                      world);
        // At clip end the hunter target and any queued blows are dropped. Foe fights never call
        // endMeleeAttack.
        if (clipOver) {
            state = HunterState::Active;
            meleeTarget = nullptr;
            comboQueue.clear();
            attackCooldown = swingPause;
        }
        return;
    }

    const PlayerSnapshot& player = world.player;
    turnToward(player.position - position, dt);
    if (impactNow && player.alive && ahead(*this, player.position) && world.meleeHitPlayer) {
        const Math::Vector3 footPoint = feet();
        bool lands;
        // A stomp needs the player within reach + 1.1 horizontally and 1.2 vertically.
        if (swingIsStomp) {
            lands = horizontalDistance(footPoint, player.position) <= swingReach + 1.1f &&
                    std::fabs(player.position.y - footPoint.y) <= 1.2f;
        } else {
            const Math::Vector3 gap = (player.position + Math::Vector3{0.0f, kPlayerChest, 0.0f}) -
                                      (footPoint + Math::Vector3{0.0f, kChest, 0.0f});
            // Other blows compare the chest-to-chest 3D distance with reach + 0.5. A reach of 1.5
            // lands within 2.0 m.
            lands = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z) <= swingReach + 0.5f;
        }
        if (lands) {
            const std::string weapon = meleeWeapon ? meleeWeapon->clipPrefix : std::string("Fist");
            if (swingIsShove)
                world.meleeHitPlayer(swingPlayerDamage, footPoint, false, "Obstruct", 1);
            else if (swingIsStomp)
                world.meleeHitPlayer(swingPlayerDamage, footPoint, false, weapon, 1);
            else
                world.meleeHitPlayer(swingPlayerDamage, footPoint, swingIsHard, weapon, comboClipNumber);
            if (world.rng) {
                // Zero draws are redrawn. A draw below a third of the range taunts after about one
                // landed hit in three.
                uint32_t draw = 0;
                while (draw == 0)
                    draw = (*world.rng)();
                if (draw < 0xFFFFFFFFu / 3)
                    say("POSITIVE_TAUNT_COMBAT", world);
            }
        }
    }

    // Stomps and shoves never chain and never start a combo cooldown.
    if (swingIsStomp || swingIsShove) {
        if (clipOver) {
            state = HunterState::Active;
            attackCooldown = swingPause;
        }
        return;
    }
    if (!comboQueue.empty()) {
        // The next blow chains after the impact and the chain point, if the player is alive,
        // standing and within reach + 0.8. Otherwise the rest of the combo is dropped.
        if (swingImpactDone && swingTime >= swingChainTime) {
            if (player.alive && !player.knockedDown &&
                horizontalDistance(position, player.position) <= swingReach + 0.8f) {
                startSwing(world);
                return;
            }
            comboQueue.clear();
            if (clipOver) {
                state = HunterState::Active;
                attackCooldown = swingPause;
                endMeleeAttack(world);
            }
        } else if (clipOver) {
            // The clip ended before the chain time: the rest of the combo waits for the next decision.
            state = HunterState::Active;
            attackCooldown = swingPause;
        }
        return;
    }
    // The last blow of a combo ends the attack and starts its cooldown.
    if (clipOver) {
        state = HunterState::Active;
        attackCooldown = swingPause;
        endMeleeAttack(world);
    }
}

} // namespace Game
