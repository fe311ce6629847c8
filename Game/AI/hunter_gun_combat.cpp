/*
 * Runs a hunter's firearm combat each frame. updateGunCombat uses the alert mode, the distance to
 * the player and how many squad-mates are already active to choose what happens next: shove, hold
 * in place, run the numbered gun states, fire blind at a last known point, search, or leave gun
 * combat. updateGunStates runs the behaviour of each state and changes state only through
 * setGunState, which logs, claims a squad callout on a real change, drops the route and idle clip
 * and sets the deadline gunStateTime. aimAndFire is the shooting step shared by the states, the
 * blind fire and shootFoe. The board from hunterRegistry is the shared state: gunman entries,
 * state counts and the squad-wide nextAdvanceTime.
 */
#include "Game/AI/hunter.h"

#include "Game/AI/ai_director.h"
#include "Game/AI/collision_queries.h"
#include "Game/AI/hit_result.h"
#include "Game/AI/squad_board.h"
#include "Game/Tables/entity_types.h"
#include "Game/Tables/type_data.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// Below 25 m a gunman keeps a fight it is already in, or joins one if fewer than kMaxOthersToJoin
// others of its subpack are active. From 25 to 36 m it either holds still because the squad is
// full, or goes on only while travelling. Beyond 36 m it goes on only while travelling; every
// other case leaves gun combat.
constexpr float kJoinDistance = 25.0f;
constexpr float kHoldDistance = 36.0f;
constexpr int kMaxOthersToJoin = 6;
// The deadline given to state 6, which every path takes when no cover is found.
constexpr float kStandSeconds = 3.0f;

// With no rng, every random timing falls mid-range; for example 1.5 + 3 × 0.5 gives 3.0 s.
float uniformOrHalf(const HunterWorld& world) {
    return world.rng ? uniformDraw(*world.rng) : 0.5f;
}

// States 1 to 10 count as fighting. The hold (11), the blind states (12, 13) and 14 to 17 do not.
bool inFight(int32_t state) {
    return state >= 1 && state <= 10;
}

bool twoHanded(const Hunter& hunter) {
    return hunter.firearm && hunter.firearm->handClass != 0;
}

// The blow a gunman shoves with: the held type's obstruct weapon, else the one for its grip.
const MeleeWeapon& shoveRecord(const Hunter& hunter, const HunterWorld& world) {
    // A static default record, so a reference can still be returned when no type tables are
    // loaded.
    static const MeleeWeapon kFists;
    if (!world.types)
        return kFists;
    // The grip default comes from handClass. A non-empty obstructWeapon on the held item type
    // overrides it.
    std::string record = twoHanded(hunter) ? "obstruct_2handedGun" : "obstruct_1handedGun";
    if (hunter.heldItemType && !hunter.heldItemType->obstructWeapon.empty())
        record = hunter.heldItemType->obstructWeapon;
    return world.types->findMeleeWeapon(record);
}

// The distance beyond which a gunman closes in, and the nearer one it may close to, by item type.
std::pair<float, float> closeInRanges(const EntityType* item) {
    // A null item maps to -1 and so gets the default pair. In state 1 the first value decides
    // whether to stand; the squad's state-5 parity picks which value becomes closeRange.
    switch (item ? item->number : -1) {
    case 39:
    case 40:
    case 42:
    case 46:
    case 89:
        return {10.0f, 7.5f};
    case 44:
    case 45:
    case 50:
        return {9.0f, 7.5f};
    case 47:
        return {20.0f, 7.0f};
    case 48:
    case 49:
    case 93:
        return {60.0f, 15.0f};
    default:
        return {15.0f, 7.0f};
    }
}

// Only states 7 to 10 have a phrase, so setGunState logs nothing when entering any other state.
const char* gunStatePhrase(int32_t state) {
    switch (state) {
    case 7:
        return "closes to its range";
    case 8:
        return "advances on his place";
    case 9:
        return "follows him";
    case 10:
        return "rushes him";
    default:
        return nullptr;
    }
}

