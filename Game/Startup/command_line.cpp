/*
 * Turns the program's argument list into StartupOptions and builds the usage text.
 * parseCommandLine walks the arguments once, left to right. Options that take a value pull it with
 * nextArgument, which moves the loop index past it, and plain string options share one table of
 * member pointers. A later argument overwrites what an earlier one set, and the first malformed
 * argument ends parsing with its error text, leaving the options partly filled.
 */
#include "Game/Startup/command_line.h"
#include "Engine/paths.h"
#include "Game/Session/startup_options.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Game {

namespace {

// "<digits>" into a uint32; false on anything else, overflow included.
bool parseUnsigned(const std::string& text, uint32_t& out) {
    // Ten digits is the length of the largest uint32. A ten-digit value still fits in uint64, so
    // the range check below catches values such as 4294967296. Leading zeros count toward the ten.
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > std::numeric_limits<uint32_t>::max())
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// "<w>x<h>", digits only, each side at least 64.
bool parseSize(const std::string& text, uint32_t& width, uint32_t& height) {
    // Splits at the first 'x'; any further 'x' lands in the height and fails its digit check, as
    // in "800x600x2".
    size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    uint32_t w = 0, h = 0;
    if (!parseUnsigned(text.substr(0, x), w) || !parseUnsigned(text.substr(x + 1), h))
        return false;
    // Sides of 63 or less are refused, e.g. "63x600". The outputs change only on success.
    if (w <= 63 || h <= 63)
        return false;
    width = w;
    height = h;
    return true;
}

// One option that copies its next argument unchanged into a string member of StartupOptions; error
// is the text returned when that argument is missing.
struct ValueOption {
    const char* name;
    std::string StartupOptions::*field;
    const char* error;
};

const ValueOption kPathOptions[] = {
    {"--character", &StartupOptions::character, "--character needs a .dff path"},
    {"--animations", &StartupOptions::animations, "--animations needs an .ifp path"},
    {"--keymap", &StartupOptions::keymap, "--keymap needs a path"},
    {"--script-constants", &StartupOptions::scriptConstants, "--script-constants needs a path"},
    {"--save", &StartupOptions::save, "--save needs a path"},
    {"--save-dir", &StartupOptions::saveDir, "--save-dir needs a directory"},
    {"--save-out", &StartupOptions::saveOut, "--save-out needs a path"},
};

} // namespace

bool nextArgument(size_t& index, const std::vector<std::string>& arguments, std::string& out) {
    // Returns false at the last argument, so a trailing "--level" reports its error instead of
    // reading past the end. On success, the loop's own ++i then steps past the value that was
    // taken.
    if (index + 1 >= arguments.size())
        return false;
    ++index;
    out = arguments[index];
    return true;
}

