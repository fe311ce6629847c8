#pragma once

#include "Audio/audio_engine.h"
#include "Game/Session/game_session.h"
#include "Game/Tables/exe_tables.h"
#include "Game/World/asset_store.h"
#include "Renderer/vulkan_renderer.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace TestSupport {

// The sample level of the sample root at `options.gameRoot`, loaded into a session over a renderer
// that was never opened and a closed audio engine. The executable's tables name the sample's tuning
// pack for the load only; what the load prints is kept in `log` instead of shown.
struct HeadlessSampleLevel {
    Game::StartupOptions options;
    Renderer::VulkanRenderer renderer;
    Audio::AudioEngine audio;
    Game::AssetStore assets;
    std::unique_ptr<Game::GameSession> session;
    std::string log; // the load's standard error

    explicit HeadlessSampleLevel(Game::StartupOptions startup) : options(std::move(startup)) {
        Game::SessionStart setup;
        setup.level = sampleLevelName();
        const Game::ExeTables saved = Game::ExeTables::instance();
        Game::ExeTables tables = saved;
        tables.tuningPackPath = sampleTuningPackPath();
        Game::ExeTables::assign(std::move(tables));
        session = std::make_unique<Game::GameSession>(options, renderer, audio, assets);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        session->load(setup);
        Game::ExeTables::assign(Game::ExeTables(saved));
        log = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
};

} // namespace TestSupport
