// Starting an execution: the clip set, the placement behind the victim, the camera track, the
// director's tallies, the weapon model and the recorded sound.
#include "Assets/ima_adpcm.h"
#include "Audio/audio_engine.h"
#include "Engine/paths.h"
#include "Game/AI/hunter.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Game/Session/session_random.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/vulkan_renderer.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// A uniform whole number below n from one generator: the high half of output × n, drawn again while
// the low half falls in the uneven remainder.
} // namespace

// Nothing starts without a runtime, a held item and a candidate. The clip set needs a nonzero
// level, and the player clip needs a duration above zero; the negated comparison also rejects NaN.
void GameSession::startExecution(int32_t level) {
    if (!runtime || !runtime->heldItem || !executionCandidate)
        return;
    const EntityType& weapon = *runtime->heldItem;
    Hunter& victim = *executionCandidate;
    const std::string victimModel = hunterModelName(&victim);
    ExecutionSet set = Executions::clipSet(weapon, level, levelName, victimModel);
    if (set.level == 0 || !(player.clipDuration(set.playerClip) > 0.0f)) {
        std::cerr << "session: no execution " << level << " for " << weapon.name << " (clip '"
                  << set.playerClip << "')\n";
        return;
    }
    // The run is reset before it is filled in. The hand camera starts without shake and with all
    // four overlays on.
    execution = ExecutionRun{};
    runtime->handCamActive = true;
    runtime->handCamAimShake = HandCamShake{};
    runtime->handCamRollShake = HandCamShake{};
    runtime->handCamOverlays = {true, true, true, true};
    runtime->handCamOtherEffects = true;
    ExecutionRun& run = execution;
    run.victim = &victim;
    run.weaponType = &weapon;
    run.set = std::move(set);

    // Pig_BodF1 victims put the player 1.35 m behind instead of 1 m. The offset follows the
    // heading: a heading of 0 puts the player at feet.z + 1 for a 1 m offset.
    const float behind = Assets::iequals(victimModel, "Pig_BodF1") ? 1.35f : 1.0f;
    const Math::Vector3 feet = victim.feet();
    run.heading = victim.heading;
    run.victimSpot = feet;
    run.playerSpot = {feet.x + behind * std::sin(run.heading), feet.y,
                      feet.z + behind * std::cos(run.heading)};
    // The player's body centre is set above the spot, facing the victim's heading, and keeps the
    // current pitch.
    motion.place(run.playerSpot + Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f}, run.heading,
                 motion.pitch);
    run.length = player.clipDuration(run.set.playerClip);

    // Every record named by tvpName is scanned. Each one that yields tracks replaces the choice,
    // so the last matching record wins.
    for (const Assets::RecordFile::Record& block : runtime->timedVectorPairs.records) {
        if (!Assets::iequals(block.name, run.set.entry->tvpName))
            continue;
        std::vector<ExecutionCameraTrack> tracks = Executions::loadCameraTracks(block);
        if (!tracks.empty())
            run.track = std::move(tracks[uniformBelow(killRandom, static_cast<uint32_t>(tracks.size()))]);
    }

    // Levels 1 and 2 give type 0, level 3 gives 1, and level 4 or more gives 2.
    runtime->executionType = std::clamp(run.set.level - 2, 0, 2);
    runtime->startExecution(victim, run.victimSpot, run.heading, run.set.victimDamageClip);

    // Milestones are drawn before counting, so the execution is counted in initialised stats.
    if (!directorMilestonesDrawn)
        reportDirectorMilestones();
    // Counter 2 gains level + 2; for example, a level 3 execution adds 5.
    directorStats.countExecution(run.set.level);
    directorCounters[1] += 1;
    directorCounters[2] += run.set.level + 2;

    // The layer is stopped so the execution-hold pose does not overlay the execution clip.
    player.stopLayerAnimation();
    playPlayerClip(run.set.playerClip, false);
    actions.executing = true;
    actions.executionLevel = Executions::levelName(weapon, run.set.level);
    loadExecutionWeaponModel();
    executionCandidate = nullptr;
    playExecutionSound();
    std::cerr << "session: execution " << run.set.level << " of " << entityName(*runtime, &victim) << " with "
              << weapon.name << " (" << run.set.playerClip << ", " << run.length << " s, camera "
              << run.set.entry->tvpName << ", sound " << run.set.soundPath << ")\n";
}

