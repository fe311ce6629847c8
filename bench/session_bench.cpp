// The level session's whole load on the sample root, headless (a renderer that is never opened, the
// audio engine closed): construct, load and destroy, beside the two loads it is built around, the
// asset store's level load with the collision world it needs and the level runtime's load alone.
// The difference is what the session adds: the character, its animations, the settling, the HUD
// art, the font and speech tables, the intro's first frame and the teardown. Also one frame of play
// beside the level runtime's update alone, the per-frame render list and locomotion steps, and the
// intro's open beside reading its file.
#include "Assets/read_file.h"
#include "Audio/audio_engine.h"
#include "Game/AI/hunter.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/Session/director_stats.h"
#include "Game/Session/game_session.h"
#include "Game/Sound/cutscene_player.h"
#include "Game/Tables/exe_tables.h"
#include "Game/World/asset_store.h"
#include "Game/World/collision_world.h"
#include "Renderer/overlay_screen.h"
#include "Renderer/rgba_image.h"
#include "Renderer/vulkan_renderer.h"
#include "bench/quiet_streams.h"
#include "bench/side_by_side.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/temp_dir.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

// The sample root, written once, with the executable's pack path pointing at its pack.
struct SampleRoot {
    TestSupport::TempDir root;
    std::string level = TestSupport::sampleLevelName();
    SampleRoot() {
        TestSupport::writeSampleRoot(root.path());
        Game::ExeTables tables = Game::ExeTables::instance();
        tables.tuningPackPath = TestSupport::sampleTuningPackPath();
        Game::ExeTables::assign(std::move(tables));
    }
    std::string folder() const { return root.str() + "levels/" + level + "/"; }
};

SampleRoot& sample() {
    static SampleRoot root;
    return root;
}

using Bench::QuietStreams;

void sessionLoad(benchmark::State& state) {
    SampleRoot& root = sample();
    Game::StartupOptions options;
    options.gameRoot = root.root.str();
    Renderer::VulkanRenderer renderer;
    Audio::AudioEngine audio;
    Game::SessionStart setup;
    setup.level = root.level;
    for (auto _ : state) {
        QuietStreams quiet;
        Game::AssetStore assets; // as the reference: nothing kept from the last round
        Game::GameSession session(options, renderer, audio, assets);
        session.load(setup);
        quiet.sink.str({});
    }
}

void levelAndRuntimeLoad(benchmark::State& state) {
    SampleRoot& root = sample();
    for (auto _ : state) {
        QuietStreams quiet;
        Renderer::Scene scene;
        Game::AssetStore assets;
        assets.loadLevel(root.folder(), scene, nullptr, nullptr);
        Game::CollisionWorld collision;
        collision.build(root.folder(), *assets.levelWorld);
        auto runtime = std::make_unique<Game::LevelRuntime>();
        Game::LevelRuntime::Setup setup;
        setup.levelName = root.level;
        setup.levelFolder = root.folder();
        setup.packPath = root.root.str() + Game::ExeTables::instance().tuningPackPath;
        setup.gameRoot = root.root.str();
        setup.world = assets.levelWorld.get();
        setup.collision = &collision;
        setup.scene = &scene;
        runtime->load(setup);
        runtime.reset();
        assets.unloadLevel(scene, nullptr);
        quiet.sink.str({});
    }
}

// One loaded session for the per-frame cases, with the sample executable's font texture.
Game::GameSession& loadedSession() {
    static Game::StartupOptions options;
    static Renderer::VulkanRenderer renderer;
    static Audio::AudioEngine audio;
    static Game::AssetStore assets;
    static std::unique_ptr<Game::GameSession> session = [] {
        SampleRoot& root = sample();
        Game::ExeTables tables = Game::ExeTables::instance();
        tables.fontTexture = "fontA";
        Game::ExeTables::assign(std::move(tables));
        options.gameRoot = root.root.str();
        options.cutscene = false; // no intro in front of the overlay
        auto made = std::make_unique<Game::GameSession>(options, renderer, audio, assets);
        Game::SessionStart setup;
        setup.level = root.level;
        QuietStreams quiet;
        made->load(setup);
        return made;
    }();
    return *session;
}

