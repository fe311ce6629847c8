/*
 * Loads no saved choice and reports saves as done without writing. Returns each display's own mode
 * list, matches every choice to mode 0, and takes refresh rates straight from the mode.
 */
#include "Game/video_modes.h"

#include <cstdio>

namespace Game::VideoModes {

std::optional<DisplayChoice> loadChoice(const std::string&) { return std::nullopt; }
bool saveChoice(const std::string&, const DisplayChoice&) { return true; }
std::vector<ScreenMode> screenModes(const DisplayInfo& display) { return display.modes; }
size_t matchMode(const std::vector<ScreenMode>&, const DisplayChoice&) { return 0; }
float refreshRate(const DisplayInfo&, const ScreenMode& mode) { return mode.refreshRate; }

std::string modeText(uint64_t width, uint64_t height, uint64_t bitsPerPixel) {
    char text[96];
    // Width 1024, height 768 and 32 bits give "1024 x 768 x 32 ( Fullscreen )".
    std::snprintf(text, sizeof text, "%lu x %lu x %lu ( Fullscreen )", static_cast<unsigned long>(width),
                  static_cast<unsigned long>(height), static_cast<unsigned long>(bitsPerPixel));
    return text;
}

} // namespace Game::VideoModes
