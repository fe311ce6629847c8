/*
 * Tests parseCommandLine, printUsage and nextArgument. Each case parses an argument list into
 * fresh StartupOptions and checks the returned error text, the help flag or the resulting option
 * fields. The cases pin exact error strings, which options consume a value, how repeated options
 * combine and which options set the launcher mode, so a change to the parser's wording or rules
 * shows up here.
 */
#include "Game/Session/startup_options.h"
#include "Game/Startup/command_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Holds the three outputs of one parse: the error text if any, the options filled in, and whether
// help was asked for.
struct Parsed {
    std::optional<std::string> error;
    Game::StartupOptions options;
    bool help = false;
};

Parsed parse(std::vector<std::string> args) {
    Parsed p;
    // gameRoot starts as /root/ so that --game-root's effect is visible; every other field keeps
    // the StartupOptions defaults.
    p.options.gameRoot = "/root/";
    p.error = Game::parseCommandLine(args, p.options, p.help);
    return p;
}

} // namespace

// Option names and lighting modes are matched exactly, so '-help', '--HELP' and 'Mixed' are
// refused. For --size, 63 is refused while ValuesAndFlags accepts 64, and trailing text, a space,
// a sign or an overflowing number each fail.
TEST(CommandLine, ErrorTexts) {
    struct Case {
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {{"--give"}, "--give needs an item record"},
        {{"--player-at"}, "--player-at needs x,z[,yaw[,y]]"},
        {{"--player-at", "3"}, "--player-at needs x,z[,yaw[,y]]"},
        {{"--run-script"}, "--run-script needs <entity>:<handler>"},
        {{"--run-script", ""}, "--run-script needs <entity>:<handler>"},
        {{"--run-script", "player"}, "--run-script needs <entity>:<handler>"},
        {{"--lighting"}, "--lighting needs original, mixed, dynamic or midday"},
        {{"--lighting", "Mixed"}, "--lighting needs original, mixed, dynamic or midday"},
        {{"--level"}, "--level needs a name"},
        {{"--game-root"}, "--game-root needs a directory"},
        {{"--character"}, "--character needs a .dff path"},
        {{"--animations"}, "--animations needs an .ifp path"},
        {{"--keymap"}, "--keymap needs a path"},
        {{"--script-constants"}, "--script-constants needs a path"},
        {{"--save"}, "--save needs a path"},
        {{"--save-dir"}, "--save-dir needs a directory"},
        {{"--save-out"}, "--save-out needs a path"},
        {{"--camera"}, "--camera needs x,y,z,yawDeg,pitchDeg"},
        {{"--camera", "1,2,3,4"}, "--camera needs x,y,z,yawDeg,pitchDeg"},
        {{"--size"}, "--size needs <width>x<height>"},
        {{"--size", "800"}, "--size needs <width>x<height>"},
        {{"--size", "63x600"}, "--size needs <width>x<height>"},
        {{"--size", "-5x600"}, "--size needs <width>x<height>"},
        {{"--size", "800x600junk"}, "--size needs <width>x<height>"},
        {{"--size", "800x 600"}, "--size needs <width>x<height>"},
        {{"--size", "99999999999x600"}, "--size needs <width>x<height>"},
        {{"--frob"}, "unknown option '--frob'"},
        {{"-help"}, "unknown option '-help'"},
        {{"--HELP"}, "unknown option '--HELP'"},
        {{"--help", "--frob"}, "unknown option '--frob'"},
        {{"--perf", "--size", "1x1", "--frob"}, "--size needs <width>x<height>"},
    };
    // Only one error comes back. --help does not stop parsing, so a later unknown option still
    // fails, and with '--size 1x1' before '--frob' the size error is the one returned.
    for (const auto& c : cases) {
        Parsed p = parse(c.args);
        ASSERT_TRUE(p.error.has_value()) << c.text;
        EXPECT_EQ(*p.error, c.text);
    }
}

