/*
 * Starts the level runtime and rebuilds the coronas, then starts each requested script. Each is
 * written as the entity name and, after the first colon, the handler; for example, "door:open",
 * while a name with no colon gets an empty handler. Any that fail to start are reported.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Session/game_session.h"
#include "Renderer/camera.h"

#include <iostream>

namespace Game {

void GameSession::startRuntime() {
    runtime->start();
    rebuildCoronas();
    for (const std::string& text : options.runScripts) {
        const size_t colon = text.find(':');
        const std::string entityName = text.substr(0, colon);
        const std::string handler = colon == std::string::npos ? std::string() : text.substr(colon + 1);
        if (!runtime->scripts.startScript(entityName, handler))
            std::cerr << "session: --run-script " << text << ": no such handler\n";
    }
}
} // namespace Game