// The callout a gunman claims as it enters a state (only on a change of state).
void claimCallout(const Hunter& hunter, int32_t state, const HunterWorld& world) {
    const SquadBoard& board = hunterRegistry();
    const float now = world.time;
    // After a pending advance, state 2 tries slot 0 when a raw rng draw is negative as an int32.
    // It then tries slot 1 if the board has exactly one active gunman, then slot 2. Each claim
    // covers now+3 to now+4.
    if (state == 2 && hunter.advancePending) {
        const bool coin = world.rng && int32_t((*world.rng)()) < 0;
        bool claimed = coin && HunterGunSlots::claim(0, hunter.name, now + 3.0f, now + 4.0f);
        if (!claimed && board.activeCount() == 1)
            claimed = HunterGunSlots::claim(1, hunter.name, now + 3.0f, now + 4.0f);
        if (!claimed)
            HunterGunSlots::claim(2, hunter.name, now + 3.0f, now + 4.0f);
    } else if (state == 2) {
        // A plain entry into state 2 claims slot 0 at once, for 10 s.
        HunterGunSlots::claim(0, hunter.name, now, now + 10.0f);
    } else if (state == 3 && board.activeCount() > 1) {
        // State 3 with more than one active gunman claims slot 4, starting 1.5 to 4.5 s from now.
        HunterGunSlots::claim(4, hunter.name, now + 1.5f + 3.0f * uniformOrHalf(world), now + 9.0f);
    } else if (state == 8 && board.countInState(7, hunter.name) == 0) {
        HunterGunSlots::claim(3, hunter.name, now, now + 4.0f);
    }
}

} // namespace

bool Hunter::playerShootsAtMe(const HunterWorld& world) const {
    // Being shot at means the player fired within the last half second and is aiming at this
    // hunter.
    return world.player.timeSinceShot <= 0.5f && playerAimsAtMe(world);
}

void Hunter::setGunState(int32_t newState, float duration, const HunterWorld& world, bool announce) {
    // Logging and callouts happen only on an announced change. The reset below runs on every call,
    // so re-entering the same state still restarts its deadline and drops the route.
    if (announce && newState != gunState) {
        if (world.aiLog)
            if (const char* phrase = gunStatePhrase(newState))
                std::cerr << "[gun] " << name << " " << phrase << " ("
                          << horizontalDistance(position, world.player.position) << " m)\n";
        claimCallout(*this, newState, world);
    }
    // This is cleared after claimCallout has read it, so only the first transition after a pending
    // advance gets the advance callouts.
    advancePending = false;
    gunState = newState;
    gunStateTime = world.time + duration;
    route.clear();
    idleClip.clear();
    // The target node survives only in states 2 to 5, which travel to a node or use one.
    if (newState < 2 || newState > 5)
        gunNode = -1;
}

void Hunter::resetGunState(const HunterWorld& world) {
    // Falls back silently to state 1 for 0.5 to 0.7 s.
    setGunState(1, 0.5f + 0.2f * uniformOrHalf(world), world, false);
}