TEST(CommandLine, ValuesAndFlags) {
    // The next argument is taken as the value whatever it looks like, so '--perf' becomes the
    // level name and the perf flag stays off. Naming a level also turns on startLevel.
    Parsed p = parse({"--level", "--perf"});
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.options.level, "--perf");
    EXPECT_FALSE(p.options.perf);
    EXPECT_TRUE(p.options.startLevel);

    // With only x and z given, yaw defaults to 0 and y is left NaN. The option leaves the launcher
    // mode at 0.
    p = parse({"--player-at", "3,4"});
    ASSERT_FALSE(p.error);
    EXPECT_TRUE(p.options.hasPlayerAt);
    EXPECT_EQ(p.options.playerAt[0], 3.0f);
    EXPECT_EQ(p.options.playerAt[1], 4.0f);
    EXPECT_EQ(p.options.playerAt[2], 0.0f);
    EXPECT_TRUE(std::isnan(p.options.playerAt[3]));
    EXPECT_EQ(p.options.launcherMode, 0);

    // 64 by 64 is accepted, the edge next to the 63 that ErrorTexts refuses.
    p = parse({"--size", "64x64"});
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.options.width, 64u);
    EXPECT_EQ(p.options.height, 64u);

    // Both the handler after the colon and the entity before it may be empty; only a missing colon
    // or an empty value is refused.
    p = parse({"--run-script", "player:"});
    EXPECT_FALSE(p.error);
    // Repeatable options append their values in command-line order.
    p = parse({"--run-script", ":x", "--run-script", "a:b", "--give", "x", "--give", "y"});
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.options.runScripts, (std::vector<std::string>{":x", "a:b"}));
    EXPECT_EQ(p.options.give, (std::vector<std::string>{"x", "y"}));

    // For paired on and off flags, the later one wins.
    p = parse({"--no-movement", "--movement"});
    EXPECT_TRUE(p.options.movement);
    p = parse({"--movement", "--no-movement"});
    EXPECT_FALSE(p.options.movement);

    // The later --lighting wins. dynamic is stored as 3, while the untouched default is 2.
    p = parse({"--lighting", "midday", "--lighting", "dynamic"});
    EXPECT_EQ(p.options.lighting, 3);

    p = parse({"--camera", "1,2,3,45,-10"});
    ASSERT_FALSE(p.error);
    EXPECT_TRUE(p.options.hasCamera);
    EXPECT_EQ(p.options.camera[4], -10.0f);

    // A game root without a trailing separator gets '/' appended, even after backslashes, while
    // one that already ends in a backslash is kept as given. --save-dir is stored unchanged.
    p = parse({"--game-root", "C:\\games\\x", "--save-dir", "saves"});
    EXPECT_EQ(p.options.gameRoot, "C:\\games\\x/");
    EXPECT_EQ(p.options.saveDir, "saves");
    p = parse({"--script-constants", "sample/script_constants.txt"});
    EXPECT_EQ(p.options.scriptConstants, "sample/script_constants.txt");
    p = parse({"--game-root", "C:\\games\\x\\"});
    EXPECT_EQ(p.options.gameRoot, "C:\\games\\x\\");

    // -h is accepted as help, unlike -help.
    p = parse({"-h"});
    EXPECT_TRUE(p.help);
    EXPECT_FALSE(p.error);
}

