#include "Game/main_loop.h"

#include "Game/game_session.h"

namespace Game {

void SessionStarter::operator()(SessionSetup& setup) {
    session.reset();
    session = std::make_unique<GameSession>(options, renderer, audio, assets);
    session->load(setup);
    currentSetup = setup;
}

void runMainLoop(SessionStarter&, PerfOverlay&, uint64_t) {}

} // namespace Game
