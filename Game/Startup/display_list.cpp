/*
 * Lists the screens for the launcher: the primary display first and at most sixteen in all, each
 * with its id, name, a label and its fullscreen modes.
 */
#include "Game/Startup/launcher.h"

#include "Engine/sdl_video.h"

#include <algorithm>
#include <iostream>

namespace Game::Launcher {

namespace {

constexpr size_t kMaxDisplays = 16;

} // namespace

// Prefers the adapter name, then the display name, then a 1-based number; for example, position 3
// with both names empty gives "Display 3".
std::string adapterText(const std::string& adapterName, const std::string& displayName, size_t position) {
    if (!adapterName.empty())
        return adapterName;
    if (!displayName.empty())
        return displayName;
    return "Display " + std::to_string(position);
}

std::vector<DisplayInfo> enumerateDisplays() {
    std::vector<DisplayInfo> displays;
    // Without SDL video the list is empty, and the reason is logged.
    if (!Engine::Sdl::startScreenVideo()) {
        std::cerr << "launcher: SDL video: " << Engine::Sdl::lastError() << "\n";
        return displays;
    }
    std::vector<uint32_t> ids = Engine::Sdl::displayIds();
    const uint32_t primary = Engine::Sdl::primaryDisplay();
    // stable_partition moves the primary display to the front and keeps the other displays in the
    // order SDL reported them.
    std::stable_partition(ids.begin(), ids.end(), [primary](uint32_t id) { return id == primary; });
    for (uint32_t id : ids) {
        // Displays past the sixteenth are left out.
        if (displays.size() == kMaxDisplays)
            break;
        DisplayInfo display;
        display.id = static_cast<int32_t>(id);
        display.name = Engine::Sdl::displayName(id);
        // The graphics adapter's own name is a Windows notion; elsewhere no adapter matches and
        // the display's name stands in.
        display.adapter = adapterText({}, display.name, displays.size() + 1);
        for (const Engine::Sdl::DisplayMode& mode : Engine::Sdl::fullscreenModes(id))
            display.modes.push_back({mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate});
        displays.push_back(std::move(display));
    }
    return displays;
}

} // namespace Game::Launcher