// Mode 0 with no such option, 1 when --no-launcher is the last one, and 2 for --level,
// --skip-menu, --level-mode and --character-only. --player-at, --save and --perf leave the mode
// alone.
TEST(CommandLine, LauncherModeIsSetByTheLastOptionThatSetsOne) {
    struct Case {
        std::vector<std::string> args;
        int mode;
    } cases[] = {
        {{}, 0},
        {{"--windowed", "--no-launcher"}, 1},
        {{"--no-launcher", "--level", "x"}, 2},
        {{"--skip-menu"}, 2},
        {{"--level-mode"}, 2},
        {{"--character-only"}, 2},
        {{"--player-at", "1,2", "--save", "a.sav", "--perf"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.args).options.launcherMode, c.mode);
}

// Defaults: an 800 by 600 window, lighting 2, cutscene and mouse-look on, and no direct level
// start.
TEST(CommandLine, EmptyCommandLineKeepsDefaults) {
    Parsed p = parse({});
    ASSERT_FALSE(p.error);
    EXPECT_FALSE(p.help);
    EXPECT_EQ(p.options.width, 800u);
    EXPECT_EQ(p.options.height, 600u);
    EXPECT_EQ(p.options.lighting, 2);
    EXPECT_TRUE(p.options.cutscene);
    EXPECT_TRUE(p.options.mouseLook);
    EXPECT_FALSE(p.options.startLevel);
}

TEST(CommandLine, UsageText) {
    // The level and model names come from the game rather than being written out, so only the
    // surrounding wording is fixed here. Any change to an option's help line must be copied into
    // this string.
    std::string level = Game::defaultLevelName();
    std::string model = Game::playerModelFileName();
    std::string expected =
        "usage: Tavomire [options]\n"
        "Starts at the main menu unless one of the first three options is given.\n"
        "  --skip-menu           start straight into the level (default " +
        level +
        ", scene 1)\n"
        "  --level <name>        level directory under <game-root>/levels; implies --skip-menu\n"
        "  --character-only      start straight into the character-only animation rig\n"
        "  --no-cutscene         skip the level's Bink intro\n"
        "  --no-movement         keep the player still in level mode (mouse-look only)\n"
        "  --no-mouse-look       do not capture the mouse (scripted runs, screenshots)\n"
        "  --ai-log              print every hunter's state every two seconds\n"
        "  --perf                show frame time, FPS and GPU time per pass (F7 toggles; logged every 2 s)\n"
        "  --give <record>       debug: start with this item (entityTypeData record, e.g. Bag_(CT)); "
        "repeatable\n"
        "  --run-script <entity>:<handler> debug: start a level script handler (player:GenerateSavePoint); "
        "repeatable\n"
        "  --player-at x,z[,yaw[,y]] debug: start the player at this scene position and heading (degrees);\n"
        "                        y picks the floor (searched down from y + 1, else from above the spawn)\n"
        "  --lighting <mode>     level lighting: mixed (baked light + shadow-casting lamps, default), "
        "original\n"
        "                        (the level's baked light only), dynamic (no baked light: moon + lamps), "
        "midday\n"
        "                        (debug sun); F8 cycles\n"
        "  --unlock-all          every scene open in SELECT SCENE\n"
        "  --game-root <dir>     game data root (default: $TAVOMIRE_GAME_ROOT, else the executable's\n"
        "                        folder when it holds the game, else the build setting)\n"
        "  --character <dff>     character model (default levels/GLOBAL/CHARPAK/" +
        model +
        ")\n"
        "  --animations <ifp>    animation file (default levels/<level>/allanims.ifp)\n"
        "  --keymap <file>       key-mapping file (default config/keymap.txt)\n"
        "  --script-constants <file> the level scripts' named constants (default "
        "config/script_constants.txt)\n"
        "  --save <file>         original save to restore (with --skip-menu / --level)\n"
        "  --save-dir <dir>      the original game's save folder (LOAD GAME)\n"
        "  --save-out <file>     where F5 writes the save (default: temp dir)\n"
        "  --size <w>x<h>        window size (default 800x600; with --windowed or a direct level start)\n"
        "  --no-launcher         skip the launcher window: the last display and screen mode chosen in it\n"
        "  --windowed            skip the launcher: a window of --size on the last chosen display\n"
        "  --validation          enable the Vulkan validation layer if installed\n"
        "  --camera x,y,z,yaw,pitch  start in the free-fly camera at this pose (degrees)\n"
        "  --help                this text\n";
    EXPECT_EQ(Game::printUsage(), expected);
}

// nextArgument moves i to the following argument and writes it to out. At the last argument it
// returns false and leaves both i and out as they were.
TEST(CommandLine, NextArgument) {
    std::vector<std::string> args = {"a", "b"};
    size_t i = 0;
    std::string out = "keep";
    EXPECT_TRUE(Game::nextArgument(i, args, out));
    EXPECT_EQ(i, 1u);
    EXPECT_EQ(out, "b");
    EXPECT_FALSE(Game::nextArgument(i, args, out));
    EXPECT_EQ(i, 1u);
    EXPECT_EQ(out, "b");
}