// Returns true when gun combat handled this frame's behaviour, and false when it did not.
bool Hunter::updateGunCombat(float dt, const HunterWorld& world) {
    SquadBoard& board = hunterRegistry();
    const float now = world.time;
    const PlayerSnapshot& player = world.player;
    // Upkeep runs before any count is read from the board this frame.
    board.upkeep(now);
    if (sightingLevel != -1) {
        lastSeenTime = now;
        lastSeenPosition = player.position;
    }
    const std::string subpack = subpackName(*this, world);
    // With no director the type is -1, which allows gun combat; only types 0 and 3 forbid it.
    const int32_t combatType = world.director ? world.director->combatTypeOf(name) : -1;
    const bool allowed = combatType != 0 && combatType != 3;
    const float d = horizontalDistance(position, player.position);

    // Chase and Combat, and the hunt while the squad still remembers where the player was.
    auto fight = [&]() -> bool {
        const MeleeWeapon& shove = shoveRecord(*this, world);
        const Math::Vector3 footPoint = feet();
        // Shoves when close in both reach and height. For example, a quick size of 1.0 gives a
        // reach of 0.9 × 1.5 = 1.35 m, with at most 1.2 m of height difference.
        if (d <= 0.9f * (shove.quick.size + 0.5f) && std::fabs(player.position.y - footPoint.y) <= 1.2f) {
            leaveGunCombat();
            route.clear();
            stopHorizontally();
            const Math::Vector3 toPlayer = player.position - position;
            turnToward(toPlayer, dt);
            const float facing = (-std::sin(heading) * toPlayer.x - std::cos(heading) * toPlayer.z) / d;
            // Facing above 0.7 (within about 46 degrees) is required. The d guard keeps the
            // division above meaningful.
            if (attackCooldown <= 0.0f && d > 0.001f && facing > 0.7f)
                shoveObstruction(world);
            return true;
        }
        // When gun combat is not allowed, it only runs at the player while seeing him, and returns
        // false.
        if (!allowed) {
            leaveGunCombat();
            if (sightingLevel != -1) {
                route.clear();
                moveToward(player.position, runSpeed(), 0.0f, dt);
            }
            return false;
        }
        // If the player is in a safe zone and unseen, it fires blind at his last known place
        // instead of running the states.
        if (player.inSafeZone && sightingLevel == -1) {
            fireAtLastKnown(dt, world);
            publishGunState(subpack, world);
            return true;
        }
        // Leaves the blind states once the player is seen again outside the safe zone.
        if (gunState == 12 || gunState == 13)
            leaveGunCombat();
        const int others = board.activeOthers(subpack, name);
        const bool fighting = inFight(gunState);
        const bool travelling = gunState == 2 || gunState == 5;
        auto goOn = [&] {
            updateGunStates(dt, world, d);
            publishGunState(subpack, world);
            return true;
        };
        if (d < kJoinDistance) {
            if (fighting)
                return goOn();
            if (others < kMaxOthersToJoin) {
                setGunState(1, 1.5f, world);
                return goOn();
            }
        } else if (d < kHoldDistance) {
            // A fighter gives way at 5 others and a newcomer at 6. With exactly 5 others, a
            // fighter holds here while a traveller that is not fighting leaves gun combat.
            if (others >= (fighting ? 5 : 6)) {
                if (gunState != 11) {
                    leaveGunCombat();
                    // Set directly, so no deadline, no callout and no route reset happen, and
                    // gunNode is kept.
                    gunState = 11;
                }
                route.clear();
                stopHorizontally();
                turnToward(player.position - position, dt);
                if (sightingLevel != -1 && firearm && d <= firearm->maxFireRange)
                    aimAndFire(dt, world, d);
                else
                    stopAiming();
                publishGunState(subpack, world);
                return true;
            }
            if (others < 5 && travelling)
                return goOn();
        } else if (travelling) {
            return goOn();
        }
        leaveGunCombat();
        return false;
    };

    if ((alertMode == AlertMode::Chase || alertMode == AlertMode::Combat) && player.alive) {
        gunSearchGivenUp = false;
        // States 14 to 17 belong to the search, so they are left before fighting again.
        if (gunState >= 14 && gunState <= 17)
            leaveGunCombat();
        return fight();
    }
    if (alertMode == AlertMode::Hunt) {
        // Takes the newest sighting across the whole subpack, so one hunter's sight keeps its
        // squad-mates' memory fresh.
        float newest = lastSeenTime;
        for (const auto& [other, entry] : board.gunmen)
            if (entry.subpack == subpack)
                newest = std::max(newest, entry.lastSeenTime);
        const AiEntity* record = world.director ? world.director->findEntity(name) : nullptr;
        // The memory window is the director record's runTime, or 10 s when there is no record.
        const float memory = record ? record->runTime : 10.0f;
        const bool remembers = player.alive && now - newest < memory;
        const bool holding = (gunState >= 2 && gunState <= 4) || gunState == 12 || gunState == 13;
        if (holding && remembers)
            return fight();
        if (gunState != 0 && gunState != 11 && allowed && player.alive && !gunSearchGivenUp)
            return squadSearch(dt, world, subpack);
    }
    // Outside gun combat there is nothing to leave: the aim and the crouch of a goal stay.
    if (gunState != 0)
        leaveGunCombat();
    else
        board.gunmen.erase(name);
    return false;
}

