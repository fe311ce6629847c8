#pragma once

#include "Audio/audio_engine.h"
#include "Game/Session/game_session.h"
#include "Game/Session/startup_options.h"
#include "Game/Tables/exe_tables.h"
#include "Game/World/asset_store.h"
#include "Renderer/vulkan_renderer.h"
#include "tests/support/player_rig.h"
#include "tests/support/test_level.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// A level session on the test level, headless: the renderer is never opened and the audio engine
// stays closed. The player is the rig model (levels/GLOBAL/rig.dff) with the test level's
// allanims.ifp made of `clips`; the executable's pack path names the test level's pack meanwhile.
class TestLevelSession {
public:
    TestLevelSession();
    ~TestLevelSession();

    TestLevel level; // its files may be changed before load
    std::vector<RigClip> clips{{"Stand", 2.0f, 0.0f, 0.0f}};
    Game::StartupOptions options;
    Renderer::VulkanRenderer renderer;
    Audio::AudioEngine audio;
    Game::AssetStore assets;
    std::unique_ptr<Game::GameSession> session;

    static Game::SessionStart levelSetup() {
        Game::SessionStart setup;
        setup.level = TestLevel::kName;
        return setup;
    }
    // Writes the level and the rig (once), builds a new session and loads it; returns the lines the
    // load wrote to std::cerr.
    std::string load(const Game::SessionStart& setup = levelSetup());
    // Only the lines starting with the prefix.
    static std::string linesOf(const std::string& log, const std::string& prefix);

private:
    Game::ExeTables m_savedTables = Game::ExeTables::instance();
    bool m_written = false;
};

} // namespace TestSupport
