// The global model pack: the small props and creatures any level may draw, read on first use.
#include "Assets/txd_reader.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"

#include <utility>

namespace Game {

bool GameSession::globalModelPack() {
    if (packModels)
        return true;
    // Rats, crows, executions and gore ask for the pack every frame. A pack that is missing when the
    // level first asks stays missing for this level: looking again each frame would cost file-system
    // calls in every frame of an execution, and the next level load looks afresh.
    if (packMissed)
        return false;
    Character::LoadOptions file;
    file.modelPath = options.gameRoot + "levels/GLOBAL/PAK/gmodelspc.dff";
    packModels = DffLibrary::load(file);
    packMissed = packModels == nullptr;
    // The dictionary is read once: entries of a texture store are only ever appended, so reading it
    // again on every call while the model file is missing would grow the store each frame.
    if (!packTexturesAdded) {
        packTexturesAdded = true;
        if (Assets::TxdResult pictures =
                Assets::loadTxd(options.gameRoot + "levels/GLOBAL/PAK/gmodelspc.txd"))
            packTextures.add(std::move(pictures.value()));
    }
    return packModels != nullptr;
}

std::unique_ptr<Character> GameSession::packCharacter(const std::string& clumpName) {
    auto made = std::make_unique<Character>();
    Character::LoadOptions load;
    load.modelPath = packModels->path;
    load.library = packModels.get();
    load.clumpName = clumpName;
    load.textures = &packTextures;
    if (made->load(load, scene))
        return made;
    destroyWeaponModel(std::move(made));
    return nullptr;
}

} // namespace Game
