/*
 * Checks the path helpers against real files in a temporary directory. It covers appending a
 * trailing slash and mapping a path written in any letter case, with either separator, onto the
 * spelling on disk. It also covers keeping folder listings between lookups, and deciding which
 * relative names may serve as folders or as plain files.
 */
#include "Engine/path_names.h"
#include "Engine/paths.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using TestSupport::TempDir;

// An empty path stays empty, and one already ending in a backslash is left alone; any other path
// gains a forward slash.
TEST(Paths, WithTrailingSlash) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""}, {"a", "a/"}, {"a/", "a/"}, {"C:\\game", "C:\\game/"}, {"C:\\game\\", "C:\\game\\"}};
    for (const auto& c : cases)
        EXPECT_EQ(Engine::withTrailingSlash(c.in), c.out);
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
    // Backslashes come out as forward slashes and each existing component takes its on-disk case,
    // so LEVELS\SCENE_ONE\World.Dff becomes Levels/Scene_One/world.dff.
    for (const auto& c : cases)
        EXPECT_EQ(Engine::nativePath(c.in), c.out) << c.in;

    // A file that appears later is found too.
    dir.write("Levels/Scene_One/Later.TXT", std::string("z"));
    // Later.TXT appears after earlier lookups in this folder, so a listing kept from those lookups
    // must not hide it.
    EXPECT_EQ(Engine::nativePath(root + "levels/scene_one/later.txt"), root + "Levels/Scene_One/Later.TXT");
}

// A folder's listing is kept, misses included, while the folder stays as it was: asking again for a
// missing file lists nothing, and a file added to the folder is found at once.
TEST(Paths, NativePathListsAnUnchangedFolderOnce) {
    TempDir dir;
    dir.write("Pak/Other.TXD", std::string("x"));
    // Left unchanged for a while, as the game's folders are.
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // The root is backdated too, since matching pak to Pak needs the root's listing as well as
    // Pak's.
    std::filesystem::last_write_time(dir.file("Pak"), anHourAgo);
    std::filesystem::last_write_time(dir.path(), anHourAgo);
    const std::string missing = dir.str() + "pak/models.dff";

    const size_t before = Engine::folderListingsMade();
    EXPECT_EQ(Engine::nativePath(missing), dir.str() + "Pak/models.dff");
    const size_t afterFirst = Engine::folderListingsMade();
    EXPECT_GT(afterFirst, before);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Engine::nativePath(missing), dir.str() + "Pak/models.dff");
    EXPECT_EQ(Engine::folderListingsMade(), afterFirst);

    // Writing MODELS.dff moves Pak's modification time off the backdated value, so the next lookup
    // sees the new name.
    dir.write("Pak/MODELS.dff", std::string("y"));
    EXPECT_EQ(Engine::nativePath(missing), dir.str() + "Pak/MODELS.dff");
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
    // Of these cases only SAVE0.SAV is a plain file name; a..b passes as a folder because its dots
    // form no .. component.
    for (const auto& c : cases) {
        EXPECT_EQ(Engine::isSafeFolderName(c.name), c.folder) << c.name;
        EXPECT_EQ(Engine::isPlainFileName(c.name), c.file) << c.name;
    }
}
