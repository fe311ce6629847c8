// The level's sound events as the player hears them: weapon events by the weapon sound rules, the
// player's heartbeat and breathing, gore, footsteps and the carried body.
#include "Game/Session/game_session.h"
#include "Game/Session/session_sfx.h"
#include "Game/Sound/script_audio.h"
#include "Game/Sound/sound_rules.h"
#include "Game/World/surface_materials.h"
#include "Renderer/camera.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace Game {

namespace {

// Event codes: 11 is a weapon use and 12 a dry fire. Any other code produces no layers and no
// sound.
constexpr uint16_t kWeaponUse = 11;
constexpr uint16_t kDryFire = 12;
constexpr float kNearShot = 10.0f; // metres: closer shots play their layers panned
constexpr float kPanGain = 0.707f; // a panned layer plays on one side only
constexpr float kWeaponPriority = 0.8f;
constexpr float kGorePriority = 0.6f;
constexpr float kHeartbeatPriority = 0.4f;
constexpr float kStepPriority = 0.3f;
constexpr int32_t kDragSample = 267; // and 268, alternating

// Builds the "#n" form, which resolveSfxName reads as a direct bank index.
std::string sampleName(int32_t sample) {
    std::string name = "#";
    name += std::to_string(sample);
    return name;
}

// The usual small random detune of a sound effect.
float randomPitch() {
    return randomSfxPitch();
}

// Volume and range for each step kind. For example, a landing is 67 over 30 and an unlisted kind
// is 25 over 20.
SampleDefaults footstepLoudness(uint16_t kind) {
    switch (kind) {
    case 15:
        return {12, 10.0f};
    case 17:
        return {60, 20.0f};
    case GameSession::kLandingStep:
        return {67, 30.0f};
    default:
        return {25, 20.0f};
    }
}

} // namespace

void GameSession::playSoundEvents(int32_t kind, uint16_t code, float value, const Math::Vector3& position) {
    if (!camera)
        return;
    std::vector<WeaponSounds::Layer> layers;
    if (code == kWeaponUse) {
        const bool near = Math::length(position - camera->position) < kNearShot;
        layers = WeaponSounds::forHit(static_cast<uint32_t>(kind), roundHalfAway(value), near);
    } else if (code == kDryFire) {
        if (const int32_t sample = WeaponSounds::eventSample(static_cast<uint32_t>(kind)); sample >= 0)
            layers.push_back({sample, 1.0f, -1, 0});
    }
    // Every layer sounds from the same point, so one sight test serves them all.
    std::optional<float> visibility;
    for (const WeaponSounds::Layer& layer : layers) {
        const SampleDefaults defaults = sfxDefaults(static_cast<uint32_t>(layer.sample));
        float volume = static_cast<float>(defaults.volume);
        if (layer.side != 0)
            volume *= acousticProbe.openness(layer.side);
        float gain = soundVolumeAtOcclusion(roundHalfAway(volume), defaults.range, position, false);
        if (!(gain > 0.0f))
            continue;
        // The sight test runs only once some layer is audible by distance, so a shot that is
        // silent by distance costs no ray test.
        if (!visibility)
            visibility = collision.visibilityAlong(position, camera->position);
        gain *= *visibility;
        if (!(gain > 0.0f))
            continue;
        if (layer.pan >= 0)
            gain *= kPanGain;
        const float pitch = code == kDryFire ? layer.pitch : layer.pitch * randomPitch();
        playSfx(sampleName(layer.sample), position, kWeaponPriority, layer.pan < 0, kMaxDistance, gain,
                nullptr, pitch, static_cast<float>(layer.pan));
    }
}

