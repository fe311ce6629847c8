#pragma once

#include "Game/Startup/dib_image.h"
#include "Game/Startup/video_modes.h"

#include <optional>
#include <string>
#include <vector>

// The launcher: the list of displays and the small window in which the user picks the display
// adapter and screen mode before the game window opens.
namespace Game::Launcher {

// At most 16 displays, the primary one first; empty (with a "launcher: SDL video: " line) when
// SDL's video cannot start.
std::vector<DisplayInfo> enumerateDisplays();
// A display's adapter text: the adapter's own name, else the display's name, else "Display " and
// its 1-based position in the list.
std::string adapterText(const std::string& adapterName, const std::string& displayName, size_t position);

// The banner: the bitmap resource "MB_PICTURE" of the executable. `readable` is false when the file
// cannot be read as a Windows executable at all; `picture` is empty when it has no usable banner.
struct Banner {
    bool readable = false;
    std::optional<RgbaPicture> picture;
};
Banner readBanner(const std::string& exePath);

// Shows the launcher with the banner of the base game's executable and returns the confirmed
// choice; the choice passed in when the window cannot be shown; nothing when the user quits.
std::optional<DisplayChoice> run(const std::string& exePath, const std::vector<DisplayInfo>& displays,
                                 const DisplayChoice& current);

} // namespace Game::Launcher
