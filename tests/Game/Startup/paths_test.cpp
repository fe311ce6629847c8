/*
 * Tests the start-up path helpers: whether a folder counts as a game root, where the per-user and
 * base-game save folders come from given the environment, and how resolvePaths picks the game
 * root. ScopedEnv changes environment variables for one test and puts back their earlier values
 * when it is destroyed. This keeps the tests that depend on APPDATA, HOME and the other variables
 * from affecting one another.
 */
#include "Game/Startup/paths.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using TestSupport::TempDir;

namespace {

// Sets or removes environment variables for one test and restores them afterwards.
class ScopedEnv {
public:
    // Each call records the name's current value before changing it. Setting the same name twice
    // therefore saves both the value from before the test and the value from the first call. A
    // null value removes the variable.
    void set(const char* name, const char* value) {
        remember(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // The saved list is walked backwards, so a name changed several times gets its oldest
        // saved value last, and that value is what remains. For example, APPDATA saved as unset
        // and then as "/appdata" ends unset.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    void remember(const char* name) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    // Each entry pairs a variable name with its value before the change (nullopt when it was not
    // set), in the order the changes were made.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace

// A root needs the folders levels, audio and pictures. A regular file named pictures does not
// count, and the folder names match in any letter case.
TEST(Paths, IsGameRootNeedsThreeFolders) {
    TempDir dir;
    EXPECT_FALSE(Game::isGameRoot(""));
    EXPECT_FALSE(Game::isGameRoot(dir.str()));
    dir.mkdir("levels");
    dir.mkdir("audio");
    dir.write("pictures", std::string("a file, not a folder"));
    EXPECT_FALSE(Game::isGameRoot(dir.str()));
    std::filesystem::remove(dir.file("pictures"));
    dir.mkdir("Pictures"); // any letter case, as the base game's files
    EXPECT_TRUE(Game::isGameRoot(dir.str()));
    EXPECT_TRUE(Game::isGameRoot(dir.path().string())); // no trailing separator
}

// The per-user folder comes from APPDATA, then XDG_CONFIG_HOME, then HOME plus .config, and falls
// back to "./" when none is set. The base-game save folder prefers USERPROFILE over HOME, puts
// Documents under either, and is empty when both are unset.
TEST(Paths, UserAndSaveFolders) {
    ScopedEnv env;
    env.set("APPDATA", "/appdata");
    EXPECT_EQ(Game::perUserFolder(), "/appdata/Tavomire/");
    env.set("APPDATA", nullptr);
    env.set("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(Game::perUserFolder(), "/xdg/Tavomire/");
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("HOME", "/home/p");
    EXPECT_EQ(Game::perUserFolder(), "/home/p/.config/Tavomire/");
    env.set("HOME", nullptr);
    EXPECT_EQ(Game::perUserFolder(), "./");

    env.set("USERPROFILE", nullptr);
    EXPECT_EQ(Game::baseGameSaveFolder("Maker", "Game"), "");
    env.set("HOME", "/home/p");
    EXPECT_EQ(Game::baseGameSaveFolder("Maker", "Game"), "/home/p/Documents/Maker/Game");
    env.set("USERPROFILE", "/profile");
    EXPECT_EQ(Game::baseGameSaveFolder("Maker", "Game"), "/profile/Documents/Maker/Game");
}

// A root taken from TAVOMIRE_GAME_ROOT gains a trailing '/' unless it already ends in a separator,
// as the backslash case shows.
TEST(Paths, ResolvePathsGameRootSources) {
    ScopedEnv env;
    env.set("TAVOMIRE_GAME_ROOT", "/games/x");
    EXPECT_EQ(Game::resolvePaths().gameRoot, "/games/x/");
    env.set("TAVOMIRE_GAME_ROOT", "C:\\games\\x\\");
    EXPECT_EQ(Game::resolvePaths().gameRoot, "C:\\games\\x\\");
    // Empty is ignored: the executable's folder (no game here) and then the built-in default.
    env.set("TAVOMIRE_GAME_ROOT", "");
    // Without a usable variable, the result still has a root ending in '/' that is not the file
    // system root. It also has the default level, the keymap, script-constant and save-output file
    // names, and no save folder.
    Game::StartupOptions o = Game::resolvePaths();
    EXPECT_FALSE(o.gameRoot.empty());
    EXPECT_EQ(o.gameRoot.back(), '/');
    EXPECT_NE(o.gameRoot, "/");
    EXPECT_EQ(o.level, Game::defaultLevelName());
    EXPECT_NE(o.keymap.find("keymap.txt"), std::string::npos);
    EXPECT_NE(o.scriptConstants.find("script_constants.txt"), std::string::npos);
    EXPECT_NE(o.saveOut.find("TAVOMIRE.SAV"), std::string::npos);
    EXPECT_TRUE(o.saveDir.empty());
}
