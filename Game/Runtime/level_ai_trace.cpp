/*
 * Writes an AI trace to stderr once at least two seconds of frame time have built up: one line for
 * the player (health, position, light, hidden flag, noise and the nearest node darker than the
 * safe-zone threshold) and one for each hunter not marked leader-invisible, with alert mode,
 * state, perception levels, health, heading, goal, animation clip and remaining route. It only
 * reads game state; aiTraceTimer is the only thing it changes.
 */
#include "Game/Runtime/level_runtime.h"

#include "Game/Tables/type_data.h"

#include <iostream>
#include <sstream>

namespace Game {

namespace {

constexpr float kTraceInterval = 2.0f;
constexpr float kRadiansToDegrees = 57.29578f;

// Maps the state by its enum order to a suffix; the first state and any value outside 0..7 print
// nothing.
const char* stateWord(HunterState state) {
    static const char* const kWords[] = {"",      " swinging", " hurt",     " stunned",
                                         " down", " held",     " executed", " dead"};
    const auto index = static_cast<int32_t>(state);
    return index >= 0 && index < 8 ? kWords[index] : "";
}

} // namespace

void LevelRuntime::writeAiTrace(float dt) {
    // Time builds up until adding dt reaches 2 s; then the trace is written and the timer restarts
    // at 0, dropping the excess (timer 1.9 plus dt 0.3 writes and resets to 0).
    if (dt + aiTraceTimer < kTraceInterval) {
        aiTraceTimer += dt;
        return;
    }
    aiTraceTimer = 0.0f;
    const PlayerSnapshot& player = playerSnapshot;
    std::ostringstream out;
    out << "[ai] player hp " << playerHealth << " at (" << player.position.x << ", " << player.position.z
        << ") light " << player.light;
    if (player.inSafeZone)
        out << " HIDDEN";
    if (player.movementNoise)
        out << " " << player.movementNoise;

    const float threshold = safeZoneThreshold();
    int32_t darkest = -1;
    float nearest = 1e9f;
    // The loop is bounded by both arrays, so nodes without a light value are skipped.
    for (size_t i = 0; i < graph.nodes.size() && i < nodeLight.size(); ++i) {
        // The negated test also skips nodes whose light is NaN.
        if (!(nodeLight[i] < threshold))
            continue;
        const float distance = Math::length(graph.nodes[i].position - player.position);
        if (distance < nearest) {
            nearest = distance;
            darkest = static_cast<int32_t>(i);
        }
    }
    if (darkest >= 0) {
        const Math::Vector3 node = graph.nodes[size_t(darkest)].position;
        out << "; feet y " << player.position.y << " node y " << node.y << "; shadows " << nearest
            << " m away at (" << node.x << ", " << node.z << ")";
    }

    for (const std::unique_ptr<Hunter>& owned : hunters) {
        const Hunter& hunter = *owned;
        const AiEntity* record = director.findEntity(hunter.name);
        // Hunters whose director entity is marked leader-invisible are left out of the trace.
        if (record && record->leaderInvisible)
            continue;
        const Math::Vector3 feet = hunter.feet();
        out << "\n  " << hunter.name << " " << alertLevelName(static_cast<int>(hunter.alertMode))
            << stateWord(hunter.state) << " alert " << lureLevelName(hunter.alertLevel) << " sight "
            << lureLevelName(hunter.sightingLevel) << " heard " << lureLevelName(hunter.hearingLevel)
            << " hp " << hunter.health << " at (" << hunter.position.x << ", " << hunter.position.z << ") y "
            << feet.y << " yaw " << static_cast<int32_t>(hunter.heading * kRadiansToDegrees);
        // The goal lookup is told whether the hunter is on alert; "idle-actions" is printed only
        // when there is no goal.
        if (const AiGoalDefinition* goal =
                director.currentGoal(hunter.name, hunter.alertMode != AlertMode::NotOnAlert))
            out << " goal " << goal->name;
        else if (record && !record->idleActions.empty())
            out << " idle-actions";
        out << " clip " << (hunter.character ? hunter.character->currentClipName() : std::string());
        // The count includes the next waypoint: a route of 5 points at index 2 prints 3.
        if (hunter.routeIndex >= 0 && size_t(hunter.routeIndex) < hunter.route.size()) {
            const Math::Vector3 next = hunter.route[size_t(hunter.routeIndex)];
            out << " route " << hunter.route.size() - size_t(hunter.routeIndex) << " -> (" << next.x << ", "
                << next.z << ") y " << next.y;
        }
    }
    out << "\n";
    std::cerr << out.str() << std::flush;
}

} // namespace Game
