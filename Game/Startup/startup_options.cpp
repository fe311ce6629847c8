/*
 * Works out where the game's files are at start-up: the game root, the config folder's keymap and
 * script constants files, the per-user folder and the default save output, all gathered into one
 * StartupOptions.
 */
#include "Game/Startup/startup_options.h"

#include "Game/Startup/paths.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace Game {

namespace {

std::string findGameRoot() {
    // A non-empty TAVOMIRE_GAME_ROOT wins outright, without any check that it holds a game; an
    // empty value counts as unset.
    if (const char* env = std::getenv("TAVOMIRE_GAME_ROOT"); env && *env)
        return withTrailingSlash(env);
    fs::path exeDir = executableDirectory();
    if (!exeDir.empty()) {
        std::string dir = exeDir.generic_string();
        if (isGameRoot(dir))
            return withTrailingSlash(dir);
    }
    return withTrailingSlash(TAVOMIRE_DEFAULT_GAME_ROOT);
}

std::string findConfigFolder() {
    fs::path exeDir = executableDirectory();
    std::error_code ec;
    // The error_code form keeps an unreadable folder from throwing; such a folder counts as
    // absent, and the fallback is used.
    if (!exeDir.empty() && fs::is_directory(exeDir / "config", ec))
        return (exeDir / "config").generic_string() + "/";
    return withTrailingSlash(TAVOMIRE_FALLBACK_CONFIG_DIR);
}

} // namespace

StartupOptions resolvePaths() {
    StartupOptions options;
    options.gameRoot = findGameRoot();
    options.level = defaultLevelName();
    std::string config = findConfigFolder();
    options.keymap = config + "keymap.txt";
    options.scriptConstants = config + "script_constants.txt";
    options.userDir = perUserFolder();
    options.saveOut = defaultSaveOutPath();
    return options;
}

} // namespace Game
