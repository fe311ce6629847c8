#include "Assets/ifp_file.h"
#include "Game/Session/game_session.h"
#include "Game/Session/startup_options.h"

#include <iostream>

namespace Game {

// The player's character with its model (scaled 1 in a level, 8 units tall in the rig) and the
// animation file it plays from.
void GameSession::loadPlayer() {
    Character::LoadOptions description;
    description.modelPath = playerModelPath(options);
    if (levelMode)
        description.scale = 1.0f;
    else
        description.targetHeight = 8.0f;
    if (!player.load(description, scene))
        std::cerr << "session: WARNING - character failed to load\n";

    const std::string path = options.animations.empty() ? levelFolder + "allanims.ifp" : options.animations;
    Assets::IfpResult file = Assets::loadIfp(path);
    if (file)
        animations = std::make_shared<Assets::IfpFile>(std::move(file.value()));
    else
        std::cerr << "session: animations failed to load: " << path << "\n";
    if (animations)
        player.animations.push_back(animations);
}

} // namespace Game
