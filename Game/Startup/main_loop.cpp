#include "Game/Startup/main_loop.h"

#include "Audio/audio_engine.h"
#include "Game/FrontEnd/perf_overlay.h"
#include "Game/Session/game_session.h"
#include "Game/Startup/test_pattern.h"
#include "Game/Startup/test_run_switches.h"
#include "Game/World/asset_store.h"
#include "Renderer/vulkan_renderer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Game {

template struct SessionStarterT<RealLoopTypes>;
template class MainLoop<RealLoopTypes>;

namespace {

// Writes the picture as a binary PPM; false when the file cannot be written whole.
bool writePpm(const std::string& path, const Renderer::RgbPicture& picture) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()),
              static_cast<std::streamsize>(picture.rgb.size()));
    out.close();
    return static_cast<bool>(out);
}

void writeCapture(long frame, const std::string& path, const Renderer::RgbPicture& picture) {
    if (picture.rgb.empty())
        std::cerr << "main: frame " << frame << " not captured: no picture was presented\n";
    else if (!writePpm(path, picture))
        std::cerr << "main: frame " << frame << " not captured: cannot write " << path << "\n";
    else
        std::cerr << "main: frame " << frame << " captured to " << path << "\n";
}

// Holds the program before a frame until the test's file exists. The frame loop does not run
// meanwhile, so whatever input arrives is read by that frame. A test that died leaves the wait to
// its own limit; this one only ends a wait nobody will end.
void waitForFile(long frame, const std::string& path) {
    std::cerr << "main: frame " << frame << " waits for " << path << std::endl;
    constexpr auto kGiveUp = std::chrono::minutes(10);
    const auto start = std::chrono::steady_clock::now();
    std::error_code ec;
    while (!std::filesystem::exists(path, ec)) {
        if (std::chrono::steady_clock::now() - start > kGiveUp) {
            std::cerr << "main: frame " << frame << " gave up waiting for " << path << "\n";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

void runMainLoop(SessionStarter& startSession, PerfOverlay& overlay, uint64_t startTimeNs,
                 const TestRunSwitches& testRun) {
    MainLoop<RealLoopTypes> loop(startSession, overlay, startTimeNs);
    loop.fixedStep = testRun.step;

    // Automated runs only: TAVOMIRE_TEST_PATTERN draws a fixed picture over every frame.
    TestPattern pattern;
    if (std::getenv("TAVOMIRE_TEST_PATTERN")) {
        pattern.load(startSession.options.gameRoot);
        loop.extraQuads = [&pattern](std::vector<Renderer::UiQuad>& quads) { pattern.draw(quads); };
    }

    auto& renderer = startSession.renderer;
    for (long frame = 1;; ++frame) {
        if (testRun.waitsAt(frame)) {
            waitForFile(frame, testRun.waitPath(frame));
            loop.previousTime = Engine::Sdl::ticksNS(); // the wait is no game time
        }
        const bool capture = testRun.captures(frame);
        if (capture)
            loop.beforePresent = [&renderer] { renderer.requestReadback(); };
        const bool goOn = loop.frame();
        if (capture) {
            loop.beforePresent = nullptr;
            writeCapture(frame, testRun.capturePath(frame), renderer.takeReadback());
        }
        if (!goOn || (testRun.frameLimit > 0 && frame >= testRun.frameLimit))
            break;
    }
}

} // namespace Game
