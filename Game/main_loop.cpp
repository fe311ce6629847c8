/*
 * Compiles the loop templates for RealLoopTypes here and runs one MainLoop, built from the session
 * starter, overlay and start time, until run returns.
 */
#include "Game/main_loop.h"

#include "Assets/asset_store.h"
#include "Audio/audio_engine.h"
#include "Game/game_session.h"
#include "Game/perf_overlay.h"
#include "Renderer/vulkan_renderer.h"

namespace Game {

template struct SessionStarterT<RealLoopTypes>;
template class MainLoop<RealLoopTypes>;

void runMainLoop(SessionStarter& startSession, PerfOverlay& overlay, uint64_t startTimeNs) {
    MainLoop<RealLoopTypes> loop(startSession, overlay, startTimeNs);
    loop.run();
}

} // namespace Game
