/*
 * Picks what a hunter does each frame outside hit reactions. updateGoal checks, in order, a script
 * aim target, aiming wanted by scripts or goals, a living squad leader, the director's current
 * goal, and finally idle actions or returning home. Goals, wandering and patrols share route,
 * planned with planRoute and walked with followRoute, and clear it whenever the destination
 * changes so that the next step plans again. searchPause is shared between wandering and patrols.
 * holdTerritory is a separate step that follows a boundary node chosen by the world callback.
 * Random choices come from world.rng through pick and uniform.
 */
#include "Game/AI/ai_director.h"
#include "Game/AI/hunter.h"
#include "Game/Tables/type_data.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// An integer in [0, count) from one generator output (multiply and shift: the same on every platform).
size_t pick(const HunterWorld& world, size_t count) {
    if (!world.rng || count == 0)
        return 0;
    // Assumes a 32-bit generator output. Example: output 2^31 with count 5 gives (2^31·5)>>32 = 2.
    // Without a generator, or with count 0, the result is 0.
    return size_t((uint64_t((*world.rng)()) * uint64_t(count)) >> 32);
}

// A timed idle action lasts a uniform time in [minTime, max(maxTime, minTime) + 0.001).
float randomSpan(const AiIdleAction& action, const HunterWorld& world) {
    // If maxTime is below minTime, for example min 2 and max 1, the span is [2, 2.001).
    const float high = std::max(action.maxTime, action.minTime) + 0.001f;
    return action.minTime + uniform(world) * (high - action.minTime);
}

bool isNodeGoal(AiGoalType type) {
    // Goals of these types first travel to a graph node and then act there.
    return type == AiGoalType::GoToNode || type == AiGoalType::Guard || type == AiGoalType::GuardLookAt ||
           type == AiGoalType::ShootAtPosition || type == AiGoalType::MeleeAttackPosition;
}

} // namespace

void Hunter::startGoalAim() {
    aiming = true;
    if (firearm)
        character->playLayerAnimation(TypeData::aimClipName(*firearm, false), true);
}

void Hunter::updateGoal(float dt, const HunterWorld& world) {
    const AiEntity* entity = world.director ? world.director->findEntity(name) : nullptr;
    // Getting past this check means the entity came from world.director, so the director is known
    // to exist below.
    if (!entity || !entity->added) {
        stopHorizontally(); // a hunter the scripts never added stands still
        return;
    }
    // A script aim target overrides goals, squads and idle actions: the hunter stands, turns and
    // aims.
    if (aimTargetSet && firearm) {
        route.clear();
        stopHorizontally();
        turnToward(aimTarget - position, dt);
        if (!aiming)
            startGoalAim();
        return;
    }

    const AiGoalDefinition* goal = world.director->currentGoal(name, false);
    if (firearm && (scriptAim || (goal && goal->aim))) {
        // goalAiming marks aiming that a goal or script started, so only that aiming is stopped
        // when it is no longer wanted.
        if (!aiming) {
            goalAiming = true;
            startGoalAim();
        }
    } else if (goalAiming) {
        goalAiming = false;
        stopAiming();
    }

    // A dead or removed leader is dropped, and the hunter returns to its own goals.
    if (squadLeader && (squadLeader->state == HunterState::Dead || squadLeader->removed))
        squadLeader = nullptr;
    if (squadLeader) {
        followSquadLeader(dt, world);
        return;
    }

    if (goal) {
        if (world.aiLog && goal->name != label)
            std::cerr << "[goal] " << name << " takes up " << goal->name << "\n";
        label = goal->name;
        // A false result means the goal could not act, and the idle actions or return home run
        // instead.
        if (executeGoal(*goal, dt, world))
            return;
    }
    if (!entity->idleActions.empty())
        runIdleActions(*entity, dt, world);
    else
        returnHome(*entity, dt, world);
}