// d is the horizontal distance to the player, as worked out by updateGunCombat.
void Hunter::updateGunStates(float dt, const HunterWorld& world, float d) {
    SquadBoard& board = hunterRegistry();
    const float now = world.time;
    const Math::Vector3 playerAt = world.player.position;
    auto nodePosition = [&](int32_t node) -> const Math::Vector3& {
        return world.graph->nodes[size_t(node)].position;
    };
    const bool haveNode = gunNode >= 0 && world.graph && size_t(gunNode) < world.graph->nodes.size();
    // A target node within 3 m of the player is dropped; the gunman tries cover again, or stands.
    if (haveNode && horizontalDistance(nodePosition(gunNode), playerAt) <= 3.0f) {
        gunNode = -1;
        if (!takeCover(4.0f, world, false))
            setGunState(6, kStandSeconds, world);
    }

    const bool sees = sightingLevel != -1;
    // Lost means unseen for more than half a second.
    const bool lost = !sees && now - lastSeenTime > 0.5f;
    const bool still = speed < 0.05f;
    const Math::Vector3 toPlayer = playerAt - position;
    const bool approaching =
        velocity.x * toPlayer.x + velocity.y * toPlayer.y + velocity.z * toPlayer.z > 0.0f;
    const bool far = d > 20.0f;
    const bool timeUp = now >= gunStateTime;
    // Drift ends closing moves (states 7, 8) in state 6. At 3 m or more, it fires when the player
    // is beyond 20 m and the gunman is not getting nearer or stands still. Under 3 m it fires when
    // still or getting nearer. For example, at 25 m while backing away, drift is true.
    const bool drift = d >= 3.0f ? far && (!approaching || still) : still || approaching;
    const float maxRange = firearm ? firearm->maxFireRange : 0.0f;
    const int closingIn = board.countInState(7, name);

    auto stop = [&] {
        route.clear();
        stopHorizontally();
    };
    auto shootOrLower = [&] {
        if (sees && d <= maxRange)
            aimAndFire(dt, world, d);
        else
            stopAiming();
    };
    auto coverOrStand = [&](float minimum) {
        if (!takeCover(minimum, world, false))
            setGunState(6, kStandSeconds, world);
    };
    // Advances are held back while two or more others are closing in, until 10 s past the squad's
    // advance time.
    auto advanceHeldBack = [&] { return closingIn >= 2 && now < board.nextAdvanceTime + 10.0f; };

    switch (gunState) {
    case 1:
        stop();
        turnToward(toPlayer, dt);
        shootOrLower();
        if (!timeUp)
            break;
        if (lost) {
            // The squad-wide advance time moves only once it has passed. The next one is 1.5 s
            // away if the player is unarmed, 12 to 17 s for body classes 1 and 2, and 6 to 12 s
            // otherwise.
            if (now > board.nextAdvanceTime) {
                if (!world.player.holdsFirearm)
                    board.nextAdvanceTime = now + 1.5f;
                else if (bodyClass == 1 || bodyClass == 2)
                    board.nextAdvanceTime = now + 12.0f + 5.0f * uniformOrHalf(world);
                else
                    board.nextAdvanceTime = now + 6.0f + 6.0f * uniformOrHalf(world);
            }
            advancePending = true;
            const bool stillThere = horizontalDistance(playerAt, lastSeenPosition) <= 4.0f;
            // If the player is still within 4 m of where he was seen and no advance is due, or
            // advances are held back, it takes cover or stands; otherwise it advances on his
            // place.
            if ((stillThere && now < board.nextAdvanceTime) || advanceHeldBack())
                coverOrStand(4.0f);
            else
                setGunState(8, 0.0f, world);
        } else if (!takeCover(1.5f, world, false)) {
            const auto [longRange, shortRange] = closeInRanges(heldItemType);
            if (!coverCandidates(world).hidden.empty() || d <= longRange) {
                setGunState(6, kStandSeconds, world);
            } else {
                // For example, with 3 in state 5 the count is odd, so this gunman closes to the
                // short range.
                closeRange = board.countInState(5, std::string()) % 2 == 1 ? shortRange : longRange;
                setGunState(7, 0.0f, world);
            }
        }
        break;
    case 2:
    // States 2 and 5 travel to gunNode. On arrival, 2 goes on to cover (3) and 5 goes on to
    // standing (6).
    case 5: {
        stopAiming();
        // Under fire with no coverAway set, state 2 re-picks cover that takes the player's
        // shooting into account.
        if (gunState == 2 && !coverAway && playerShootsAtMe(world) && takeCover(1.5f, world, true))
            break;
        if (gunState == 2 && lost &&
            (horizontalDistance(playerAt, lastSeenPosition) > 4.0f || now > board.nextAdvanceTime) &&
            !advanceHeldBack()) {
            setGunState(8, 0.0f, world);
            break;
        }
        if (gunNode < 0 || !world.graph || size_t(gunNode) >= world.graph->nodes.size()) {
            setGunState(6, kStandSeconds, world);
            break;
        }
        const Math::Vector3 goal = nodePosition(gunNode);
        if (horizontalDistance(feet(), goal) <= 0.75f) {
            if (gunState == 2)
                setGunState(3, 1.5f + 1.5f * uniformOrHalf(world), world);
            else
                setGunState(6, kStandSeconds, world);
            break;
        }
        if (route.empty())
            planRoute(goal, world);
        followRoute(sees || d < 3.5f ? runSpeed() : walkSpeed(), dt);
        // Less than 0.5 m of progress lets the stuck timer grow. Over 2 s stuck, or the deadline
        // passing while stuck, makes it stand.
        if (horizontalDistance(feet(), gunStuckPosition) > 0.5f) {
            gunStuckPosition = feet();
            gunStuckTimer = 0.0f;
        } else {
            gunStuckTimer += dt;
            if (gunStuckTimer > 2.0f || timeUp)
                setGunState(6, kStandSeconds, world);
        }
        break;
    }
    case 3:
        stop();
        turnToward(toPlayer, dt);
        stopAiming();
        if (hasClip("Sneak_Stand"))
            idleClip = "Sneak_Stand";
        if (!timeUp)
            break;
        // While the node still hides it, the deadline waits for nextPeekTime. After that it peeks,
        // leaves cover, or as a last resort stands.
        if (nodeHiddenFromPlayer(gunNode, world)) {
            if (now < nextPeekTime)
                gunStateTime = nextPeekTime;
            else if (!tryPeek(d, world) && !leaveCover(world))
                setGunState(6, kStandSeconds, world);
        } else {
            gunNode = -1;
            coverOrStand(4.0f);
        }
        break;
    case 4: {
        stop();
        turnToward(toPlayer, dt);
        const char* peekClip = peekSide < 0.0f ? "Peek_L_Sneak" : peekSide > 0.0f ? "Peek_R_Sneak" : nullptr;
        if (peekClip && hasClip(peekClip))
            idleClip = peekClip;
        // Captured before a shot can push the deadline, so an extension takes effect from the next
        // frame.
        const float stateEnd = gunStateTime;
        const bool clear =
            !world.collision || world.collision->lineOfSight(peekPosition, raised(playerAt, 1.2f));
        if (clear && d <= maxRange) {
            // Only the first shot of a peek extends the deadline, to 1.5 to 4 s from now.
            if (aimAndFire(dt, world, d, peekPosition) && !peekShotFired) {
                peekShotFired = true;
                gunStateTime = now + 1.5f + 2.5f * uniformOrHalf(world);
            }
        } else if (clear) {
            stopAiming();
        }
        // The peek lasts while the deadline holds, the player is 1 to 20 m away, and the line is
        // clear or the peek began under 2 s ago. Ending it bars peeking for 4 s.
        const bool goOn = now < stateEnd && d <= 20.0f && d >= 1.0f && (clear || now - peekStartTime <= 2.0f);
        if (!goOn) {
            nextPeekTime = now + 4.0f;
            setGunState(3, 1.5f + 1.5f * uniformOrHalf(world), world);
        }
        break;
    }
    case 6:
        stop();
        turnToward(toPlayer, dt);
        shootOrLower();
        if (playerShootsAtMe(world) && takeCover(1.5f, world, true))
            break;
        // The order matters: lost, then follow when he is far and not approaching, then rush when
        // he is close and unseen, then the deadline.
        if (lost)
            resetGunState(world);
        else if (d >= 3.0f && far && (!approaching || still))
            setGunState(9, 0.0f, world);
        else if (!sees && d < 3.0f && (still || approaching))
            setGunState(10, 0.0f, world);
        else if (timeUp)
            resetGunState(world);
        break;
    case 7:
        stopAiming();
        if (drift)
            setGunState(6, kStandSeconds, world);
        else if (d <= closeRange)
            resetGunState(world);
        else
            followReplanned(playerAt, walkSpeed(), 1.0f, dt, world);
        break;
    case 8:
        stopAiming();
        if (!sees && horizontalDistance(feet(), lastSeenPosition) > 0.75f) {
            if (drift)
                setGunState(6, kStandSeconds, world);
            else
                followReplanned(lastSeenPosition, closingIn < 2 ? runSpeed() : walkSpeed(), 1.0f, dt, world);
        } else {
            setGunState(1, 0.5f + 0.2f * uniformOrHalf(world), world);
        }
        break;
    case 9:
        stopAiming();
        if (lost)
            resetGunState(world);
        else if (d <= 19.0f)
            coverOrStand(4.0f);
        else
            followReplanned(playerAt, board.countInState(9, name) >= 2 ? walkSpeed() : runSpeed(), 1.0f, dt,
                            world);
        break;
    case 10:
        // Rushes until within 7 m, shooting on the way.
        if (d <= 7.0f) {
            resetGunState(world);
            break;
        }
        shootOrLower();
        followReplanned(playerAt, runSpeed(), 1.0f, dt, world);
        break;
    default:
        break;
    }
}

