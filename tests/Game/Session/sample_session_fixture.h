#pragma once

#include "Audio/audio_engine.h"
#include "Game/Saves/game_settings.h"
#include "Game/Session/game_session.h"
#include "Game/Session/test_hooks.h"
#include "Game/Tables/exe_tables.h"
#include "Game/World/asset_store.h"
#include "Renderer/vulkan_renderer.h"
#include "tests/support/sample_bindings.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SessionTests {

// What the step writes to std::cerr.
inline std::string logOf(const std::function<void()>& step) {
    return TestSupport::stderrOf(step);
}

// One sample root per test program; each fixture loads its own session on it.
inline const std::string& sampleRoot() {
    static TestSupport::TempDir dir;
    static const bool written = (TestSupport::writeSampleRoot(dir.path()), true);
    (void)written;
    static const std::string root = dir.str();
    return root;
}

// A session on the sample level (scene 1 of its level list) over a renderer that was never opened and
// a closed audio engine, with the sample's key bindings; no key or button is held unless the test says.
struct SampleSession {
    Game::StartupOptions options;
    Renderer::VulkanRenderer renderer;
    Audio::AudioEngine audio;
    Game::AssetStore assets;
    Game::ExeTables savedTables = Game::ExeTables::instance();
    Game::GameSettings settings;
    std::unique_ptr<Game::GameSession> session;
    std::array<uint8_t, 512> keyboard{};
    uint32_t mouseButtons = 0;

    explicit SampleSession(bool intro = false, const std::string& saveOut = {}) {
        Game::ExeTables tables = savedTables;
        tables.tuningPackPath = TestSupport::sampleTuningPackPath();
        Game::ExeTables::assign(std::move(tables));
        Game::SessionTestHooks::reset();
        options.gameRoot = sampleRoot();
        options.width = 640;
        options.height = 480;
        options.cutscene = intro;
        options.mouseLook = false;
        options.saveOut = saveOut;
        std::array<uint8_t, 608> bindings{};
        TestSupport::writeSampleKeyBindings(bindings);
        for (size_t i = 0; i < settings.keyBindings.size(); ++i)
            settings.keyBindings[i] =
                static_cast<int32_t>(bindings[4 * i] | bindings[4 * i + 1] << 8 | bindings[4 * i + 2] << 16 |
                                     static_cast<uint32_t>(bindings[4 * i + 3]) << 24);
        options.settings = &settings;
        session = std::make_unique<Game::GameSession>(options, renderer, audio, assets);
        session->readDevices = [this] {
            return Game::GameSession::Devices{{keyboard, mouseButtons, 0}, {}, {}};
        };
        Game::SessionStart setup;
        setup.level = TestSupport::sampleLevelName();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        session->load(setup);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
    ~SampleSession() {
        testing::internal::CaptureStdout();
        session.reset();
        testing::internal::GetCapturedStdout();
        Game::ExeTables::assign(Game::ExeTables(savedTables));
        Game::SessionTestHooks::reset();
    }
};

// The quads the session draws this frame.
inline std::vector<Renderer::UiQuad> renderListOf(Game::GameSession& s) {
    std::vector<Renderer::UiQuad> quads;
    s.buildRenderList(quads);
    return quads;
}

// The movement stick pushed `right` and `forward` (each -1 to 1).
inline Game::PlayerInput stick(float right, float forward) {
    Game::PlayerInput input;
    input.moveRight = right;
    input.moveForward = forward;
    return input;
}

} // namespace SessionTests
