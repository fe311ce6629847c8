/*
 * Runs each hunter once per frame. A hunter whose director entry is marked leaderInvisible is
 * hidden and skipped entirely. Every other hunter first has its tint eased toward the floor colour
 * beneath it. During a cut-scene, only the hunters allowed to act then go on to their AI update
 * and footsteps. Tints are kept per hunter in hunterTints, keyed by the hunter's address.
 */
#include "Game/Runtime/level_runtime.h"

#include "Assets/record_text.h"
#include "Game/Characters/character.h"
#include "Game/World/collision_world.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

// The share of the colour gap that remains after each 1/30 s. At dt = 1/30, k = 0.875 and a
// channel closes 12.5% of the gap. At dt = 1/60, k ≈ 0.935, closing about 6.5% per frame, so the
// rate over time is the same.
constexpr float kTintStep = 0.875f; // per 1/30 s
// Gaps this small are left alone, so a channel stops instead of creeping forever.
constexpr float kTintDeadBand = 0.001f;

// While a cut-scene runs, only its actors and the hunters in the player's hands keep acting.
bool actsDuringCutscene(const Hunter& hunter, const LevelRuntime& runtime) {
    // Held or executed hunters, and every hunter when allCutsceneActors is set, keep acting.
    // Otherwise the hunter's name is compared, ignoring case, with the cut-scene's actor list.
    if (hunter.state == HunterState::Held || hunter.state == HunterState::BeingExecuted ||
        hunter.executedFlag || runtime.allCutsceneActors)
        return true;
    return std::any_of(runtime.cutsceneActors.begin(), runtime.cutsceneActors.end(),
                       [&](const std::string& actor) { return Assets::iequals(actor, hunter.name); });
}

} // namespace

void LevelRuntime::updateHunters(float dt, const HunterWorld& view) {
    for (const std::unique_ptr<Hunter>& owned : hunters) {
        Hunter& hunter = *owned;
        if (const AiEntity* record = director.findEntity(hunter.name); record && record->leaderInvisible) {
            if (Character* character = hunterCharacter(hunter))
                character->setVisible(false);
            continue;
        }
        updateHunterTint(hunter, dt);
        // The tint is updated before this check, so hunters frozen by a cut-scene still follow the
        // floor light.
        if (cutsceneActive && !actsDuringCutscene(hunter, *this))
            continue;
        hunter.update(dt, view);
        hunterFootsteps(hunter);
    }
}

void LevelRuntime::updateHunterTint(Hunter& hunter, float dt) {
    // A new entry starts uninitialised, so the first valid floor sample sets the colour at once.
    HunterTint& tint = hunterTints[&hunter];
    CollisionWorld::FloorColour floor;
    if (collision)
        floor = collision->floorBelow(hunter.feet() + Math::Vector3{0.0f, 0.5f, 0.0f});
    const Math::Vector3 sample = floor.colour;
    // No floor, or a colour with any channel above 1, leaves the tint unchanged for this frame.
    if (floor.found && sample.x <= 1.0f && sample.y <= 1.0f && sample.z <= 1.0f) {
        if (!tint.initialised) {
            tint.red = sample.x;
            tint.green = sample.y;
            tint.blue = sample.z;
            tint.initialised = true;
        } else {
            // A negative dt is treated as 0, which gives k = 1 and no change.
            const float k = std::pow(kTintStep, 30.0f * std::max(dt, 0.0f));
            const auto follow = [k](float& channel, float target) {
                if (std::fabs(target - channel) > kTintDeadBand)
                    channel += (target - channel) * (1.0f - k);
            };
            follow(tint.red, sample.x);
            follow(tint.green, sample.y);
            follow(tint.blue, sample.z);
        }
    }
    // These minimums are applied every frame, with or without a sample, so channels never drop
    // below 0.08 and blue never below 0.12.
    tint.red = std::max(tint.red, 0.08f);
    tint.green = std::max(tint.green, 0.08f);
    tint.blue = std::max(tint.blue, 0.12f);
    if (Character* character = hunterCharacter(hunter))
        character->setTint({tint.red, tint.green, tint.blue, 1.0f});
}

} // namespace Game