// Returns true only on a frame when a shot went off. The first aim raises the cooldown to at least
// 0.6 s.
bool Hunter::aimAndFire(float dt, const HunterWorld& world, float distance,
                        const std::optional<Math::Vector3>& muzzle,
                        const std::optional<Math::Vector3>& target) {
    if (!firearm)
        return false;
    const Firearm& gun = *firearm;
    const std::string aimClip = TypeData::aimClipName(gun, false);
    if (!aiming) {
        aiming = true;
        character->playLayerAnimation(aimClip, true);
        fireCooldown = std::max(0.6f, fireCooldown);
    }
    // aimTimer runs out the fire or reload clip, then replays the aim clip.
    if (aimTimer > 0.0f) {
        aimTimer -= dt;
        if (aimTimer <= 0.0f) {
            aimTimer = 0.0f;
            character->playLayerAnimation(aimClip, true);
        }
    }
    fireCooldown = std::max(0.0f, fireCooldown - dt);
    if (fireCooldown > 0.0f)
        return false;

    // An empty clip reloads instead of firing. It refills at once and blocks fire for the clip
    // length plus 0.2 s, or 1.7 s if the length is unknown.
    if (roundsInClip < 1) {
        const std::string reload = gun.clipPrefix + "_Reload_T";
        character->playLayerAnimation(reload, false);
        const float length = character->clipDuration(reload);
        aimTimer = length > 0.0f ? length : 1.5f;
        fireCooldown = length > 0.0f ? length + 0.2f : 1.7f;
        roundsInClip = gun.clipAmmo;
        if (world.reloadGun)
            world.reloadGun(*this);
        return false;
    }

    const PlayerSnapshot& player = world.player;
    const Math::Vector3 aimAt = target ? *target : player.position;
    const float dx = aimAt.x - position.x;
    const float dz = aimAt.z - position.z;
    const float across = std::hypot(dx, dz);
    if (across > 0.001f) {
        const float facing = (-std::sin(heading) * dx - std::cos(heading) * dz) / across;
        // Must face within about 14 degrees of the player, or about 26 degrees of an explicit
        // target.
        if (facing < (target ? 0.9f : 0.97f))
            return false;
    }

    --roundsInClip;
    const std::string fire = gun.clipPrefix + "_Fire_T";
    character->playLayerAnimation(fire, false);
    const float fireLength = character->clipDuration(fire);
    aimTimer = fireLength > 0.0f ? std::max(0.1f, fireLength) : 0.0f;

    const Math::Vector3 from = muzzle ? *muzzle : raised(feet(), 1.65f);
    const Math::Vector3 aimPoint = raised(player.position, player.crouched ? 0.72f : 1.2f);
    bool hit = false;
    // The player can be hit only by shots with no explicit target, or with a target within 1 m of
    // him. For example, accuracy 60 and a falloff of 0.5 give a 0.3 chance.
    if (!target || Math::distance(*target, player.position) <= 1.0f) {
        const bool clear = !world.collision || world.collision->lineOfSight(from, aimPoint);
        if (clear) {
            const float chance =
                std::clamp(hitAccuracy / 100.0f, 0.0f, 1.0f) * TypeData::rangeFalloff(gun, distance);
            hit = uniformOrHalf(world) < chance;
        }
    }
    if (world.fireAtPlayer)
        world.fireAtPlayer(*this, hit ? gun.playerDamage : 0.0f, gun, hit);
    // The next shot waits for the fire clip, and at least 0.1 s.
    fireCooldown = std::max(0.1f, aimTimer);
    return true;
}

