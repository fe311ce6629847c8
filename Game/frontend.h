#pragma once

#include "Game/options_block.h"
#include "Game/session_setup.h"

#include <cstdint>
#include <string>

// STAND-IN for the front end and HUD.
namespace Game {

class GameSettings;
class SaveSlots;
class SceneProgress;

struct FrontendAction {
    int32_t kind = 0; // 1 start, 2 load, 3 quit, 4 resume, 5 quit to menu, 6 continue, 7 retry
    int32_t scene = 0;
    bool useCheckpoint = false;
    std::string savePath;
};

class Frontend {
public:
    bool load(const std::string& gameRoot, const std::string& saveFolder);
    void setLanguage(OptionsBlock* options) { this->options = options; }
    void enterPage(int32_t kind) { page = kind; }

    float aspect = 0.75f;
    int32_t page = 0;
    OptionsBlock* options = nullptr;
    GameSettings* settings = nullptr;
    int32_t* padBindings = nullptr;
    SceneProgress* progress = nullptr;
    SaveSlots* saveSlots = nullptr;
};

} // namespace Game
