/*
 * Runs a hunter that accompanies a named buddy entity, the player when the goal names none. Each
 * updateBuddy call finds the buddy, fires radius events and resolves follow or wait from the
 * director record and a local override. It then tracks the player's last attack and the hunter's
 * health drops, and steps a state machine over BuddyState: fight or shoot, hurt, follow, sneak to
 * a node, hold, and wait at a node. startBuddyWait, announceBuddyMode and buddyEngages are the
 * helpers it calls. All hunters share one ring of recent announcement lines.
 */
#include "Game/AI/ai_director.h"
#include "Game/AI/buddy_lines.h"
#include "Game/AI/hunter.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>

namespace Game {

namespace {

// Repath interval handed to followReplanned whenever the buddy walks toward the player or a node.
constexpr float kBuddyRepathSeconds = 0.8f;
constexpr float kFightForSeconds = 4.0f; // after the player's last attack or shot
// Cap on random draws for a fresh announcement line; if every draw repeats a recent line, the
// hunter falls back to the context line.
constexpr int kLineDraws = 64;

// Compares case-insensitively against "player", lowering only A to Z: "Player" and "PLAYER" match,
// "players" fails the size test.
bool isPlayerName(const std::string& text) {
    static constexpr char kPlayer[] = "player";
    return text.size() == 6 && std::equal(text.begin(), text.end(), kPlayer, [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
           });
}

} // namespace

// Function-local static, so one ring exists for the whole program and every hunter reads and
// writes it.
BuddyLineRing& sharedBuddyLines() {
    static BuddyLineRing ring;
    return ring;
}

// Log label by the enum's underlying value, so the table order must follow BuddyState; any value
// past the table gives "?".
const char* buddyStateName(BuddyState state) {
    static const char* const kNames[] = {"none",    "follow",  "sneak-to", "sneak-on", "hold", "wait",
                                         "wait-to", "wait-on", "fight",    "shoot",    "hurt"};
    const auto index = size_t(state);
    return index < std::size(kNames) ? kNames[index] : "?";
}

// Waits for 4 s, at a node 0.3 to 3 m away when there is one, else in place.
void Hunter::startBuddyWait(const HunterWorld& world) {
    buddyWaitTime = world.time + 4.0f;
    // A node horizontally within 0.3 m counts as already reached, so the hunter waits in place
    // instead of walking a few centimetres.
    const int32_t node = world.graph ? world.graph->nearestNode(feet(), 2.5f) : -1;
    if (node >= 0) {
        const float away = horizontalDistance(world.graph->nodes[size_t(node)].position, position);
        if (away > 0.3f && away <= 3.0f) {
            buddyNode = node;
            buddyState = BuddyState::WaitTo;
            return;
        }
    }
    buddyNode = -1;
    buddyState = BuddyState::Wait;
}

// Context 57 (follow) or 56 (wait); a player's buddy says, half the time, one of six numbered lines at
// him instead, none of the five spoken last by any buddy.
void Hunter::announceBuddyMode(bool follow, const Math::Vector3& buddy, const HunterWorld& world) {
    speechCooldown = 0.0f;
    // One low bit of the generator decides the coin flip; it needs a generator and a speak
    // callback, else the context line is used.
    if (playerBuddy && world.rng && ((*world.rng)() & 1u) == 0 && world.speak) {
        // The prefix picks one of two base numbers per mode; the spoken line is base plus 0 to 5.
        const bool special = modelName.size() > 6 && modelName.rfind("Jou_Bod", 0) == 0;
        const int32_t base = special ? (follow ? 6966 : 6978) : (follow ? 7108 : 7120);
        BuddyLineRing& ring = sharedBuddyLines();
        // A line already in the ring is skipped; the first fresh one goes into slot ring.next,
        // which then wraps round, overwriting the oldest entry.
        for (int draw = 0; draw < kLineDraws; ++draw) {
            const int32_t line = base + int32_t((*world.rng)() % 6u);
            if (std::find(ring.lines.begin(), ring.lines.end(), line) != ring.lines.end())
                continue;
            ring.lines[ring.next] = line;
            ring.next = (ring.next + 1) % ring.lines.size();
            // The spoken text is "#" and the number, e.g. base 7108 and draw 3 give "#7111".
            std::string text = "#";
            text += std::to_string(line); // appended: g++ 12 warns falsely about "#" + std::string
            // Spoken from a point 1.65 m above the buddy's position.
            world.speak(text, buddy + Math::Vector3{0.0f, 1.65f, 0.0f}, 0.8f);
            return;
        }
    }
    sayContext(follow ? 57 : 56, world);
}

// Whether the hunter joins a fight against the enemy: with a gun within 10 m while the player fights,
// hand to hand within 2 m while the player fights near it or when the enemy is after this hunter.
bool Hunter::buddyEngages(Hunter* enemy, float enemyDistance, float buddyDistance, float sincePlayerActive) {
    // A false result leaves foe and buddyState untouched. Example: enemy 1.5 m away chasing this
    // hunter and no player attack for 5 s: a melee hunter engages, a gunman does not, since guns
    // need the player active.
    if (!enemy)
        return false;
    if (firearm) {
        if (enemyDistance > 10.0f || sincePlayerActive >= kFightForSeconds)
            return false;
        foe = enemy;
        buddyState = BuddyState::Shoot;
        return true;
    }
    if (!heldItemType || !meleeWeapon || enemyDistance > 2.0f)
        return false;
    if (!((buddyDistance <= 10.0f && sincePlayerActive < kFightForSeconds) || enemy->foe == this))
        return false;
    foe = enemy;
    buddyState = BuddyState::Fight;
    return true;
}

// Returns false only when the buddy's position cannot be found; every other path returns true
// after one step.
bool Hunter::updateBuddy(const AiGoalDefinition& goal, float dt, const HunterWorld& world) {
    const std::string buddyName = goal.target.empty() ? std::string("player") : goal.target;
    const auto buddyAt = world.entityPosition ? world.entityPosition(buddyName) : std::nullopt;
    if (!buddyAt)
        return false;
    const Math::Vector3 buddy = *buddyAt;
    const Math::Vector3 footPoint = feet();
    const float buddyDistance = Math::distance(footPoint, buddy);

    // Events fire only when the side changes; a stored value other than 0 or 1 lets the first call
    // fire one of them.
    if (buddyDistance <= goal.followDistance && buddyInside != 1) {
        buddyInside = 1;
        runEvent(world, "OnFriendEnteringBuddyRadius");
    } else if (buddyDistance > goal.followDistance && buddyInside != 0) {
        buddyInside = 0;
        runEvent(world, "OnFriendLeavingBuddyRadius");
    }

    const AiEntity* record = world.director ? world.director->findEntity(name) : nullptr;
    // Without a director record the hunter follows. A change of the director's flag clears the
    // override, so an override of 0 or 1 holds only until that flag changes.
    bool follow = record ? record->buddyFollow : true;
    if (follow != buddyLastFollow) {
        buddyLastFollow = follow;
        buddyOverride = -1;
    } else if (buddyOverride == 0 || buddyOverride == 1) {
        follow = buddyOverride == 1;
    }

    bool crouching = false;
    playerBuddy = isPlayerName(buddyName);
    if (playerBuddy) {
        // An attack or a shot under 0.1 s old restarts the fight timer; with a non-player buddy it
        // is never refreshed.
        if (world.player.attackActive || world.player.timeSinceShot < 0.1f)
            buddyPlayerActiveTime = world.time;
        crouching = world.player.crouched != 0;
    }
    const float sincePlayerActive = world.time - buddyPlayerActiveTime;

    bool hurt = false;
    // A negative stored health means no earlier sample, so the first call never counts as hurt.
    if (buddyLastHealth >= 0.0f) {
        hurt = buddyLastHealth > health;
        if (hurt)
            buddyHurtTime = world.time;
    }
    buddyLastHealth = health;

    Hunter* enemy = world.nearestEnemy ? world.nearestEnemy(*this, false) : nullptr;
    // With no enemy the distance is 1e9, so every range test fails.
    const float enemyDistance = enemy ? Math::distance(footPoint, enemy->feet()) : 1e9f;

    // Announces only when the mode changes; the int8 compare lets an unset stored value trigger
    // the first announcement.
    if (int8_t(follow) != buddyAnnounced) {
        buddyAnnounced = int8_t(follow);
        announceBuddyMode(follow, buddy, world);
    }

    const BuddyState before = buddyState;
    // None is resolved here, before any state handling below.
    if (buddyState == BuddyState::None) {
        if (follow)
            buddyState = BuddyState::Follow;
        else
            startBuddyWait(world);
    }

    // Leaves a fight: joins the next one at once when the rules allow, else follows or waits.
    auto stopFighting = [&] {
        foe = nullptr;
        if (buddyEngages(enemy, enemyDistance, buddyDistance, sincePlayerActive))
            return;
        if (follow)
            buddyState = BuddyState::Follow;
        else
            startBuddyWait(world);
    };
    // The fight continues only while the foe is still the nearest enemy, alive, not removed and
    // within the limit (4 m hand to hand, 15 m with a gun); otherwise stopFighting may pick a new
    // fight the same frame.
    auto fightStep = [&](float limit) {
        if (foe && foe == enemy && foe->state != HunterState::Dead && !foe->removed &&
            Math::distance(footPoint, foe->feet()) <= limit)
            fightFoe(dt, world);
        else
            stopFighting();
    };
    auto replanTo = [&](const Math::Vector3& point, float speed_) {
        followReplanned(point, speed_, kBuddyRepathSeconds, dt, world);
    };
    auto atBuddyNode = [&] {
        return world.graph && buddyNode >= 0 && size_t(buddyNode) < world.graph->nodes.size() &&
               horizontalDistance(position, world.graph->nodes[size_t(buddyNode)].position) <= 0.5f;
    };
    auto buddyNodePosition = [&]() -> std::optional<Math::Vector3> {
        if (!world.graph || buddyNode < 0 || size_t(buddyNode) >= world.graph->nodes.size())
            return std::nullopt;
        return world.graph->nodes[size_t(buddyNode)].position;
    };

    const bool fighting = buddyState == BuddyState::Fight || buddyState == BuddyState::Shoot;
    if (fighting) {
        // After 4 s without player activity the fight stops, though stopFighting re-engages hand
        // to hand when the enemy is after this hunter.
        if (sincePlayerActive < kFightForSeconds)
            fightStep(buddyState == BuddyState::Fight ? 4.0f : 15.0f);
        else
            stopFighting();
    } else if (buddyState != BuddyState::Hurt &&
               buddyEngages(enemy, enemyDistance, buddyDistance, sincePlayerActive)) {
        // buddyEngages has just set Fight or Shoot, so the first fight step runs this frame.
        fightStep(buddyState == BuddyState::Fight ? 4.0f : 15.0f);
    } else if (buddyState == BuddyState::Hurt || hurt) {
        buddyState = BuddyState::Hurt;
        // For 1 s after the last health drop the hunter stops and turns to the enemy, or to the
        // buddy when there is none.
        if (world.time - buddyHurtTime < 1.0f) {
            route.clear();
            stopHorizontally();
            turnToward((enemy ? enemy->position : buddy) - position, dt);
        } else if (enemy && enemy->foe == this) {
            if (buddyDistance > 4.0f) {
                buddyOverride = 1; // forced to follow until the director's flag changes
                buddyState = BuddyState::Follow;
            } else {
                stopAndFace(buddy, dt);
            }
        } else if (follow) {
            buddyState = BuddyState::Follow;
        } else {
            startBuddyWait(world);
        }
    } else {
        switch (buddyState) {
        case BuddyState::None:
        case BuddyState::Follow:
            if (!follow) {
                startBuddyWait(world);
            } else if (crouching && buddyDistance <= 5.0f) {
                buddyNode = nextNodeToward(buddy, world);
                if (buddyNode < 0)
                    stopAndFace(buddy, dt);
                else
                    buddyState = BuddyState::SneakTo;
            } else if (buddyDistance <= 5.0f) {
                stopAndFace(buddy, dt);
            } else {
                // Beyond 5 m it walks, beyond 15 m it runs: 12 m walks, 20 m runs.
                replanTo(buddy, buddyDistance > 15.0f ? runSpeed() : walkSpeed());
            }
            break;
        case BuddyState::SneakTo:
        case BuddyState::SneakOn:
            moveClipOverride = "Sneak_Walk_Fwd";
            // SneakTo reaches its node, picks one more node and becomes SneakOn; reaching that one
            // gives Hold, so at most two hops are sneaked.
            if (!buddyNodePosition() || atBuddyNode()) {
                route.clear();
                stopHorizontally();
                if (buddyState == BuddyState::SneakTo) {
                    buddyNode = nextNodeToward(buddy, world);
                    buddyState = buddyNode >= 0 ? BuddyState::SneakOn : BuddyState::Hold;
                } else {
                    buddyState = BuddyState::Hold;
                }
            } else {
                replanTo(*buddyNodePosition(), 0.6f * walkSpeed());
                // The replan already ran this frame; the wait start takes over from the next
                // frame.
                if (!follow)
                    startBuddyWait(world);
            }
            break;
        // Hold keeps the sneak idle clip, when the hunter has it, while the player crouches.
        case BuddyState::Hold:
            if (!follow) {
                startBuddyWait(world);
            } else if (!crouching) {
                buddyState = BuddyState::Follow;
                if (idleClip == "Sneak_Stand")
                    idleClip.clear(); // stands up with the player
            } else {
                stopAndFace(buddy, dt);
                if (hasClip("Sneak_Stand"))
                    idleClip = "Sneak_Stand";
            }
            break;
        case BuddyState::Wait:
            if (follow) {
                buddyState = BuddyState::Follow;
            } else if (world.time < buddyWaitTime) {
                stopAndFace(buddy, dt);
            } else {
                // A new wait may find a node and become WaitTo; only a plain Wait faces the buddy
                // at once.
                startBuddyWait(world);
                if (buddyState == BuddyState::Wait)
                    stopAndFace(buddy, dt);
            }
            break;
        case BuddyState::WaitTo:
        case BuddyState::WaitOn:
            // Reaching the node, or a node that no longer exists, ends in Wait; a follow order
            // switches to Follow after this frame's step.
            if (!buddyNodePosition() || atBuddyNode()) {
                route.clear();
                stopHorizontally();
                buddyState = BuddyState::Wait;
            } else {
                replanTo(*buddyNodePosition(), walkSpeed());
                if (follow)
                    buddyState = BuddyState::Follow;
            }
            break;
        default:
            break;
        }
    }

    // Logs only transitions, using the state saved before this frame's handling.
    if (world.aiLog && buddyState != before)
        std::cerr << "[buddy] " << name << " " << buddyStateName(before) << " -> "
                  << buddyStateName(buddyState) << " (him " << buddyDistance << " m)\n";
    return true;
}

} // namespace Game