// The render list under the camcorder overlay (band, 512 noise quads, time code, dot and "REC").
void renderListCamcorder(benchmark::State& state) {
    Game::GameSession& session = loadedSession();
    session.renderState.executionVictim = session.runtime->hunters.front().get();
    session.runtime->handCamOverlays = {true, true, true, true};
    std::vector<Renderer::UiQuad> quads;
    size_t count = 0;
    for (auto _ : state) {
        quads.clear();
        session.clock += 0.016;
        session.buildRenderList(quads);
        count = quads.size();
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["quads"] = double(count);
    session.renderState.executionVictim = nullptr;
}

// The reference: as many quads appended in a bare loop.
void appendQuads(benchmark::State& state) {
    std::vector<Renderer::UiQuad> quads;
    constexpr size_t kCount = 2 + 512 + 1 + 12 + 3 + 1 + 3;
    for (auto _ : state) {
        quads.clear();
        for (size_t i = 0; i < kCount; ++i) {
            Renderer::UiQuad q;
            q.rect = {float(i) / 512.0f, 0.0f, 1.0f, 1.0f};
            q.uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
            q.colour = uint32_t(i);
            quads.push_back(q);
        }
        benchmark::DoNotOptimize(quads.data());
    }
}

// The locomotion clip and the footstep phase of one frame, beside the body's own step.
void locomotion(benchmark::State& state) {
    Game::GameSession& session = loadedSession();
    Game::PlayerInput input;
    input.moveForward = 1.0f;
    input.moveRight = 0.3f;
    session.motion.state = 1;
    session.motion.velocity = {0.0f, 0.0f, -5.0f};
    session.grounded = true;
    for (auto _ : state) {
        session.player.main.time += 0.016f;
        session.updateLocomotion(input);
        session.updateLocomotionPhase(0.016f);
    }
}

void motionStep(benchmark::State& state) {
    Game::PlayerMotion motion;
    Game::PlayerInput input;
    input.moveForward = 1.0f;
    input.moveRight = 0.3f;
    for (auto _ : state)
        benchmark::DoNotOptimize(motion.step(0.016f, input, true));
}

// ---- Director: one tally update per frame, a checkpoint of the sample level and a long subtitle file.

// Alternating alerts, safe-zone stays and kills over scene 0's milestones.
void directorUpdate(benchmark::State& state) {
    Game::DirectorStats stats;
    std::mt19937 generator(Game::GameSession::kDirectorSeed);
    stats.init(0, 12, generator, {});
    Game::DirectorStats::Input input;
    input.dt = 1.0f / 60.0f;
    uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        input.alerted = (frame & 1023) < 300;
        input.inSafeZone = (frame & 511) > 200;
        if ((frame & 4095) == 0)
            stats.countKill();
        benchmark::DoNotOptimize(stats.update(input));
    }
}

// The reference: the same clock and episode counting written as a bare loop body.
void tallyLoop(benchmark::State& state) {
    float clock = 0.0f, calmUntil = -1.0f;
    bool active = false;
    int32_t alerts = 0;
    uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        clock += 1.0f / 60.0f;
        const bool alerted = (frame & 1023) < 300;
        if (alerted && !active) {
            alerts += calmUntil < 0.0f || clock >= calmUntil;
            active = true;
        } else if (!alerted && active) {
            active = false;
            calmUntil = clock + 10.0f;
        }
        benchmark::DoNotOptimize(alerts);
    }
}

void takeCheckpoint(benchmark::State& state) {
    Game::GameSession& session = loadedSession();
    for (auto _ : state)
        benchmark::DoNotOptimize(session.takeCheckpoint());
}

// The reference: the runtime's two snapshots that the checkpoint is built around.
void worldAndScriptSnapshot(benchmark::State& state) {
    Game::GameSession& session = loadedSession();
    const Game::PlayerSnapshot snapshot = session.playerSnapshot();
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.runtime->worldSnapshot(snapshot.position, snapshot.facing,
                                                                session.runtime->playerHealth));
        benchmark::DoNotOptimize(session.runtime->scriptStateSnapshot());
    }
}

const std::string& longSubtitleVideo() {
    static const std::string video = [] {
        const std::string path = sample().root.str() + "long.bik";
        std::ofstream file(Game::GameSession::subtitlePathFor(path));
        file << 10000 << "\n";
        for (int i = 0; i < 10000; ++i)
            file << "LINE" << i << " " << i * 3 << " " << i * 3 + 40 << "\n";
        return path;
    }();
    return video;
}

