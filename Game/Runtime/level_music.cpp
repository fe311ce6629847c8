/*
 * Drives the level's scripted ambience. Each frame it builds a context from the player position,
 * the effect sound points, a visibility probe, an entity position lookup and a rain level damped
 * by roof cover, then hands that context to the ScriptAudio state's update. The state is set up on
 * first use from the level's music number and a fixed sound point. musicDanger separately reports
 * how near the closest alert hunter is and whether any hunter is chasing or searching.
 */
#include "Assets/record_text.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/Sound/music_player.h"

#include <algorithm>

namespace Game {

namespace {

constexpr size_t kEffectSoundPoints = 40;
// Emitter D of the asylum level sounds at this spot of the level's own coordinates.
const Math::Vector3 kFixedSoundPoint{134.5f, 0.42f, -110.69f};

} // namespace

ScriptAudio& LevelRuntime::ambienceState() {
    // A zero levelNumber is read as "not set up yet", so the reset happens on demand here.
    if (ambience.levelNumber == 0)
        ambience.reset(static_cast<int32_t>(musicLevelNumber(setup.levelName)), toWorld(kFixedSoundPoint));
    return ambience;
}

MusicDanger LevelRuntime::musicDanger() const {
    MusicDanger danger;
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        // Dead hunters and hunters not on alert add nothing. Chase or combat counts as chasing;
        // any other alert mode counts as searching.
        if (hunter->state == HunterState::Dead || hunter->alertMode == AlertMode::NotOnAlert)
            continue;
        // nearest only ever shrinks from MusicDanger's initial value and is measured from the
        // hunter's feet to the player.
        danger.nearest = std::min(danger.nearest, Math::length(hunter->feet() - playerSnapshot.position));
        if (hunter->alertMode == AlertMode::Chase || hunter->alertMode == AlertMode::Combat)
            danger.chasing = true;
        else
            danger.searching = true;
    }
    return danger;
}

AmbienceCommands LevelRuntime::musicAmbience(float dt) {
    ++ambienceTick;
    ScriptAudio& state = ambienceState();

    ScriptAudio::Context context;
    context.tick = ambienceTick;
    context.clock = clock;
    context.player = playerSnapshot.position;
    context.effectPoints.reserve(effectSoundPoints.size());
    for (const EffectSoundPoint& point : effectSoundPoints)
        context.effectPoints.push_back({point.position, point.effectId == 0 || fx.instance(point.effectId)});
    context.visibilityOf = [this](const Math::Vector3& p) {
        if (!collision)
            return 1.0f;
        // The probe starts a quarter unit above the point and runs toward the camera. With no
        // collision world, every point counts as fully visible.
        return collision->visibilityAlong(p + Math::Vector3{0.0f, 0.25f, 0.0f}, cameraPosition);
    };
    context.entityPosition = [this](uint32_t handle, Math::Vector3& position) {
        const EntityRecord* record = entity(handle);
        if (!record)
            return false;
        if (record->kind == EntityKind::Player)
            position = playerSnapshot.position;
        else if (record->hunter)
            position = record->hunter->feet();
        else
            position = record->position;
        return true;
    };

    const bool raining =
        Assets::iequals(weather.name, "RAINY") || Assets::iequals(weather.name, "THUNDERSTORM");
    // One roof ray a frame at most: the player's and the camera's fall on different ticks.
    if (collision) {
        const Math::Vector3 up{0.0f, 100.0f, 0.0f};
        // The player's roof ray runs on ticks 0 mod 8 and the camera's on 3 mod 8. Each flag is
        // therefore refreshed every eighth frame, and the two rays never share a frame.
        if (ambienceTick % 8 == 0) {
            const Math::Vector3 head = playerSnapshot.position + Math::Vector3{0.0f, 2.0f, 0.0f};
            roofOverPlayer = !collision->lineOfSight(head, head + up);
        } else if (ambienceTick % 8 == 3) {
            roofOverCamera = !collision->lineOfSight(cameraPosition, cameraPosition + up);
        }
    }
    // Shelter counts only when both the player and the camera are under a roof. It rises at 0.75
    // per second and falls at 0.5 per second toward that target, so going from 0 to full cover
    // takes about 1.33 s.
    const float cover = roofOverPlayer && roofOverCamera ? 1.0f : 0.0f;
    if (cover > shelter)
        shelter = std::min(shelter + 0.75f * dt, cover);
    else
        shelter = std::max(shelter - 0.5f * dt, cover);
    // With rain falling and shelter at 0.4, the rain level is 0.6.
    context.rain = raining ? 1.0f - shelter : 0.0f;
    return state.update(context, dt);
}

void LevelRuntime::addEffectSoundPoint(const Math::Vector3& position, int32_t effectId) {
    // Points beyond the 40th are dropped without notice.
    if (effectSoundPoints.size() < kEffectSoundPoints)
        effectSoundPoints.push_back({position, effectId});
}

} // namespace Game