void Hunter::followSquadLeader(float dt, const HunterWorld& world) {
    const Hunter& leader = *squadLeader;
    // Beyond 2.5 m the hunter plans again only when there is no route or the leader has moved more
    // than 1 m from the last planned point. Example: leader 3 m away and 1.2 m from that point
    // gives a new route.
    if (horizontalDistance(leader.position, position) > 2.5f) {
        if (route.empty() || horizontalDistance(leader.position, squadLeaderPlanPoint) > 1.0f) {
            squadLeaderPlanPoint = leader.feet();
            planRoute(squadLeaderPlanPoint, world);
        }
        followRoute(walkSpeed(), dt);
        return;
    }
    route.clear();
    stopHorizontally();
    turnToward({std::sin(leader.heading), 0.0f, std::cos(leader.heading)}, dt); // where its back faces
}

// The entity's idle actions in priority order (equal priorities in the order the scripts added them):
// timed stands, wandering around home and the patrol, which runs until the scripts change the actions.
void Hunter::runIdleActions(const AiEntity& entity, float dt, const HunterWorld& world) {
    // Sorted again every frame by priority, with stable_sort keeping the scripts' order for equal
    // priorities. The index wraps to 0 if the action list shrank.
    std::vector<const AiIdleAction*> actions;
    actions.reserve(entity.idleActions.size());
    for (const AiIdleAction& action : entity.idleActions)
        actions.push_back(&action);
    std::stable_sort(actions.begin(), actions.end(),
                     [](const AiIdleAction* a, const AiIdleAction* b) { return a->priority < b->priority; });
    if (idleActionIndex >= actions.size())
        idleActionIndex = 0;
    const AiIdleAction& action = *actions[size_t(idleActionIndex)];
    const float walk = walkSpeed();

    // Kind 1 patrols, kind 0 wanders, and any other kind stands.
    if (action.kind == 1) {
        patrol(entity, action, dt, world);
        return;
    }
    // A negative timer means the current action has not started yet.
    if (idleActionTimer < 0.0f)
        idleActionTimer = randomSpan(action, world);
    idleActionTimer -= dt;
    if (idleActionTimer <= 0.0f) {
        // When the time runs out the index moves on and the next action's span is drawn, but this
        // frame still acts on the old action's kind.
        idleActionIndex = (idleActionIndex + 1) % actions.size();
        idleActionTimer = randomSpan(*actions[size_t(idleActionIndex)], world);
        route.clear();
        searchPause = 0.0f;
        if (action.kind == 0)
            wander(action.radius, walk, dt, world);
        else
            stopHorizontally();
        return;
    }
    if (action.kind != 0) {
        stopHorizontally(); // a timed stand; the idle clip comes from the update
        return;
    }
    // A pause on arrival set by wander is spent standing.
    if (searchPause > 0.0f) {
        searchPause -= dt;
        stopHorizontally();
        return;
    }
    wander(action.radius, walk, dt, world);
}

// One step of wandering: a destination reachable within max(radius, 3 m) of the home node when the
// hunter has none, then walking there and standing 2 to 5 s on arrival.
void Hunter::wander(float radius, float speed_, float dt, const HunterWorld& world) {
    // Needs the graph and a node near homePosition. Candidates lie within max(radius, 3 m), so
    // radius 1 searches 3 m; with no candidates the hunter stands.
    if (route.empty()) {
        const int32_t home = world.graph ? world.graph->nearestNode(homePosition, kNodeHeightTolerance) : -1;
        const std::vector<int32_t> candidates =
            home >= 0 ? world.graph->reachableWithin(home, std::max(radius, 3.0f)) : std::vector<int32_t>{};
        if (candidates.empty()) {
            stopHorizontally();
            return;
        }
        const int32_t node = candidates[pick(world, candidates.size())];
        planRoute(world.graph->nodes[size_t(node)].position, world);
    }
    // A true result from followRoute ends the walk and starts a 2 to 5 s pause that runIdleActions
    // spends.
    if (followRoute(speed_, dt)) {
        searchPause = 2.0f + 3.0f * uniform(world);
        route.clear();
    }
}

