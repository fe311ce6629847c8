// The radar's side of the level: a record per hunter advanced 30 times a second, the entities that
// scripts mark, and the list the session's radar draws each frame.
#include "Game/Runtime/level_runtime.h"

#include "Game/Characters/character.h"
#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"
#include "Game/World/collision_world.h"

#include <algorithm>

namespace Game {

namespace {

// Keeps one HunterRadarState per hunter, keyed by the hunter's pointer. updateRadar sets each
// record's mode and level from the hunter's alert mode on every frame, and advances the level and
// the sight countdown only on 30 Hz ticks. While a hunter hunts, a sighting needs range and a
// clear line from the player's eye. radarList turns the records and the script-marked slots into
// this frame's entries, and the natives bound here set a hunter's shown flag and fill or clear the
// kRadarSlots marked slots.
constexpr float kRadarTick = 1.0f / 30.0f;
constexpr float kRadarRange = 39.0f;
// Subtracted once per tick: from kFullLevel a faded record reaches 0 in 50 ticks (about 1.7 s),
// and from kSeenLevel in 90 ticks (3 s).
constexpr float kLevelFade = 2.0f;
constexpr float kSeenLevel = 180.0f;
constexpr float kFullLevel = 100.0f;
constexpr int32_t kSightPause = 7;
constexpr uint64_t kSightPauseSpread = 5;
constexpr float kPlayerEye = 1.6f;
constexpr float kHunterChest = 1.2f;

void fade(HunterRadarState& record) {
    record.level = std::max(0.0f, record.level - kLevelFade);
}

// A sighting: full strength for a while, longer when the hunter had faded out.
void sight(HunterRadarState& record) {
    // For example, level 0 becomes 180, level 40 becomes 100, and level 150 stays 150.
    record.level = record.level <= 0.0f ? kSeenLevel : std::max(kFullLevel, record.level);
}

// A hunter whose model did not load has nothing to point at; a body without a character (a test's)
// counts as drawn.
bool hasMeshes(const Hunter& hunter) {
    const Character* character = hunter.character ? hunter.character->character() : nullptr;
    return !character || character->hasMeshes;
}

} // namespace

// Splits on commas, then on each row's first '=', so a value may itself hold '='. Rows without
// '=', or with an empty name or value, are dropped: "a=1,,b=2" gives two pairs, and an empty
// setting gives none.
std::vector<BossLevel> parseBossLevels(const std::string& setting) {
    std::vector<BossLevel> rows;
    size_t start = 0;
    // `<=` lets the segment after a trailing comma, or an empty setting, be read once and then
    // rejected.
    while (start <= setting.size()) {
        size_t end = setting.find(',', start);
        if (end == std::string::npos)
            end = setting.size();
        const std::string row = setting.substr(start, end - start);
        const size_t equals = row.find('=');
        if (equals != std::string::npos && equals > 0 && equals + 1 < row.size())
            rows.push_back({row.substr(0, equals), row.substr(equals + 1)});
        start = end + 1;
    }
    return rows;
}

std::vector<BossLevel> builtBossLevels() {
    return parseBossLevels(TAVOMIRE_BOSS_LEVELS);
}

void LevelRuntime::updateRadar(float dt) {
    radarAccumulator += dt;
    // Zeroing rather than subtracting gives at most one tick per frame: with dt 0.05 one tick runs
    // and the remaining 0.0167 s is lost.
    const bool tick = radarAccumulator >= kRadarTick;
    if (tick)
        radarAccumulator = 0.0f; // the excess is dropped
    // Records never outlive the hunters they name.
    if (hunterRadar.size() > hunters.size())
        std::erase_if(hunterRadar, [this](const auto& entry) {
            return std::none_of(hunters.begin(), hunters.end(),
                                [&](const std::unique_ptr<Hunter>& h) { return h.get() == entry.first; });
        });
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        // operator[] gives a hunter without a record a default one here.
        HunterRadarState& record = hunterRadar[hunter.get()];
        // A dead hunter's level is frozen, neither faded nor raised.
        if (hunter->state == HunterState::Dead) {
            record.mode = 3;
            continue;
        }
        switch (hunter->alertMode) {
        case AlertMode::NotOnAlert:
            record.mode = 3;
            if (tick)
                fade(record);
            break;
        case AlertMode::Investigate:
        case AlertMode::Chase:
        case AlertMode::Combat:
            record.mode = hunter->alertMode == AlertMode::Investigate ? 1 : 2;
            if (tick) {
                fade(record);
                // Fading before the sighting lets a fresh 180 fall by 2 per tick and then hold at
                // 100 while the alert lasts.
                sight(record);
            }
            break;
        case AlertMode::Hunt:
            record.mode = 0;
            if (!tick)
                break;
            fade(record);
            // The countdown advances only on ticks, so a sight check runs every 7 or more ticks
            // rather than every tick.
            if (--record.countdown > 0)
                break;
            record.countdown = kSightPause + int32_t(drawBelow(random, kSightPauseSpread));
            {
                const Math::Vector3 eye = playerSnapshot.position + Math::Vector3{0.0f, kPlayerEye, 0.0f};
                const Math::Vector3 chest = hunter->feet() + Math::Vector3{0.0f, kHunterChest, 0.0f};
                // Within 39 m, a raycast hit between eye and chest blocks the sighting; without a
                // collision world, range alone decides.
                if (Math::length(chest - eye) < kRadarRange &&
                    (!collision || !collision->raycast(eye, chest)))
                    sight(record);
            }
            break;
        }
    }
}

