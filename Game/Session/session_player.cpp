#include "Assets/ifp_file.h"
#include "Game/Session/game_session.h"
#include "Game/paths.h"

#include <iostream>

namespace Game {

// STAND-IN: the level session's player load, as far as the character's model and animation file go.
void GameSession::loadPlayer() {
    player = std::make_unique<Character>();
    Character::LoadOptions description;
    description.modelPath = playerModelPath(options);
    if (levelMode)
        description.scale = 1.0f;
    else
        description.targetHeight = 8.0f;
    if (!player->load(description, scene))
        std::cerr << "session: WARNING - character failed to load\n";

    const std::string path = options.animations.empty() ? levelFolder + "allanims.ifp" : options.animations;
    Assets::IfpResult file = Assets::loadIfp(path);
    if (file)
        animations = std::make_shared<Assets::IfpFile>(std::move(file.value()));
    else
        std::cerr << "session: animations failed to load: " << path << "\n";
    if (animations)
        player->animations.push_back(animations);
}

} // namespace Game
