/*
 * Starts the game: it builds the start-up options from defaults, the command line and the
 * environment, then checks the game folder and extracts the base executable's tables into the user
 * folder. It then picks a display and mode, and brings up the renderer, audio, assets, settings,
 * front end, input and save slots before handing control to the frame loop. The options object is
 * filled step by step and read by later steps, so the numbered steps must keep their order.
 * Settings, progress and save slots live in main's frame and are handed to the front end by
 * pointer, so they outlive the loop; settings are saved after it returns.
 */
#include "Audio/audio_engine.h"
#include "Engine/input.h"
#include "Engine/sdl_events.h"
#include "Engine/sdl_video.h"
#include "Game/FrontEnd/frontend.h"
#include "Game/FrontEnd/perf_overlay.h"
#include "Game/Saves/game_settings.h"
#include "Game/Saves/save_file.h"
#include "Game/Saves/save_slots.h"
#include "Game/Saves/scene_progress.h"
#include "Game/Session/game_session.h"
#include "Game/Session/startup_options.h"
#include "Game/Startup/command_line.h"
#include "Game/Startup/launcher.h"
#include "Game/Startup/main_loop.h"
#include "Game/Startup/paths.h"
#include "Game/Startup/settings_file.h"
#include "Game/Startup/test_run_switches.h"
#include "Game/Startup/video_modes.h"
#include "Game/Tables/exe_tables.h"
#include "Game/World/asset_store.h"
#include "Renderer/vulkan_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A start-up failure the player must see: the console line and SDL's error box.
int fatal(const std::string& message) {
    // The 1 returned becomes main's exit code through each return fatal(...).
    std::cerr << "main: " << message << "\n";
    Engine::Sdl::showErrorMessageBox("Tavomire", message);
    return 1;
}

// Tests presence only: a variable set to an empty value still counts, since getenv then returns a
// non-null pointer.
bool environmentSet(const char* name) {
    return std::getenv(name) != nullptr;
}

} // namespace

