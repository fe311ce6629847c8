#include "Game/Saves/save_file.h"
#include "Game/Session/game_session.h"

#include <iostream>

namespace Game {

// The inventory steps of the level load: the carried items from the checkpoint
// or from the previous scene, then the items the command line gives.
void GameSession::loadInventory(const SessionStart& setup) {
    if (checkpoint)
        runtime->restoreInventory(checkpoint->decodeNamedSlotsOf());
    else if (setup.items)
        runtime->restoreInventory(*setup.items);
    for (const std::string& name : options.give)
        if (!runtime->entityTypes.find(name))
            std::cerr << "session: --give " << name << ": no such item\n";
        else
            runtime->giveItem(name);
}

} // namespace Game
