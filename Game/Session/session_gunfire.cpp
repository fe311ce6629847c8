// The frame's gunfire as the player sees and hears it: flashes, streaks and shells of every shot.
#include "Game/AI/hunter.h"
#include "Game/Characters/bone_ids.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Game/Session/session_sfx.h"
#include "Game/Sound/sound_rules.h"
#include "Game/Tables/entity_types.h"
#include "Game/World/asset_store.h"
#include "Game/World/level_world.h"
#include "Renderer/camera.h"

#include <cmath>

namespace Game {

namespace {

// The priority passed to playSfx for each shell sound.
constexpr float kShellPriority = 0.8f;
constexpr uint32_t kCrowDecal = 2; // feathers and blood

} // namespace

void GameSession::loadGunFx(Assets::TxdResult dictionary) {
    gunFx.load(&scene, std::move(dictionary), sessionModelLibrary(),
               assets.levelWorld ? &assets.levelWorld->textures : nullptr);
}

// For every event, each tracer first hits crows and rats, even when no weapon is given. Muzzle and
// shell effects need a weapon and a weapon bone.
void GameSession::updateGunfire(float dt) {
    if (runtime) {
        // The list is moved out and then cleared, so the runtime starts the next frame with an
        // empty list.
        const std::vector<GunfireEvent> events = std::move(runtime->gunfire);
        runtime->gunfire.clear();
        for (const GunfireEvent& event : events) {
            for (const ShotTracer& shot : event.tracers) {
                for (const Math::Vector3& struck : crows.alongSegment(shot.from, shot.to))
                    addBloodSplatOfKind(struck, kCrowDecal);
                shootRats(shot.from, shot.to);
            }
            if (!event.weapon)
                continue;
            // A null shooter means the player. A hunter without a character gets no effects.
            Character* shooter =
                event.shooter ? (event.shooter->character ? event.shooter->character->character() : nullptr)
                              : &player;
            Math::Matrix4 weapon;
            if (!shooter || !shooter->bonePosition(kWeaponBone, weapon))
                continue;
            // Shells fall to this height: the hunter's position minus groundOffset, or the
            // player's feet.
            const float floorHeight = event.shooter ? event.shooter->position.y - event.shooter->groundOffset
                                                    : motion.position.y - collision.bodyCentreHeight;
            if (event.reload) {
                gunFx.reload(*event.weapon, weapon, floorHeight);
                continue;
            }
            const Math::Vector3 muzzle = GunFx::muzzlePoint(*event.weapon, weapon);
            // With no tracers, the flash points along +x.
            const Math::Vector3 direction = event.tracers.empty()
                                                ? Math::Vector3{1.0f, 0.0f, 0.0f}
                                                : event.tracers[0].to - event.tracers[0].from;
            bool flashWanted = true;
            // Without a firearm record, gunFx draws the flash. Otherwise it draws the flash only
            // when spawnEffect returns 0.
            if (const Firearm* firearm = runtime->typeData.findFirearm(event.weapon->weapon))
                flashWanted = runtime->spawnEffect(firearm->flashFx, muzzle, direction) == 0;
            gunFx.fire(*event.weapon, weapon, event.tracers, floorHeight, flashWanted);
        }
    }

    // Without a camera, distances are measured from the player's feet.
    const Math::Vector3 eye =
        camera ? camera->position : motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    gunFx.update(dt, eye, &collision);

    // Shell sounds are drained even without a camera, so they do not pile up for a later frame.
    const std::vector<GunFx::ShellSound> sounds = std::move(gunFx.shellSounds);
    gunFx.shellSounds.clear();
    if (!camera)
        return;
    for (const GunFx::ShellSound& sound : sounds) {
        const int32_t sample = WeaponSounds::extraSample(static_cast<uint32_t>(sound.soundKind));
        if (sample < 0)
            continue;
        const SampleDefaults defaults = sfxDefaults(static_cast<uint32_t>(sample));
        // The sample's default volume is scaled and rounded. For example, 100 × 0.45 gives 45.
        const int32_t volume =
            static_cast<int32_t>(std::lround(static_cast<float>(defaults.volume) * sound.volumeFactor));
        const float gain = soundVolumeAt(volume, defaults.range, sound.position);
        // Only shells loud enough to be heard at their position are played.
        if (gain > 0.0f)
            playSfx("#" + std::to_string(sample), sound.position, kShellPriority, true, kMaxDistance, gain,
                    nullptr, randomSfxPitch(), -1.0f);
    }
}

} // namespace Game
