#pragma once

#include "Audio/audio_engine.h"
#include "Game/Session/game_session.h"
#include "Game/Tables/exe_tables.h"
#include "Game/World/asset_store.h"
#include "Renderer/vulkan_renderer.h"
#include "bench/quiet_streams.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/temp_dir.h"

#include <functional>
#include <memory>

namespace Bench {

// One session on a freshly written sample root's level, without its intro, loaded once per program;
// `adjust` changes the start-up options before that load (later calls' `adjust` is not used).
inline Game::GameSession& sampleLevelSession(const std::function<void(Game::StartupOptions&)>& adjust = {}) {
    static TestSupport::TempDir root;
    static Game::StartupOptions options;
    static Renderer::VulkanRenderer renderer;
    static Audio::AudioEngine audio;
    static Game::AssetStore assets;
    static std::unique_ptr<Game::GameSession> session = [&adjust] {
        TestSupport::writeSampleRoot(root.path());
        Game::ExeTables tables = Game::ExeTables::instance();
        tables.tuningPackPath = TestSupport::sampleTuningPackPath();
        Game::ExeTables::assign(std::move(tables));
        options.gameRoot = root.str();
        options.cutscene = false;
        if (adjust)
            adjust(options);
        auto made = std::make_unique<Game::GameSession>(options, renderer, audio, assets);
        Game::SessionStart setup;
        setup.level = TestSupport::sampleLevelName();
        QuietStreams quiet;
        made->load(setup);
        return made;
    }();
    return *session;
}

} // namespace Bench
