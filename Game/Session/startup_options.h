#pragma once

#include "Game/Saves/options_block.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

class GameSettings;

// Everything the command line and the folder discovery decide, owned by main for the whole run.
struct StartupOptions {
    GameSettings* settings = nullptr;
    std::string gameRoot; // always ends in '/'
    std::string level;
    std::string character;
    std::string animations;
    std::string keymap;
    std::string scriptConstants;
    std::string directorSpeech;
    std::string hunterSpeech;
    std::string pedAnims;
    std::string saveDir;
    std::string save;
    std::string saveOut;
    std::string userDir; // ends in '/'
    bool startLevel = false;
    bool characterOnly = false;
    bool cutscene = true;
    bool noMusic = false;
    bool unlockAll = false;
    bool movement = true;
    bool aiLog = false;
    std::vector<std::string> give;
    std::vector<std::string> runScripts;
    bool perf = false;
    float playerAt[4] = {}; // x, z, yaw in degrees, y (NaN when not given)
    bool hasPlayerAt = false;
    bool mouseLook = true;
    int32_t lighting = 2; // 0 original, 1 midday, 2 mixed, 3 dynamic
    bool validation = false;
    float camera[5] = {}; // x, y, z, yaw and pitch in degrees
    bool hasCamera = false;
    uint32_t width = 800;
    uint32_t height = 600;
    int32_t launcherMode = 0; // 0 launcher, 1 saved display and mode, 2 window of width x height
    OptionsBlock optionsBlock = defaultOptionsBlock();
};

// The files the options name: the given character model or animation file, else the game root's.
std::string playerModelPath(const StartupOptions& options);
std::string animationsPath(const StartupOptions& options);

// The compiled-in names of the base game's scene-1 level folder and player model file.
const char* defaultLevelName();
const char* playerModelFileName();

} // namespace Game
