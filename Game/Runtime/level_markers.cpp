// The buddy and boss bars of the HUD: built every frame from the hunters, the AI director's goals and
// the level's row of the boss table.
#include "Game/Runtime/level_runtime.h"

#include "Assets/record_text.h"

#include <algorithm>
#include <cctype>

namespace Game {

namespace {

constexpr std::array<uint8_t, 3> kMarkerColour{0, 160, 0};

HudMarker markerOf(const Hunter& hunter) {
    HudMarker marker;
    marker.name = hunter.name;
    if (!marker.name.empty())
        marker.name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(marker.name[0])));
    marker.health = hunter.health / std::max(1.0f, hunter.maxHealth);
    marker.colour = kMarkerColour;
    return marker;
}

} // namespace

std::vector<HudMarker> LevelRuntime::bossMarkers() {
    std::vector<HudMarker> markers;
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        if (hunter->state == HunterState::Dead || hunter->removed)
            continue;
        const AiGoalDefinition* goal = director.currentGoal(hunter->name, false);
        if (goal && goal->type == AiGoalType::BeBuddy)
            markers.push_back(markerOf(*hunter));
    }
    const auto row = std::find_if(bossLevels.begin(), bossLevels.end(), [this](const BossLevel& level) {
        return Assets::iequals(level.level, setup.levelName);
    });
    if (row == bossLevels.end())
        return markers;
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        if (hunter->name != row->boss || hunter->removed)
            continue;
        // The boss's bar appears the first time it fights and stays until it dies.
        if (!bossSeen && hunter->alertMode == AlertMode::Combat)
            bossSeen = true;
        if (bossSeen && hunter->state != HunterState::Dead)
            markers.push_back(markerOf(*hunter));
    }
    return markers;
}

} // namespace Game
