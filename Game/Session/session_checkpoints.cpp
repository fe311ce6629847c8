// STAND-IN: the level session's checkpoints (taken when a save point fires, restored at a level start
// from a checkpoint) and its per-frame crane call, as far as the session is built: the player-state
// and director blocks stay zero.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/script_container_data.h"
#include "Game/Session/game_session.h"
#include "Game/save_file.h"

#include <iostream>

namespace Game {

std::shared_ptr<SaveFile> GameSession::takeCheckpoint() {
    auto save = std::make_shared<SaveFile>();
    save->header.assign(SaveFile::HeaderSize, 0);
    save->carriedItems.assign(SaveFile::CarriedItemsSize, 0);
    save->globalScriptData.assign(SaveFile::GlobalScriptDataSize, 0);
    save->scriptState.assign(SaveFile::ScriptStateSize, 0);
    save->sessionBlock.assign(SaveFile::SessionBlockSize, 0);
    save->controlBindings.assign(SaveFile::ControlBindingsSize, 0);
    if (!runtime)
        return save;
    const PlayerSnapshot snapshot = playerSnapshot();
    save->records = runtime->worldSnapshot(snapshot.position, snapshot.facing, runtime->playerHealth);
    save->scriptState = runtime->scriptStateSnapshot();
    save->globalScriptData = scanScriptContainer(options.gameRoot + "levels/GLOBAL/game.scc");
    save->directorStats = {};
    save->hasDirectorStats = true;
    return save;
}

void GameSession::takeSavePointCheckpoint() {
    if (!runtime || runtime->savePointReached < 0)
        return;
    runtime->savePointReached = -1;
    checkpoint = takeCheckpoint();
    newCheckpoint = true;
    std::cerr << "session: save point - checkpoint taken (" << checkpoint->records.size() << " records)\n";
}

void GameSession::restoreCheckpoint() {
    if (!runtime || !checkpoint)
        return;
    runtime->restoreEntities(checkpoint->records);
    runtime->restoreDoors(checkpoint->records);
    runtime->restoreScriptState(checkpoint->scriptState);
    std::cerr << "session: started from a checkpoint (" << checkpoint->records.size() << " records)\n";
}

// While a crane is under the player's control it takes the movement keys, the ACTION1 button and the
// frame's horizontal look; otherwise it runs with released controls.
void GameSession::updateCrane(float dt, const PlayerInput& input) {
    if (!runtime)
        return;
    if (runtime->padControlledEntity == 0) {
        runtime->updateCrane(dt, false, false, false, 0.0f);
        return;
    }
    runtime->updateCrane(dt, craneKeys[0], craneKeys[1], craneKeys[2], input.lookX);
}

} // namespace Game