void loadSubtitles(benchmark::State& state) {
    Game::GameSession& session = loadedSession();
    const std::string& video = longSubtitleVideo();
    for (auto _ : state) {
        QuietStreams quiet;
        session.loadVideoSubtitles(video);
        benchmark::DoNotOptimize(session.subtitleCues.data());
    }
    session.subtitleCues.clear();
}

// The reference: reading the file's bytes.
void readSubtitleBytes(benchmark::State& state) {
    const std::string path = Game::GameSession::subtitlePathFor(longSubtitleVideo());
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
}

// The intro's open as the session's load does it: a new player reads the sample movie, decodes and
// shows frame 0, decodes the first sound packet and is destroyed, beside the reference that only
// reads the file. The difference is the open's own work.
class DiscardedOverlay : public Renderer::OverlayScreen {
public:
    void setOverlayImage(const Renderer::RgbaImage& image) override { benchmark::DoNotOptimize(&image); }
    void clearOverlayImage() override {}
};

std::string sampleIntroPath() {
    SampleRoot& root = sample();
    return root.folder() + root.level + ".bik";
}

void introOpen(benchmark::State& state) {
    const std::string path = sampleIntroPath();
    DiscardedOverlay overlay;
    QuietStreams quiet;
    for (auto _ : state) {
        Game::CutscenePlayer player;
        if (!player.open(path, overlay)) {
            state.SkipWithError("the sample intro did not open");
            return;
        }
        quiet.sink.str({});
    }
}

void introRead(benchmark::State& state) {
    const std::string path = sampleIntroPath();
    for (auto _ : state) {
        Assets::FileBytesResult read = Assets::readFileBytes(path);
        if (!read) {
            state.SkipWithError("the sample intro did not read");
            return;
        }
        benchmark::DoNotOptimize(read.value().data());
    }
}

// One frame of play at 60 Hz on the loaded sample level, headless: input, the player's move, the level
// runtime, the character, the camera, the sounds and the music (budget: 0.3 ms), beside the level
// runtime's own update of the same frame.
void sessionFrame(benchmark::State& state) {
    Game::GameSession& session = loadedSession();
    QuietStreams quiet;
    for (auto _ : state) {
        session.update(1.0f / 60.0f);
        quiet.sink.str({});
    }
}

void runtimeFrame(benchmark::State& state) {
    Game::GameSession& session = loadedSession();
    const Game::PlayerSnapshot snapshot = session.runtime->playerSnapshot;
    QuietStreams quiet;
    for (auto _ : state) {
        session.runtime->update(1.0f / 60.0f, snapshot);
        quiet.sink.str({});
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("RenderListCamcorder", renderListCamcorder)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("AppendQuadsLoop", appendQuads)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LocomotionAndPhase", locomotion)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("MotionStep", motionStep)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DirectorUpdate", directorUpdate);
    benchmark::RegisterBenchmark("TallyLoop", tallyLoop);
    benchmark::RegisterBenchmark("TakeCheckpoint_Sample", takeCheckpoint)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WorldAndScriptSnapshot_Sample", worldAndScriptSnapshot)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LoadVideoSubtitles_10k", loadSubtitles)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ReadSubtitleBytes_10k", readSubtitleBytes)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("IntroOpen_Sample", introOpen)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("IntroRead_Sample", introRead)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SessionFrame_Sample", sessionFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RuntimeFrame_Sample", runtimeFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SessionLoad_Sample", sessionLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LevelAndRuntimeLoad_Sample", levelAndRuntimeLoad)
        ->Unit(benchmark::kMillisecond);
    return Bench::runSideBySide(argc, argv,
                                {{"SessionLoad_Sample", "LevelAndRuntimeLoad_Sample"},
                                 {"RenderListCamcorder", "AppendQuadsLoop"},
                                 {"LocomotionAndPhase", "MotionStep"},
                                 {"DirectorUpdate", "TallyLoop"},
                                 {"TakeCheckpoint_Sample", "WorldAndScriptSnapshot_Sample"},
                                 {"LoadVideoSubtitles_10k", "ReadSubtitleBytes_10k"},
                                 {"IntroOpen_Sample", "IntroRead_Sample"},
                                 {"SessionFrame_Sample", "RuntimeFrame_Sample"}});
}
