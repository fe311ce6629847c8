#include "Game/Session/game_session.h"
#include "Game/save_file.h"

#include <iostream>

namespace Game {

// The inventory steps of the level load: the carried items from the checkpoint
// or from the previous scene, then the items the command line gives.
void GameSession::loadInventory(const SessionSetup& setup) {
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

// STAND-IN: the gun effects and the gore of mutilated hunters are the session's to play; until then
// they are dropped each frame.
void GameSession::takeCombatRequests() {
    runtime->gunfire.clear();
    runtime->mutilatedHunters.clear();
}

} // namespace Game
