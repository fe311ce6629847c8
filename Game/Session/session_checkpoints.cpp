// The level session's checkpoints (taken when a save point fires or on F5, restored at a level start
// from a checkpoint), the session's own 160-byte player-state block, and the per-frame crane call.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/script_container_data.h"
#include "Game/Saves/save_file.h"
#include "Game/Session/game_session.h"

#include <algorithm>
#include <cstring>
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
    // The body's yaw, not the facing: a level restored from the checkpoint turns the body to it, and in
    // wall cover the facing is turned about from the body.
    save->records = runtime->worldSnapshot(snapshot.position, motion.yaw, runtime->playerHealth);
    save->storeNamedSlots(runtime->inventorySnapshot());
    save->scriptState = runtime->scriptStateSnapshot();
    save->sessionBlock = stateRecord();
    save->globalScriptData = scanScriptContainer(options.gameRoot + "levels/GLOBAL/game.scc");
    const std::array<int32_t, 4> tallies = directorStats.tallies();
    for (size_t i = 0; i < tallies.size(); ++i)
        save->directorStats[i] = static_cast<uint32_t>(tallies[i]);
    save->hasDirectorStats = true;
    return save;
}

namespace {

constexpr size_t kGoalSlots = 7;
constexpr size_t kGoalKeySize = 16; // 15 characters and a zero
constexpr size_t kGoalsAt = 40;

void putInt(std::vector<uint8_t>& block, size_t at, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        block[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t intAt(const std::vector<uint8_t>& block, size_t at) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(block[at + i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

} // namespace

std::vector<uint8_t> GameSession::stateRecord() const {
    std::vector<uint8_t> block(SaveFile::SessionBlockSize, 0);
    if (runtime) {
        putInt(block, 0, runtime->killableHunterCount);
        putInt(block, 4,
               runtime->killableHunterCount -
                   std::min(runtime->killableHunterCount, runtime->killableHunterBonusCount));
        const std::vector<std::string>& goals = runtime->screenMessages.goals;
        for (size_t i = 0; i < goals.size() && i < kGoalSlots; ++i)
            std::memcpy(&block[kGoalsAt + i * kGoalKeySize], goals[i].data(),
                        std::min(goals[i].size(), kGoalKeySize - 1));
    }
    putInt(block, 8, directorCounters[0]);
    putInt(block, 12, directorCounters[1]);
    const int64_t levelTime = std::clamp<int64_t>(levelTimeMs, INT32_MIN, INT32_MAX);
    putInt(block, 16, static_cast<int32_t>(levelTime));
    putInt(block, 28, directorCounters[2]);
    return block;
}

void GameSession::restoreStateRecord(const std::vector<uint8_t>& block) {
    if (block.size() < SaveFile::SessionBlockSize)
        return;
    levelTimeMs = intAt(block, 16);
    directorCounters = {intAt(block, 8), intAt(block, 12), intAt(block, 28)};
    if (!runtime)
        return;
    for (size_t i = 0; i < kGoalSlots; ++i) {
        const auto* key = reinterpret_cast<const char*>(&block[kGoalsAt + i * kGoalKeySize]);
        const std::string goal(key, strnlen(key, kGoalKeySize));
        if (!goal.empty())
            runtime->screenMessages.addGoal(goal);
    }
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
    restoreStateRecord(checkpoint->sessionBlock);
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
