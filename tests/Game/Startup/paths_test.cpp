#include "Game/Startup/path_names.h"
#include "Game/Startup/paths.h"
#include "Game/Startup/startup_options.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

using TestSupport::TempDir;

namespace {

// Sets or removes environment variables for one test and restores them afterwards.
class ScopedEnv {
public:
    void set(const char* name, const char* value) {
        remember(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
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
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace

TEST(Paths, WithTrailingSlash) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""}, {"a", "a/"}, {"a/", "a/"}, {"C:\\game", "C:\\game/"}, {"C:\\game\\", "C:\\game\\"}};
    for (const auto& c : cases)
        EXPECT_EQ(Game::withTrailingSlash(c.in), c.out);
}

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

TEST(Paths, NativePathResolvesLetterCase) {
    TempDir dir;
    dir.write("Levels/Scene_One/WORLD.bsp", std::string("x"));
    dir.write("Levels/Scene_One/world.dff", std::string("y"));
    dir.mkdir("audio/PC/SFX");
    const std::string root = dir.str();
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {root + "Levels/Scene_One/WORLD.bsp", root + "Levels/Scene_One/WORLD.bsp"},
        {root + "levels/scene_one/world.BSP", root + "Levels/Scene_One/WORLD.bsp"},
        {root + "LEVELS\\SCENE_ONE\\World.Dff", root + "Levels/Scene_One/world.dff"},
        {root + "AUDIO/pc/sfx", root + "audio/PC/SFX"},
        // A missing component keeps the rest as written.
        {root + "levels/missing/World.bsp", root + "Levels/missing/World.bsp"},
        {root + "levels/scene_one/new.txt", root + "Levels/Scene_One/new.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Game::nativePath(c.in), c.out) << c.in;

    // A file that appears later is found too.
    dir.write("Levels/Scene_One/Later.TXT", std::string("z"));
    EXPECT_EQ(Game::nativePath(root + "levels/scene_one/later.txt"), root + "Levels/Scene_One/Later.TXT");
}

// A folder's listing is kept, misses included, while the folder stays as it was: asking again for a
// missing file lists nothing, and a file added to the folder is found at once.
TEST(Paths, NativePathListsAnUnchangedFolderOnce) {
    TempDir dir;
    dir.write("Pak/Other.TXD", std::string("x"));
    // Left unchanged for a while, as the game's folders are.
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(dir.file("Pak"), anHourAgo);
    std::filesystem::last_write_time(dir.path(), anHourAgo);
    const std::string missing = dir.str() + "pak/models.dff";

    const size_t before = Game::folderListingsMade();
    EXPECT_EQ(Game::nativePath(missing), dir.str() + "Pak/models.dff");
    const size_t afterFirst = Game::folderListingsMade();
    EXPECT_GT(afterFirst, before);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Game::nativePath(missing), dir.str() + "Pak/models.dff");
    EXPECT_EQ(Game::folderListingsMade(), afterFirst);

    dir.write("Pak/MODELS.dff", std::string("y"));
    EXPECT_EQ(Game::nativePath(missing), dir.str() + "Pak/MODELS.dff");
}

TEST(Paths, PathNameRules) {
    struct Case {
        const char* name;
        bool folder;
        bool file;
    } cases[] = {
        {"", true, false},         {"SAVE0.SAV", true, true}, {"Game Folder/Sub", true, false},
        {"Sub\\Dir", true, false}, {"../x", false, false},    {"a/../b", false, false},
        {"a\\..", false, false},   {"..", false, false},      {"/etc", false, false},
        {"\\share", false, false}, {"C:\\x", false, false},   {"C:x", false, false},
        {"a..b", true, false},     {".", true, false},        {"tuning/pack.pak", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Game::isSafeFolderName(c.name), c.folder) << c.name;
        EXPECT_EQ(Game::isPlainFileName(c.name), c.file) << c.name;
    }
}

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

TEST(Paths, ResolvePathsGameRootSources) {
    ScopedEnv env;
    env.set("TAVOMIRE_GAME_ROOT", "/games/x");
    EXPECT_EQ(Game::resolvePaths().gameRoot, "/games/x/");
    env.set("TAVOMIRE_GAME_ROOT", "C:\\games\\x\\");
    EXPECT_EQ(Game::resolvePaths().gameRoot, "C:\\games\\x\\");
    // Empty is ignored: the executable's folder (no game here) and then the built-in default.
    env.set("TAVOMIRE_GAME_ROOT", "");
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

TEST(Paths, PlayerModelAndAnimations) {
    Game::StartupOptions o;
    o.gameRoot = "/g/";
    o.level = std::string("L1");
    EXPECT_EQ(Game::playerModelPath(o),
              std::string("/g/levels/GLOBAL/CHARPAK/") + Game::playerModelFileName());
    EXPECT_EQ(Game::animationsPath(o), "/g/levels/L1/allanims.ifp");
    o.character = "c.dff";
    o.animations = "a.ifp";
    EXPECT_EQ(Game::playerModelPath(o), "c.dff");
    EXPECT_EQ(Game::animationsPath(o), "a.ifp");
}