void Hunter::fireAtLastKnown(float dt, const HunterWorld& world) {
    const float now = world.time;
    const Math::Vector3 moved = targetPosition - blindTarget;
    // The blind target follows targetPosition when entering the blind states, or when it moves
    // more than about 0.45 m (squared 0.2).
    if ((gunState != 12 && gunState != 13) ||
        moved.x * moved.x + moved.y * moved.y + moved.z * moved.z > 0.2f)
        blindTarget = targetPosition;
    const float h = horizontalDistance(position, blindTarget);
    // From 16 m away it runs in state 13. Route planning is limited to once a second; the -1e9
    // start makes the first plan immediate.
    if (h >= 16.0f) {
        stopAiming();
        if (gunState != 13) {
            if (gunState != 12)
                leaveGunCombat();
            setGunState(13, 0.0f, world);
            blindTargetTime = -1e9f;
        }
        if (now - blindTargetTime >= 1.0f) {
            planRoute(blindTarget, world);
            blindTargetTime = now;
        }
        followRoute(runSpeed(), dt);
        return;
    }
    // Nearer than 16 m, state 12 is entered and renewed every 5 s.
    if (gunState != 12) {
        if (gunState != 13)
            leaveGunCombat();
        setGunState(12, 5.0f, world);
    } else if (now >= gunStateTime) {
        setGunState(12, 5.0f, world);
    }
    const bool blocked =
        world.collision && !world.collision->lineOfSight(raised(feet(), 1.65f), raised(blindTarget, 1.2f));
    // With no line of sight from over 1 m away, it walks closer instead of firing.
    if (h > 1.0f && blocked) {
        stopAiming();
        if (route.empty())
            planRoute(blindTarget, world);
        followRoute(walkSpeed(), dt);
        return;
    }
    route.clear();
    stopHorizontally();
    turnToward(blindTarget - position, dt);
    aimAndFire(dt, world, h, std::nullopt, blindTarget);
}

