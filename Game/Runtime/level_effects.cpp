// The level's particle effects: loading the effect table and its textures, starting effects by name,
// shot impacts, effects that follow entities, the effect test switches and the per-frame step.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Assets/qvpk_pack.h"
#include "Assets/read_file.h"
#include "Assets/txd_reader.h"
#include "Game/Runtime/test_switches.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"
#include "Game/World/surface_materials.h"

#include <cstdlib>
#include <iostream>
#include <utility>

namespace Game {

namespace {

// Joined to setup.gameRoot. The effect project and both texture dictionaries are read from this
// folder.
constexpr const char* kEffectFolder = "levels/GLOBAL/SFX/";
constexpr float kSwitchInterval = 1.0f; // the effect switches act at most once per second of level clock

} // namespace

// Every source is optional: a missing project, emitter table or dictionary is skipped without a
// message, and only the final effect count is logged.
void LevelRuntime::loadParticleEffects(const Assets::QvpkFile& pack) {
    const std::string folder = setup.gameRoot + kEffectFolder;
    if (auto bytes = Assets::readFile(folder + "qv_fx_pc.fxp"))
        fx.loadProject(std::string(bytes.value().begin(), bytes.value().end()));
    if (auto text = pack.find("levels/global/data/ParticleEffects.INI"))
        fx.buildEmitters(Assets::RecordFile::parse(*text).records);
    if (auto images = Assets::loadTxd(folder + "qv_fx_pc.txd"))
        effectTextures.add(std::move(images.value()));
    // Pictures lent by the caller take the place of sfx_pc.txd, so that file is then not read from
    // disk.
    if (setup.effectPictures)
        effectTextures.add(*setup.effectPictures);
    else if (auto images = Assets::loadTxd(folder + "sfx_pc.txd"))
        effectTextures.add(std::move(images.value()));
    std::cerr << "runtime: particle effects " << fx.effects.size() << "\n";
}

// The name is resolved on each call. shotImpactFx treats a returned id of 0 as no instance.
int32_t LevelRuntime::spawnEffect(const std::string& name, const Math::Vector3& position,
                                  const Math::Vector3& direction) {
    return fx.spawn(fx.findEffect(name), position, direction, true);
}

// The surface material picks the impact effect, falling back to the firearm's hard-surface effect.
// Smoke is added on request. The material can also queue a decal at the hit point, oriented to the
// surface normal.
void LevelRuntime::shotImpactFx(const Firearm& firearm, const Math::Vector3& hitPosition,
                                const Math::Vector3& shotDirection, const CollisionWorld::RayHit& hit,
                                bool withSmoke) {
    const uint8_t material = hit.surface;
    const char* surfaceEffect = SurfaceMaterials::bulletImpactFx(material);
    if (aiLog)
        std::cerr << "[fx] shot struck material " << int(material) << " -> "
                  << (surfaceEffect ? surfaceEffect : firearm.hardBspHitFx) << "\n";
    // Every impact effect points back along the shot, toward where it came from.
    const Math::Vector3 back = -shotDirection;
    if (surfaceEffect) {
        // The surface's own effect stands on the surface: its up axis is the normal.
        if (const int32_t id = spawnEffect(surfaceEffect, hitPosition, back))
            fx.setDirection(id, hit.normal);
    } else {
        spawnEffect(firearm.hardBspHitFx, hitPosition, back);
    }
    if (withSmoke)
        spawnEffect(firearm.smokeBspHitFx, hitPosition, back);
    // A negative index means the material leaves no decal.
    const int32_t decal = SurfaceMaterials::shotFxIndex(material);
    if (decal >= 0)
        decalRequests.push_back({decal, hitPosition, hit.normal, -1.0f});
}

// An entry is dropped when its handle is 0 or past the entity list, or when its effect instance no
// longer exists. So an attachment lasts only as long as its effect. A kept effect sits at its
// entity's position plus the stored offset.
void LevelRuntime::followEffectAttachments(const PlayerSnapshot& snapshot) {
    for (auto at = effectAttachments.begin(); at != effectAttachments.end();) {
        const auto& [id, attachment] = *at;
        if (attachment.entity == 0 || attachment.entity > entities.size() || !fx.instance(id)) {
            // erase returns the next entry, so the iterator advances only when an entry is kept.
            at = effectAttachments.erase(at);
            continue;
        }
        // The player is where this frame's snapshot puts it: the runtime's copy is taken later.
        const EntityRecord& record = entities[attachment.entity - 1];
        const Math::Vector3 position = record.kind == EntityKind::Player ? snapshot.position
                                       : record.hunter                   ? record.hunter->feet()
                                                                         : record.position;
        fx.setPosition(id, position + attachment.offset);
        ++at;
    }
}

// Both switches are ignored during cut-scenes, and claimEvery with kSwitchInterval lets each one
// act at most once a second. TAVOMIRE_FX names an effect, spawned 3 m ahead of the player's facing
// and 1 m up, pointing forward.
void LevelRuntime::runEffectTestSwitches(const PlayerSnapshot& snapshot) {
    if (cutsceneActive)
        return;
    if (const auto& effect = TestSwitches::value("TAVOMIRE_FX"))
        if (TestSwitches::claimEvery("TAVOMIRE_FX", clock, kSwitchInterval)) {
            const Math::Vector3 forward = Math::forwardFromYaw(snapshot.facing);
            spawnEffect(*effect, snapshot.position + forward * 3.0f + Math::Vector3{0.0f, 1.0f, 0.0f},
                        forward);
        }
    // TAVOMIRE_DECAL gives a decimal decal kind, laid 0.1 m above the player's position and facing
    // straight up.
    if (const auto& decal = TestSwitches::value("TAVOMIRE_DECAL"))
        if (TestSwitches::claimEvery("TAVOMIRE_DECAL", clock, kSwitchInterval)) {
            // strtol returns 0 for text with no leading number, so such a value asks for decal
            // kind 0.
            const auto kind = int32_t(std::strtol(decal->c_str(), nullptr, 10));
            decalRequests.push_back(
                {kind, snapshot.position + Math::Vector3{0.0f, 0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}, 3.0f});
        }
}

// Attachments move first, so this frame's update and sprites use the entities' current positions.
// Sprites are built only when there is a scene.
void LevelRuntime::updateEffects(float dt, const PlayerSnapshot& snapshot) {
    followEffectAttachments(snapshot);
    runEffectTestSwitches(snapshot);
    fx.update(dt, random);
    if (scene)
        fx.buildSprites(*scene, effectTextures, cameraPosition, cameraRight, cameraUp);
}

void LevelRuntime::bindEffectNatives() {
    // Argument 0 is the effect id. Argument 1 attaches the effect only when it is an entity value;
    // any other value gives handle 0, and the entry is dropped on the next follow pass. Attaching
    // again changes only the entity and keeps the existing offset.
    scripts.registerNative("attacheffecttomatrix", [this](Script::NativeCall& call) {
        const auto id = static_cast<int32_t>(static_cast<uint32_t>(intArg(call.arg(0))));
        const Script::Value& matrix = call.arg(1);
        const uint32_t handle =
            matrix.kind == Script::ValueKind::Entity ? static_cast<uint32_t>(matrix.integer) : 0;
        auto [entry, added] = effectAttachments.try_emplace(id, EffectAttachment{handle, {}});
        if (!added)
            entry->second.entity = handle;
        return Script::Value::nil();
    });
}

} // namespace Game