// Walks the action's path node after node, standing at each for its patrol stop's time or a span of
// the action. Path entries that are no graph node are skipped; a path with none left leaves the hunter
// standing.
void Hunter::patrol(const AiEntity& entity, const AiIdleAction& action, float dt, const HunterWorld& world) {
    // The path is looked up again every frame, and patrolIndex is taken modulo its size in case it
    // shrank.
    std::vector<int32_t> path = world.graph ? world.graph->pathNodes(action.path) : std::vector<int32_t>{};
    std::erase_if(path, [&](int32_t node) { return !validNode(world, node); });
    if (path.empty()) {
        stopHorizontally();
        return;
    }
    if (searchPause > 0.0f) {
        stopHorizontally();
        searchPause -= dt;
        return;
    }
    patrolIndex %= path.size();
    const int32_t node = path[size_t(patrolIndex)];
    if (route.empty())
        planRoute(world.graph->nodes[size_t(node)].position, world);
    if (!followRoute(walkSpeed(), dt))
        return;
    // At a node, the wait is the longest waitTime of the stops matching it; with none, a random
    // span of the action is used.
    for (const AiPatrolStop& stop : entity.patrolStops)
        if (world.graph->nodeIndex(stop.node) == node)
            searchPause = std::max(stop.waitTime, searchPause);
    if (searchPause <= 0.0f)
        searchPause = randomSpan(action, world);
    patrolIndex = (patrolIndex + 1) % path.size();
    route.clear();
}

void Hunter::returnHome(const AiEntity& entity, float dt, const HunterWorld& world) {
    // Within 0.6 m of home the hunter faces, in order of preference, its look-at entity, its idle
    // direction or its home heading.
    if (horizontalDistance(position, homePosition) > 0.6f) {
        if (route.empty())
            planRoute(homePosition, world);
        followRoute(walkSpeed(), dt);
        return;
    }
    route.clear();
    stopHorizontally();
    std::optional<Math::Vector3> lookAt;
    if (!entity.lookAtEntity.empty() && world.entityPosition)
        lookAt = world.entityPosition(entity.lookAtEntity);
    if (lookAt)
        turnToward(*lookAt - position, dt);
    else if (entity.hasIdleDirection)
        turnToward(entity.idleDirection, dt);
    else
        turnToward(Math::forwardFromYaw(homeHeading), dt);
}

