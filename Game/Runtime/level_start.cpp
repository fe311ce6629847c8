/*
 * Starts a level by running OnCreate once per entity name, the level entity first and then every
 * entity still in entityIndex. It then logs the script programs whose entity was never asked and
 * the natives the scripts call that are not bound.
 */
#include "Game/Runtime/level_runtime.h"

#include <iostream>
#include <sstream>
#include <unordered_set>

namespace Game {

void LevelRuntime::start() {
    std::unordered_set<std::string> asked;
    const auto askOnCreate = [&](const EntityRecord& record) {
        // insert reports false for a name already seen, so a name that appears twice or passes
        // both loops starts once.
        if (asked.insert(record.name).second)
            scripts.startScript(record.name, "OnCreate");
    };
    // The level's own handler first, then everybody still bound, each name once.
    for (const EntityRecord& record : entities)
        if (record.kind == EntityKind::Level)
            askOnCreate(record);
    for (const EntityRecord& record : entities)
        if (entityIndex.contains(record.name))
            askOnCreate(record);
    started = true;

    std::ostringstream waiting;
    // Lists names that have programs but got no OnCreate call.
    for (const auto& [name, programs] : scripts.entityPrograms)
        if (!programs.empty() && !asked.contains(name))
            waiting << " " << name;
    const std::string waitingText = waiting.str();
    std::cerr << "runtime: OnCreate for " << asked.size() << " entities; programs waiting for their entity:"
              << (waitingText.empty() ? " none" : waitingText) << "\n";

    const std::vector<std::string> unbound = scripts.unboundNatives();
    std::cerr << "runtime: " << unbound.size() << " natives the scripts call are not bound:";
    for (const std::string& name : unbound)
        std::cerr << " " << name;
    std::cerr << "\n";
}

} // namespace Game