// Exit codes: 2 for a bad command line or test-run switch, 1 when the game data, its tables or the
// renderer cannot be set up, and 0 for help, for closing the launcher and after the frame loop
// ends.
int main(int argc, char** argv) {
    // 1-2. Options: defaults and folders, then the command line.
    Game::StartupOptions options = Game::resolvePaths();
    {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        bool help = false;
        if (auto error = Game::parseCommandLine(arguments, options, help)) {
            // The usage text follows the error on the error stream, while a help request prints it
            // to standard output and exits with 0.
            std::cerr << "main: " << *error << "\n" << Game::printUsage();
            return 2;
        }
        if (help) {
            std::cout << Game::printUsage();
            return 0;
        }
    }

    // Automated runs' switches (test_run_switches.h): a malformed one ends the run before it starts.
    const Game::ParsedTestRunSwitches testRun = Game::testRunSwitchesFromEnvironment();
    if (testRun.error) {
        std::cerr << "main: " << *testRun.error << "\n";
        return 2;
    }

    // 3. The game data.
    std::cerr << "main: game root " << options.gameRoot << "\n";
    if (!Game::isGameRoot(options.gameRoot)) {
        return fatal("The game data was not found in\n" + options.gameRoot +
                     "\n\nPut Tavomire in the game's folder (next to its executable, with levels, audio and "
                     "pictures), or start it with --game-root <folder> or TAVOMIRE_GAME_ROOT.");
    }

    // 4. The tables of the base game's executable.
    {
        // userDir is joined without adding a separator, so the tables land in an exe_tables
        // subfolder only when userDir ends in one.
        const std::string outputFolder = options.userDir + "exe_tables/";
        auto found = Game::ExeTables::findInGameRoot(options.gameRoot);
        if (!found.ok)
            return fatal(found.error);
        if (!Game::ExeTables::writeFiles(found.tables, outputFolder))
            return fatal("Cannot write to " + outputFolder);
        std::cerr << "main: tables from " << found.tables.exePath << "\n";
        // The speech and animation paths now name the copies just written, so later steps read
        // those files.
        options.directorSpeech = outputFolder + "director_speech.txt";
        options.hunterSpeech = outputFolder + "hunter_speech.txt";
        options.pedAnims = outputFolder + "ped_anims.txt";
        // A save folder already set by the earlier steps wins; only an empty one is filled from
        // the folder names the tables carry.
        if (options.saveDir.empty())
            options.saveDir = Game::baseGameSaveFolder(found.tables.saveFolder, found.tables.saveSubfolder);
        // The tables are moved into the shared instance last, since the lines above still read
        // found.tables; the launcher reaches the executable path through that instance.
        Game::ExeTables::assign(std::move(found.tables));
    }

    // 5-8. Displays, the saved choice, the launcher and the window.
    Renderer::WindowConfig window;
    // 800×600 is the window's own size; the renderer is opened at options.width by options.height,
    // which a full-screen mode below replaces.
    window.width = 800;
    window.height = 600;
    window.validation = options.validation;
    {
        std::vector<Game::DisplayInfo> displays = Game::Launcher::enumerateDisplays();
        const std::string videoCfg = options.userDir + "video.cfg";
        Game::DisplayChoice choice = Game::VideoModes::loadChoice(videoCfg).value_or(Game::DisplayChoice{});
        // Only launcher mode 0 shows the launcher; closing it without a pick exits with 0 before
        // any window opens, and a pick is saved for the next start, with a failed save only
        // logged.
        if (options.launcherMode == 0) {
            auto picked = Game::Launcher::run(Game::ExeTables::instance().exePath, displays, choice);
            if (!picked)
                return 0;
            choice = *picked;
            if (!Game::VideoModes::saveChoice(videoCfg, choice))
                std::cerr << "main: could not save " << videoCfg << "\n";
        }
        if (!displays.empty()) {
            int32_t last = static_cast<int32_t>(displays.size()) - 1;
            // The clamp keeps a stale saved index in range: a saved display 3 with two displays
            // found picks index 1, and a negative one picks 0.
            const Game::DisplayInfo& display = displays[std::clamp(choice.displayIndex, 0, last)];
            window.display = static_cast<uint32_t>(display.id);
            std::string modeText = "windowed";
            // Launcher mode 2 stays windowed; any other mode goes full screen at the matched mode,
            // if the display reports any.
            if (options.launcherMode != 2) {
                std::vector<Game::ScreenMode> modes = Game::VideoModes::screenModes(display.modes);
                if (!modes.empty()) {
                    const Game::ScreenMode& mode = modes[Game::VideoModes::matchMode(modes, choice)];
                    window.fullscreen = true;
                    window.refreshRate = Game::VideoModes::refreshRate(display.modes, mode);
                    options.width = mode.width;
                    options.height = mode.height;
                    modeText = Game::VideoModes::modeText(mode.width, mode.height, 32);
                }
            }
            std::cerr << "main: display " << display.adapter << " (" << display.name << "), " << modeText
                      << "\n";
        }
    }

    // 9. Renderer.
    Renderer::VulkanRenderer renderer;
    renderer.pipelineCachePath = options.userDir + "pipeline.cache";
    // A renderer failure ends start-up with 1 after a console line only, without the error box
    // fatal shows.
    if (!renderer.open(options.width, options.height, window)) {
        std::cerr << "main: Vulkan initialisation failed\n";
        return 1;
    }
    renderer.warmUpScreen();

    // 10-11. Audio engine (a failure reports itself), asset store and sound bank.
    Audio::AudioEngine audio;
    audio.init();
    Game::AssetStore assets;
    assets.loadSfxBank(options.gameRoot);

    // 12. Settings. Without a save folder nothing is read from or written to the file-system root.
    const bool haveSaveFolder = !options.saveDir.empty();
    // With an empty save folder this path would be /Settings.dat, which is why each use of it is
    // guarded by haveSaveFolder.
    const std::string settingsPath = options.saveDir + "/Settings.dat";
    if (!haveSaveFolder)
        std::cerr << "main: no save folder; Settings.dat and the save slots are not used\n";
    Game::GameSettings settings;
    Game::SettingsStart settingsStart;
    // settingsStart keeps what loading returned and goes back to saveSettings at shutdown.
    if (haveSaveFolder)
        settingsStart = Game::loadSettings(settings, settingsPath, std::cerr);
    // The copied options block is what the front end is pointed at below, and it is written back
    // into settings at shutdown.
    options.settings = &settings;
    options.optionsBlock = settings.options;

    // 13. Front end.
    Game::Frontend frontend;
    if (!frontend.load(options.gameRoot, options.saveDir))
        std::cerr << "main: WARNING - frontend assets incomplete\n";
    // Height over width: 0.75 for 800×600, 0.5625 for a 1920×1080 full-screen mode.
    frontend.aspect = static_cast<float>(options.height) / static_cast<float>(options.width);
    frontend.setLanguage(&options.optionsBlock);
    frontend.settings = &settings;
    // The front end and the input layer both hold raw pointers into settings.padBindings, so
    // settings must stay alive for as long as either uses them.
    frontend.padBindings = settings.padBindings.data();

    // 14. Input.
    Engine::Sdl::initGamepadSubsystem();
    Engine::Input::setPadBindings(settings.padBindings.data());
    if (environmentSet("TAVOMIRE_VPAD"))
        Engine::Input::attachVirtualPad();
    if (environmentSet("TAVOMIRE_REMAP"))
        frontend.enterPage(16);

    // 15-17. Scene progress, save slots, no session yet.
    Game::SceneProgress progress;
    progress.unlockAll = options.unlockAll;
    frontend.progress = &progress;
    Game::SaveSlots saveSlots;
    saveSlots.setPaths(haveSaveFolder ? options.saveDir : std::string());
    saveSlots.settings = &settings;
    frontend.saveSlots = &saveSlots;
    Game::SessionStart currentSetup;
    std::unique_ptr<Game::GameSession> session;
    std::shared_ptr<Game::SaveFile> lastCheckpoint;
    Game::SessionStarter startSession{frontend, progress, currentSetup, renderer,      session,
                                      options,  audio,    assets,       lastCheckpoint};

    // 18. First screen.
    if (options.characterOnly) {
        // Character-only mode is checked first, so it wins over a level start; with neither, no
        // session starts here.
        Game::SessionStart setup;
        setup.level = options.level;
        setup.characterOnly = true;
        startSession(setup);
    } else if (options.startLevel) {
        Game::SessionStart setup;
        setup.level = options.level;
        setup.savePath = options.save;
        startSession(setup);
    }

    // 19. The frame loop.
    Game::PerfOverlay overlay;
    overlay.enabled = options.perf;
    Game::runMainLoop(startSession, overlay, Engine::Sdl::ticksNS(), testRun.switches);

    // Shutdown.
    settings.options = options.optionsBlock;
    // The options block was copied back into settings just before, so the saved file includes
    // changes made while running.
    if (haveSaveFolder)
        Game::saveSettings(settings, settingsStart, std::cerr);
    // The session is released before the renderer and audio engine that were handed to its starter
    // are shut down.
    session.reset();
    renderer.shutdown();
    audio.shutdown();
    return 0;
}
