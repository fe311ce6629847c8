#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Assets {
class GameText;
struct IfpFile;
struct TxdImage;
} // namespace Assets
namespace Renderer {
class Scene;
} // namespace Renderer

namespace Game {

class CollisionWorld;
class LevelWorld;

// What the session hands the load.
struct RuntimeSetup {
    std::string levelName;
    std::string levelFolder;      // ends in a slash; holds "pak/modelspc.dff"
    std::string packPath;         // the tuning pack
    std::string gameRoot;         // ends in a slash
    std::string constantsPath;    // the script constants file
    std::string hunterSpeechPath; // may be empty
    std::string languageSuffix;
    LevelWorld* world = nullptr;
    CollisionWorld* collision = nullptr;
    Renderer::Scene* scene = nullptr; // may be null: no halo meshes
    std::shared_ptr<Assets::IfpFile> animations;
    float playerHealth = 0.0f; // 0 or less: the type data's
    std::string shortLanguageSuffix;
    uint8_t difficulty = 0;
    // "pictures/frontend_pc.txd" already decoded by the caller, used during `load` only; null: the
    // load reads it itself.
    const std::vector<Assets::TxdImage>* frontEndPictures = nullptr;
    // The effects dictionary "levels/GLOBAL/SFX/sfx_pc.txd" already decoded by the caller, used
    // during `load` only; null: the load reads it itself.
    const std::vector<Assets::TxdImage>* effectPictures = nullptr;
    // The default game text "levels/GLOBAL/PC_TEXT/pc_game.gxt" already read by the caller, used
    // during `load` only in place of reading that file; null: the load reads it itself.
    const Assets::GameText* defaultGameText = nullptr;
};

} // namespace Game