bool Hunter::executeGoal(const AiGoalDefinition& goal, float dt, const HunterWorld& world) {
    // Node goals arrive within max(node radius + 0.2, 0.5): radius 0.1 gives 0.5 and radius 1
    // gives 1.2. An unknown node returns false so the idle actions run.
    const float goalSpeed = goal.run ? runSpeed() : walkSpeed();
    if (isNodeGoal(goal.type)) {
        const int32_t node = world.graph ? world.graph->nodeIndex(goal.node) : -1;
        if (node < 0)
            return false;
        const NodeGraph::Node& target = world.graph->nodes[size_t(node)];
        if (!travelTo(target.position, std::max(target.radius + 0.2f, 0.5f), goalSpeed, dt, world))
            return true;
        switch (goal.type) {
        case AiGoalType::Guard:
            turnToward(goal.direction, dt);
            break;
        case AiGoalType::GuardLookAt:
            if (world.entityPosition)
                if (const auto seen = world.entityPosition(goal.entity))
                    turnToward(*seen - position, dt);
            break;
        case AiGoalType::MeleeAttackPosition:
            turnToward(goal.position - position, dt);
            break;
        case AiGoalType::ShootAtPosition: {
            turnToward(goal.direction, dt);
            // Aims at a point 10 m along the goal direction flattened to the ground; a near-zero
            // direction uses the heading instead.
            if (firearm) {
                const Math::Vector3& d = goal.direction;
                const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                const Math::Vector3 along = length < 0.001f ? Math::forwardFromYaw(heading)
                                                            : Math::Vector3{d.x / length, 0.0f, d.z / length};
                aimAndFire(dt, world, horizontalDistance(world.player.position, feet()), std::nullopt,
                           feet() + along * 10.0f);
            }
            // Returns here so the shooter never plays the idle clips below.
            return true;
        }
        default:
            break;
        }
        goalTimer -= dt;
        if (goalTimer <= 0.0f) {
            // Plays one of five idle clips, numbered 01 to 05, every 8 to 16 s while standing at
            // the node.
            playClip("Idle_Action_Idle_0" + std::to_string(1 + pick(world, 5)));
            goalTimer = 8.0f + 8.0f * uniform(world);
        }
        return true;
    }

    switch (goal.type) {
    case AiGoalType::GoToEntity: {
        // A missing entity returns false. The hunter stops within 1.5 m and faces the entity once
        // there.
        const auto target = world.entityPosition ? world.entityPosition(goal.entity) : std::nullopt;
        if (!target)
            return false;
        if (travelTo(*target, 1.5f, goalSpeed, dt, world))
            turnToward(*target - position, dt);
        return true;
    }
    case AiGoalType::GoToPosition:
        // A fixed position always counts as handled, whether or not the hunter has arrived.
        travelTo(goal.position, 0.5f, goalSpeed, dt, world);
        return true;
    case AiGoalType::OrbitEntity:
        return orbitGoal(goal, dt, world);
    case AiGoalType::BeBuddy:
        return updateBuddy(goal, dt, world);
    case AiGoalType::SeekCoverBackwards:
    case AiGoalType::Hide:
        return hideGoal(goal.type == AiGoalType::SeekCoverBackwards, dt, world);
    default:
        return false; // HuntEnemy and unknown types: the idle actions go on
    }
}

bool Hunter::orbitGoal(const AiGoalDefinition& goal, float dt, const HunterWorld& world) {
    const auto target = world.entityPosition ? world.entityPosition(goal.entity) : std::nullopt;
    if (!target)
        return false;
    const Math::Vector3 offset{target->x - position.x, 0.0f, target->z - position.z};
    const float distance = std::hypot(offset.x, offset.z);
    // Keeps to a ring between orbitMin + 0.5 and orbitMax - 0.5. Example: min 3 and max 8
    // approaches at 0.75 run speed beyond 7.5 m, stands facing between 3.5 and 7.5 m, and backs
    // away or shoots inside 3.5 m.
    if (distance > goal.orbitMax - 0.5f) {
        travelTo(*target, goal.orbitMax - 0.5f, 0.75f * runSpeed(), dt, world);
        return true;
    }
    route.clear();
    turnToward(offset, dt);
    if (distance >= goal.orbitMin + 0.5f) {
        stopHorizontally();
        return true;
    }
    // entityPosition is known to exist here, because target came from it.
    const auto player = world.entityPosition("player");
    // The orbit counts as around the player when the target is within 0.1 m of the player's
    // position.
    const bool orbitsPlayer = player && horizontalDistance(*player, *target) <= 0.1f;
    if (orbitsPlayer && goal.shootOnTheMove && firearm && sightingLevel != -1) {
        stopHorizontally();
        aimAndFire(dt, world, distance);
    } else if (distance > 0.001f) {
        const float walk = walkSpeed();
        // Backs straight away from the target at walk speed and overrides the move clip.
        velocity.x = -offset.x / distance * walk;
        velocity.z = -offset.z / distance * walk;
        speed = walk;
        moveClipOverride = "Walk_Bkw_Aware";
    }
    return true;
}

