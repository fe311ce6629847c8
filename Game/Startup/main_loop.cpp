#include "Game/Startup/main_loop.h"

#include "Assets/asset_store.h"
#include "Audio/audio_engine.h"
#include "Game/FrontEnd/perf_overlay.h"
#include "Game/Session/game_session.h"
#include "Game/Startup/test_pattern.h"
#include "Renderer/vulkan_renderer.h"

#include <cstdlib>

namespace Game {

template struct SessionStarterT<RealLoopTypes>;
template class MainLoop<RealLoopTypes>;

void runMainLoop(SessionStarter& startSession, PerfOverlay& overlay, uint64_t startTimeNs) {
    MainLoop<RealLoopTypes> loop(startSession, overlay, startTimeNs);

    // Automated runs only: TAVOMIRE_TEST_PATTERN draws a fixed picture over every frame and
    // TAVOMIRE_TEST_FRAMES ends the loop after that many frames.
    TestPattern pattern;
    if (std::getenv("TAVOMIRE_TEST_PATTERN")) {
        pattern.load(startSession.options.gameRoot);
        loop.extraQuads = [&pattern](std::vector<Renderer::UiQuad>& quads) { pattern.draw(quads); };
    }
    long frameLimit = 0;
    if (const char* frames = std::getenv("TAVOMIRE_TEST_FRAMES"))
        frameLimit = std::strtol(frames, nullptr, 10);

    for (long frame = 1; loop.frame(); ++frame)
        if (frameLimit > 0 && frame >= frameLimit)
            break;
}

} // namespace Game