// The model comes from the entry. The held weapon's model is used only when the entry has an
// animation but no model of its own. Without a name or a model library, nothing is loaded.
void GameSession::loadExecutionWeaponModel() {
    const EntityType::Execution& entry = *execution.set.entry;
    std::string name = entry.model;
    if (name.empty() && !entry.modelAnim.empty())
        name = execution.weaponType->model;
    if (name.empty())
        return;
    DffLibrary* library = sessionModelLibrary();
    if (!library)
        return;
    auto model = std::make_unique<Character>();
    Character::LoadOptions options;
    options.modelPath = library->path;
    options.library = library;
    options.clumpName = name;
    // The level's dictionary is loaded once with the world; a copy per execution would pile up in the
    // retired models.
    options.textures = runtime->levelWorld ? &runtime->levelWorld->textures : nullptr;
    // A failed load releases its renderer resources at once.
    if (!model->load(options, scene)) {
        destroyWeaponModel(std::move(model));
        return;
    }
    // The session's animations are attached so that modelAnim can be found.
    if (animations)
        model->animations.push_back(animations);
    if (!model->playAnimation(entry.modelAnim, true, 1.0f))
        std::cerr << "session: execution model " << name << " cannot play " << entry.modelAnim << "\n";
    model->setTransform(execution.playerSpot, execution.heading);
    // A model without bones is hidden and kept rather than used, and the held weapon stays in
    // view.
    if (model->boneCount == 0) {
        std::cerr << "session: execution model " << name << " has no skeleton; the held weapon stays\n";
        retireWeaponModel(std::move(model));
        return;
    }
    // Any earlier execution model is destroyed before it is replaced.
    if (executionWeaponModel)
        destroyWeaponModel(std::move(executionWeaponModel));
    executionWeaponModel = std::move(model);
}

// The mesh ids are collected while each mesh is released, then removed from the scene in one call.
// The model itself is freed when the parameter goes out of scope.
void GameSession::destroyWeaponModel(std::unique_ptr<Character> model) {
    // The renderer keys its per-mesh state by the mesh's address: release it before the memory can
    // hold another mesh.
    std::vector<uint32_t> ids;
    for (const Renderer::Mesh* mesh : model->meshes) {
        renderer.releaseMesh(*mesh);
        ids.push_back(mesh->id);
    }
    scene.removeIds(ids);
    for (uint32_t id : model->textures.ids())
        renderer.releaseTexture(id);
}

// The sound is read from audio/PC/EXECUTE under the game root. The request size is in bytes: the
// sample count times 2 for 16-bit samples.
void GameSession::playExecutionSound() {
    const EntityType& weapon = *execution.weaponType;
    if (execution.set.soundPath.empty()) {
        std::cerr << "session: no execution sound for " << weapon.name << "\n";
        return;
    }
    Assets::ValueOrStatus<Assets::PcmSound> sound = Assets::loadAdpcmFile(
        Engine::nativePath(options.gameRoot + "audio/PC/EXECUTE/" + execution.set.soundPath));
    if (!sound) {
        std::cerr << "session: execution sound: " << sound.error().message << "\n";
        return;
    }
    const Assets::PcmSound& pcm = sound.value();
    Audio::SoundRequest request;
    request.data = reinterpret_cast<const uint8_t*>(pcm.samples.data());
    request.size = pcm.samples.size() * sizeof(int16_t);
    request.format = 1;
    request.sampleRate = static_cast<int32_t>(pcm.sampleRate);
    request.priority = 1.0f;
    request.gain = 1.0f;
    request.pan = -1.0f;
    request.maxDistance = 30.0f;
    audio.play(request);
}

} // namespace Game