std::vector<RadarEntry> LevelRuntime::radarList() const {
    std::vector<RadarEntry> list;
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        const AiEntity* ai = director.findEntity(hunter->name);
        // Hunters the director hides as invisible leaders, and hunters whose model did not load,
        // never appear.
        if ((ai && ai->leaderInvisible) || !hasMeshes(*hunter))
            continue;
        const auto found = hunterRadar.find(hunter.get());
        // A hunter without a record is judged by a default-constructed one.
        const HunterRadarState record = found != hunterRadar.end() ? found->second : HunterRadarState{};
        if (!record.shown)
            continue;
        const bool dead = hunter->state == HunterState::Dead;
        // A living hunter in mode 3 (not on alert) is left out, but a dead one is listed as kind 1
        // whatever its mode.
        if (!dead && record.mode == 3)
            continue;
        // The level is capped at 100 and scaled to 0..1: 180 gives 1, and 50 gives 0.5.
        list.push_back({dead ? 1 : 0, hunter->feet(), hunter->heading, record.mode,
                        std::min(record.level, kFullLevel) / kFullLevel, 0});
    }
    for (const RadarPosition& slot : radarPositions) {
        if (slot.handle == 0)
            continue;
        // A marked entity with no current position is skipped this frame; its slot is kept.
        if (const std::optional<Math::Vector3> position = currentPosition(slot.handle))
            list.push_back({2, *position, 0.0f, 0, 1.0f, slot.colour});
    }
    return list;
}

void LevelRuntime::bindRadarNatives() {
    scripts.registerNative("aisethunteronradar", [this](Script::NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (record && record->hunter)
            hunterRadar[record->hunter].shown = boolArg(call.arg(1));
        return Script::Value::nil();
    });
    scripts.registerNative("radarpositionsetentity", [this](Script::NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        if (handle == 0)
            return Script::Value::nil();
        // A handle already marked keeps its slot and takes the new colour; otherwise the first
        // free slot is used, and with all ten taken the call does nothing.
        auto slot = std::find_if(radarPositions.begin(), radarPositions.end(),
                                 [handle](const RadarPosition& p) { return p.handle == handle; });
        if (slot == radarPositions.end())
            slot = std::find_if(radarPositions.begin(), radarPositions.end(),
                                [](const RadarPosition& p) { return p.handle == 0; });
        if (slot != radarPositions.end())
            *slot = {handle, static_cast<int32_t>(intArg(call.arg(1)))};
        return Script::Value::nil();
    });
    scripts.registerNative("radarpositionclearentity", [this](Script::NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        for (RadarPosition& slot : radarPositions)
            if (slot.handle == handle)
                slot = {};
        return Script::Value::nil();
    });
}

} // namespace Game