// Hide takes the nearest hidden node of the fewest hops, seek-cover-backwards the one that lies
// farthest away from the player among those of the fewest hops that lie away from him at all; both run
// there and crouch.
bool Hunter::hideGoal(bool backwards, float dt, const HunterWorld& world) {
    // hideGoalNow is set on every call.
    hideGoalNow = true;
    // A node is chosen again when there is none yet, or when it has stopped being hidden and at
    // least 2 s have passed since the last choice.
    const bool choose =
        goalNode < 0 || (world.time - goalNodeTime > 2.0f && !nodeHiddenFromPlayer(goalNode, world));
    if (choose && world.graph) {
        goalNodeTime = world.time;
        const Math::Vector3 footPoint = feet();
        Math::Vector3 away{position.x - world.player.position.x, 0.0f, position.z - world.player.position.z};
        const float length = std::hypot(away.x, away.z);
        // With the player directly overhead the away direction falls back to the heading.
        away = length >= 0.001f ? away / length : Math::forwardFromYaw(heading);
        int32_t best = -1;
        int32_t bestDepth = 0;
        float bestScore = 0.0f;
        for (const auto& [node, depth] : coverCandidates(world).hidden) {
            const Math::Vector3 offset = world.graph->nodes[size_t(node)].position - footPoint;
            float score;
            if (backwards) {
                score = offset.x * away.x + offset.z * away.z; // larger is better
                if (score <= 0.0f)
                    continue;
            } else {
                score = -Math::distance(offset, {}); // nearer is better
            }
            // Fewer hops always wins; the score only settles a tie in depth. A failed search keeps
            // the previous goalNode.
            if (best < 0 || depth < bestDepth || (depth == bestDepth && score > bestScore)) {
                best = node;
                bestDepth = depth;
                bestScore = score;
            }
        }
        if (best >= 0)
            goalNode = best;
    }
    if (!validNode(world, goalNode))
        return false;
    const Math::Vector3 spot = world.graph->nodes[size_t(goalNode)].position;
    if (!travelTo(spot, 0.75f, runSpeed(), dt, world))
        return true;
    turnToward(world.player.position - position, dt);
    // The crouch is used only when the hunter has the Sneak_Stand clip.
    if (hasClip("Sneak_Stand")) {
        idleClip = "Sneak_Stand";
        hideGoalCrouch = true;
    }
    return true;
}

bool Hunter::holdTerritory(float dt, const HunterWorld& world) {
    const int32_t answer = world.boundaryNode ? world.boundaryNode(*this) : -1;
    // An answer of -2 means evade; any other answer that is not a valid node makes the hunter give
    // up its territory and resets evadePhase.
    if (answer != -2 && !validNode(world, answer)) {
        territoryNode = -1;
        evadePhase = 0;
        return false;
    }
    // Holding territory or evading ends any gun combat state first.
    if (gunState != 0)
        leaveGunCombat();
    if (answer == -2) {
        territoryNode = -1;
        evade(dt, world);
        return true;
    }
    evadePhase = 0;
    const Math::Vector3 spot = world.graph->nodes[size_t(answer)].position;
    const float playerDistance = horizontalDistance(spot, world.player.position);
    // A new node clears the route so it is planned again, and is logged once.
    if (answer != territoryNode) {
        territoryNode = answer;
        route.clear();
        if (world.aiLog)
            std::cerr << "[boundary] " << name << " holds its territory at node " << answer << " ("
                      << playerDistance << " m from him)\n";
    }
    // Aiming stops while running to the spot, within a 0.75 m tolerance.
    if (horizontalDistance(position, spot) > 0.75f) {
        if (firearm && aiming)
            stopAiming();
        if (route.empty())
            planRoute(spot, world);
        followRoute(runSpeed(), dt);
        return true;
    }
    route.clear();
    stopHorizontally();
    turnToward(world.player.position - position, dt);
    if (firearm) {
        const float range = horizontalDistance(position, world.player.position);
        // Fires only when sightingLevel is not -1 and the player is within maxFireRange; otherwise
        // the hunter stops aiming.
        if (sightingLevel != -1 && range <= firearm->maxFireRange)
            aimAndFire(dt, world, range);
        else if (aiming)
            stopAiming();
    }
    return true;
}

} // namespace Game