// Nothing plays during a cut-scene. Time is passed in milliseconds. The cue goes silent at zero
// health and urgent while an execution candidate exists.
void GameSession::updatePlayerSounds() {
    if (!runtime || !camera || runtime->cutsceneActive)
        return;
    const LevelRuntime& level = *runtime;
    PlayerSfxCue::Input input;
    input.time = static_cast<float>(clock * 1000.0);
    input.health = level.playerHealthFraction();
    input.stamina = stamina.level;
    input.urgent = renderState.executionCandidate != nullptr;
    input.silent = level.playerHealth <= 0.0f;
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    for (const PlayerSfxCue::Sound& sound : playerSfxCue.update(input)) {
        // The player's own sounds play centred on the listener, their loudness by distance only.
        const Math::Vector3 point = feet + Math::Vector3{0.0f, sound.height, 0.0f};
        const float distance = Math::length(camera->position - point);
        // A sound at or beyond its range is skipped.
        if (!(sound.range > distance))
            continue;
        // Volumes above 127 are capped before the falloff.
        const int32_t level127 = ScriptAudio::falloff(std::min(sound.volume, 127), sound.range, distance);
        if (level127 > 0)
            playSfx(sampleName(sound.sample), point, kHeartbeatPriority, false, kMaxDistance,
                    static_cast<float>(level127) / 127.0f, nullptr, sound.pitch, -1.0f);
    }
}

// A positive range overrides the sample's default range. Otherwise the default is used.
void GameSession::playGoreSound(int32_t sample, const Math::Vector3& position, float range) {
    if (!camera)
        return;
    const SampleDefaults defaults = sfxDefaults(static_cast<uint32_t>(sample));
    const float reach = range > 0.0f ? range : defaults.range;
    const float gain = soundVolumeAt(defaults.volume, reach, position);
    if (gain > 0.0f)
        playSfx(sampleName(sample), position, kGorePriority, true, kMaxDistance, gain, nullptr, randomPitch(),
                -1.0f);
}

void GameSession::playFootstep(uint16_t kind, const Math::Vector3& feet) {
    // The sink sees every step, even with no camera or runtime.
    if (footstepSink)
        footstepSink(kind, feet);
    if (!camera || !runtime)
        return;
    // A step over a hole keeps the surface of the last one.
    const CollisionWorld::RayHit ground = collision.raycastDetailed(feet + Math::Vector3{0.0f, 0.5f, 0.0f},
                                                                    feet - Math::Vector3{0.0f, 1.0f, 0.0f});
    if (ground.hit)
        lastFootstepSurface = ground.surface;
    const auto [first, last] = SurfaceMaterials::footstepSounds(lastFootstepSurface);
    // A surface with no footstep sounds plays nothing, and the body drag is skipped as well.
    if (first < 0)
        return;
    const SampleDefaults loudness = footstepLoudness(kind);
    const Math::Vector3 point = feet + Math::Vector3{0.0f, 0.25f, 0.0f};
    const float gain = soundVolumeAt(loudness.volume, loudness.range, point);
    if (!(gain > 0.0f))
        return;
    // choices is at least 1. For example, first 40 and last 43 give 4 choices, 40 to 43.
    const int32_t choices = std::max(last - first + 1, 1);
    const int32_t sample = first + std::rand() % choices;
    playSfx(sampleName(sample), point, kStepPriority, true, kMaxDistance, gain, nullptr, randomPitch(),
            -1.0f);

    // While a body is being carried, each step also plays a drag sound. The toggle alternates
    // between samples 267 and 268, and the sound is placed 0.9 above the feet.
    if (actions.bodyState != kCarrying)
        return;
    bodySoundToggle = !bodySoundToggle;
    const int32_t drag = bodySoundToggle ? kDragSample : kDragSample + 1;
    const SampleDefaults dragDefaults = sfxDefaults(static_cast<uint32_t>(drag));
    const Math::Vector3 bodyPoint = feet + Math::Vector3{0.0f, 0.9f, 0.0f};
    const float dragGain = soundVolumeAtOcclusion(dragDefaults.volume, dragDefaults.range, bodyPoint, false);
    if (dragGain > 0.0f)
        playSfx(sampleName(drag), bodyPoint, kStepPriority, true, kMaxDistance, dragGain, nullptr,
                randomPitch(), -1.0f);
}

// camera is dereferenced without a check, so it must be set before this is called. The probe gets
// the camera position, the view direction, the feet and a collision ray test to run.
void GameSession::updateAcousticProbe(const Math::Vector3& forward) {
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    acousticProbe.update(
        camera->position, forward, feet,
        [this](const Math::Vector3& from, const Math::Vector3& to) { return collision.hitsAlong(from, to); });
}

} // namespace Game
