/*
 * Resolves the folders the game starts with from environment variables and the executable's
 * folder, each search ending in a built-in fallback. resolvePaths collects them into
 * StartupOptions and takes the keymap and script-constants files from the config folder.
 */
#include "Game/Startup/paths.h"

#include "Engine/paths.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace Game {

namespace {

// An unset variable and an empty one both count as absent, so an empty value never blocks a later
// candidate.
const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Candidates in order: TAVOMIRE_GAME_ROOT, taken without checking its contents; the executable's
// folder, only if it passes isGameRoot; then the built-in default, also unchecked.
std::string findGameRoot() {
    if (const char* env = std::getenv("TAVOMIRE_GAME_ROOT"); env && *env)
        return Engine::withTrailingSlash(env);
    fs::path exeDir = Engine::executableDirectory();
    if (!exeDir.empty()) {
        std::string dir = exeDir.generic_string();
        if (isGameRoot(dir))
            return Engine::withTrailingSlash(dir);
    }
    return Engine::withTrailingSlash(TAVOMIRE_DEFAULT_GAME_ROOT);
}

std::string findConfigFolder() {
    fs::path exeDir = Engine::executableDirectory();
    std::error_code ec;
    // The error_code overload makes an unreadable folder count as missing instead of throwing.
    if (!exeDir.empty() && fs::is_directory(exeDir / "config", ec))
        return (exeDir / "config").generic_string() + "/";
    return Engine::withTrailingSlash(TAVOMIRE_FALLBACK_CONFIG_DIR);
}

} // namespace

bool isGameRoot(const std::string& root) {
    if (root.empty())
        return false;
    // All three subfolders must exist; the first missing one ends the check.
    for (const char* name : {"levels", "audio", "pictures"}) {
        if (!isDirectory(fs::path(Engine::nativePath(Engine::withTrailingSlash(root) + name))))
            return false;
    }
    return true;
}

// For example, with no APPDATA and XDG_CONFIG_HOME=/x the result is "/x/Tavomire/".
std::string perUserFolder() {
    fs::path base;
    if (const char* appData = environment("APPDATA"))
        base = appData;
    else if (const char* xdg = environment("XDG_CONFIG_HOME"))
        base = xdg;
    else if (const char* home = environment("HOME"))
        base = fs::path(home) / ".config";
    else
        return "./";
    return Engine::withTrailingSlash((base / "Tavomire").generic_string());
}

std::string baseGameSaveFolder(const std::string& firstName, const std::string& secondName) {
    // USERPROFILE is tried before HOME; unlike perUserFolder, the result has no trailing slash.
    const char* home = environment("USERPROFILE");
    if (!home)
        home = environment("HOME");
    if (!home)
        return {};
    return (fs::path(home) / "Documents" / firstName / secondName).generic_string();
}

std::string defaultSaveOutPath() {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    // An unknown temporary folder falls back to the current folder.
    if (ec)
        tmp = ".";
    return (tmp / "TAVOMIRE.SAV").generic_string();
}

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
