#pragma once

#include "Game/Saves/options_block.h"
#include "Game/Saves/scene_progress.h"
#include "Game/Startup/session_setup.h"
#include "Game/Tables/level_list.h"
#include "Renderer/ui_quad.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// STAND-IN for the front end and HUD: shows nothing and never asks for anything, but offers the
// interface the main loop drives.
namespace Renderer {
struct RgbaImage;
}

namespace Game {

class BitmapFont;
class GameSettings;
class SaveFile;
class SaveSlots;

struct FrontendAction {
    int32_t kind = 0; // 1 start, 2 load, 3 quit, 4 resume, 5 quit to menu, 6 continue, 7 retry
    int32_t scene = 0;
    bool useCheckpoint = false;
    std::string savePath;
};

// A page's background picture and font.
struct PageArt {
    const Renderer::RgbaImage* background = nullptr;
    const BitmapFont* font = nullptr;
};

class Frontend {
public:
    // Menu inputs of handleInput.
    enum MenuInput : int32_t { Up = 0, Down = 1, Left = 2, Right = 3, Accept = 4, Back = 5 };
    static constexpr int32_t ControlsPage = 16;
    static constexpr int32_t InGamePage = 11;

    // Reads the level list (without game text for now); a list that cannot be read is reported on the
    // console and leaves the previous one.
    bool load(const std::string& gameRoot, const std::string& saveFolder);
    void setLanguage(OptionsBlock* options) { this->options = options; }
    void enterPage(int32_t kind) { page = kind; }
    FrontendAction handleInput(int32_t) { return {}; }
    void update(float) {}
    void draw(std::vector<Renderer::UiQuad>&) {}
    void open() { page = 0; }
    PageArt pageArt(int32_t) const { return {}; }
    void drawLoadingScreen(std::vector<Renderer::UiQuad>&, const SessionSetup&) {}
    void showLevelFailed() {}
    void drawLevelFailed(std::vector<Renderer::UiQuad>&) {}
    void showLevelComplete(const SceneResult&) {}
    void setLevels(std::vector<std::string>, std::shared_ptr<SaveFile>) { page = InGamePage; }
    void bindKey(int32_t) {}
    void bindPadButton(uint32_t) {}

    float aspect = 0.75f;
    int32_t page = 0;
    bool waitingForBinding = false;
    std::vector<LevelEntry> levels;
    OptionsBlock* options = nullptr;
    GameSettings* settings = nullptr;
    int32_t* padBindings = nullptr;
    SceneProgress* progress = nullptr;
    SaveSlots* saveSlots = nullptr;
};

} // namespace Game