std::optional<std::string> parseCommandLine(const std::vector<std::string>& arguments,
                                            StartupOptions& options, bool& help) {
    // help is only a flag and parsing goes on, so a bad argument after --help still returns its
    // error.
    help = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        std::string value;
        if (arg == "-h" || arg == "--help") {
            help = true;
        } else if (arg == "--skip-menu" || arg == "--level-mode") {
            // Whichever of these launcher options comes last sets launcherMode; for example
            // "--level-mode --no-launcher" leaves 1.
            options.startLevel = true;
            options.launcherMode = 2;
        } else if (arg == "--level") {
            if (!nextArgument(i, arguments, value))
                return "--level needs a name";
            options.level = value;
            options.startLevel = true;
            options.launcherMode = 2;
        } else if (arg == "--character-only") {
            options.characterOnly = true;
            options.launcherMode = 2;
        } else if (arg == "--no-cutscene") {
            options.cutscene = false;
        } else if (arg == "--no-movement") {
            options.movement = false;
        } else if (arg == "--movement") {
            options.movement = true;
        } else if (arg == "--no-mouse-look") {
            options.mouseLook = false;
        } else if (arg == "--no-music") {
            options.noMusic = true;
        } else if (arg == "--ai-log") {
            options.aiLog = true;
        } else if (arg == "--perf") {
            options.perf = true;
        } else if (arg == "--unlock-all") {
            options.unlockAll = true;
        } else if (arg == "--validation") {
            options.validation = true;
        } else if (arg == "--no-launcher") {
            options.launcherMode = 1;
        } else if (arg == "--windowed") {
            options.launcherMode = 2;
        } else if (arg == "--give") {
            if (!nextArgument(i, arguments, value))
                return "--give needs an item record";
            options.give.push_back(value);
        } else if (arg == "--run-script") {
            // The value only has to contain a colon somewhere; it is stored whole, not split.
            if (!nextArgument(i, arguments, value) || value.find(':') == std::string::npos)
                return "--run-script needs <entity>:<handler>";
            options.runScripts.push_back(value);
        } else if (arg == "--player-at") {
            // When absent, y stays NaN and yaw stays 0.
            float v[4] = {0.0f, 0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()};
            // sscanf must fill at least x and z, and it stops at the first field that does not
            // parse. Example: "10,20,90" gives {10, 20, 90, NaN}; "10" or an empty value gives the
            // error.
            if (!nextArgument(i, arguments, value) ||
                std::sscanf(value.c_str(), "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]) < 2)
                return "--player-at needs x,z[,yaw[,y]]";
            for (int k = 0; k < 4; ++k)
                options.playerAt[k] = v[k];
            options.hasPlayerAt = true;
        } else if (arg == "--lighting") {
            // The position of the matching name becomes the stored mode: original 0, midday 1,
            // mixed 2, dynamic 3.
            static const char* const kModes[] = {"original", "midday", "mixed", "dynamic"};
            int mode = -1;
            // A missing value leaves mode at -1 and gives the same error as an unknown name.
            if (nextArgument(i, arguments, value)) {
                for (int k = 0; k < 4; ++k)
                    if (value == kModes[k])
                        mode = k;
            }
            if (mode < 0)
                return "--lighting needs original, mixed, dynamic or midday";
            options.lighting = mode;
        } else if (arg == "--game-root") {
            if (!nextArgument(i, arguments, value))
                return "--game-root needs a directory";
            options.gameRoot = Engine::withTrailingSlash(value);
        } else if (arg == "--size") {
            // parseSize writes width and height only when the whole value is valid.
            if (!nextArgument(i, arguments, value) || !parseSize(value, options.width, options.height))
                return "--size needs <width>x<height>";
        } else if (arg == "--camera") {
            float v[5] = {};
            // All five fields are required; fewer, or a field that stops the parse early, give the
            // error.
            if (!nextArgument(i, arguments, value) ||
                std::sscanf(value.c_str(), "%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5)
                return "--camera needs x,y,z,yawDeg,pitchDeg";
            for (int k = 0; k < 5; ++k)
                options.camera[k] = v[k];
            options.hasCamera = true;
        } else {
            // An argument that none of the branches above knows is looked up among the string
            // options before it is reported as unknown.
            bool matched = false;
            for (const auto& opt : kPathOptions) {
                if (arg == opt.name) {
                    if (!nextArgument(i, arguments, value))
                        return std::string(opt.error);
                    // Pointer-to-member assignment: writes the string member named in this table
                    // row.
                    options.*opt.field = value;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return "unknown option '" + arg + "'";
        }
    }
    // No error: every argument was used.
    return std::nullopt;
}

// Builds the help text. The default level name and the character file name come from
// defaultLevelName and playerModelFileName. "The first three options" means --skip-menu, --level
// and --character-only, the first three listed.
std::string printUsage() {
    std::string u;
    u += "usage: Tavomire [options]\n";
    u += "Starts at the main menu unless one of the first three options is given.\n";
    u += std::string("  --skip-menu           start straight into the level (default ") + defaultLevelName() +
         ", scene 1)\n";
    u += "  --level <name>        level directory under <game-root>/levels; implies --skip-menu\n";
    u += "  --character-only      start straight into the character-only animation rig\n";
    u += "  --no-cutscene         skip the level's Bink intro\n";
    u += "  --no-movement         keep the player still in level mode (mouse-look only)\n";
    u += "  --no-mouse-look       do not capture the mouse (scripted runs, screenshots)\n";
    u += "  --ai-log              print every hunter's state every two seconds\n";
    u +=
        "  --perf                show frame time, FPS and GPU time per pass (F7 toggles; logged every 2 s)\n";
    u += "  --give <record>       debug: start with this item (entityTypeData record, e.g. Bag_(CT)); "
         "repeatable\n";
    u += "  --run-script <entity>:<handler> debug: start a level script handler (player:GenerateSavePoint); "
         "repeatable\n";
    u +=
        "  --player-at x,z[,yaw[,y]] debug: start the player at this scene position and heading (degrees);\n";
    u += "                        y picks the floor (searched down from y + 1, else from above the spawn)\n";
    u += "  --lighting <mode>     level lighting: mixed (baked light + shadow-casting lamps, default), "
         "original\n";
    u += "                        (the level's baked light only), dynamic (no baked light: moon + lamps), "
         "midday\n";
    u += "                        (debug sun); F8 cycles\n";
    u += "  --unlock-all          every scene open in SELECT SCENE\n";
    u += "  --game-root <dir>     game data root (default: $TAVOMIRE_GAME_ROOT, else the executable's\n";
    u += "                        folder when it holds the game, else the build setting)\n";
    u += std::string("  --character <dff>     character model (default levels/GLOBAL/CHARPAK/") +
         playerModelFileName() + ")\n";
    u += "  --animations <ifp>    animation file (default levels/<level>/allanims.ifp)\n";
    u += "  --keymap <file>       key-mapping file (default config/keymap.txt)\n";
    u += "  --script-constants <file> the level scripts' named constants (default "
         "config/script_constants.txt)\n";
    u += "  --save <file>         original save to restore (with --skip-menu / --level)\n";
    u += "  --save-dir <dir>      the original game's save folder (LOAD GAME)\n";
    u += "  --save-out <file>     where F5 writes the save (default: temp dir)\n";
    u += "  --size <w>x<h>        window size (default 800x600; with --windowed or a direct level start)\n";
    u += "  --no-launcher         skip the launcher window: the last display and screen mode chosen in it\n";
    u += "  --windowed            skip the launcher: a window of --size on the last chosen display\n";
    u += "  --validation          enable the Vulkan validation layer if installed\n";
    u += "  --camera x,y,z,yaw,pitch  start in the free-fly camera at this pose (degrees)\n";
    u += "  --help                this text\n";
    return u;
}

} // namespace Game