void Hunter::shoveObstruction(const HunterWorld& world) {
    // Sets up a shove from the record's quick attack. The clip falls back from the grip clip to
    // the one-handed clip, then to the melee clip.
    const MeleeWeapon& record = shoveRecord(*this, world);
    std::string clip = twoHanded(*this) ? "2Handed_Obstruct_Hit" : "1Handed_Obstruct_Hit";
    if (!hasClip(clip))
        clip = "1Handed_Obstruct_Hit";
    if (!hasClip(clip))
        clip = "Melee_Obstruct_Hit";
    stopAiming();
    if (world.speak)
        world.speak("SFX_WEAPON_SWING", raised(feet(), 1.2f), 0.5f);
    swingImpactTime = record.quick.delay;
    swingHunterDamage = record.quick.damage;
    swingPlayerDamage = record.quick.playerDamage;
    swingReach = record.quick.size;
    swingChainTime = record.quick.chainPoint;
    state = HunterState::Attacking;
    swingIsStomp = false;
    swingIsShove = true;
    swingIsHard = false;
    stopHorizontally();
    character->crossfadeTo(clip, 0.1f, false, 1.0f, false);
    // At least 0.3 s, even when the clip length is unknown or short.
    swingDuration = std::max(0.3f, character->clipDuration(clip));
    swingTime = 0.0f;
    swingImpactDone = false;
    pendingClip.clear();
}

void Hunter::shootFoe(float dt, const HunterWorld& world, float distance) {
    // foe must be non-null.
    Hunter& target = *foe;
    const Math::Vector3 foeFeet = target.feet();
    route.clear();
    stopHorizontally();
    turnToward(foeFeet - position, dt);
    if (!aimAndFire(dt, world, distance, std::nullopt, foeFeet))
        return;
    // A second roll decides the hit on the foe, since aimAndFire's own roll only concerns the
    // player.
    const float chance =
        std::clamp(hitAccuracy / 100.0f, 0.0f, 1.0f) * TypeData::rangeFalloff(*firearm, distance);
    if (!(uniformOrHalf(world) < chance))
        return;
    HitResult hit;
    hit.zone = 2;
    hit.point = raised(foeFeet, 1.2f);
    hit.left = false;
    const Math::Vector3 toMe = position - target.position;
    hit.fromFront = -std::sin(target.heading) * toMe.x - std::cos(target.heading) * toMe.z >= 0.0f;
    // The foe's attacker is swapped in only for this hit, then restored.
    Hunter* previous = target.attacker;
    target.attacker = this;
    target.takeFirearmHit(Firearm::hitDamage(*firearm, 2, target.maxHealth, target.hardHead), feet(), hit,
                          world);
    target.attacker = previous;
}

} // namespace Game
