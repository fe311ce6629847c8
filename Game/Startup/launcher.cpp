/*
 * Reads the banner bitmap out of the executable's resources and runs the launcher dialog over a
 * shared State, then turns the dialog's outcome into the display choice to use. run builds the
 * template and passes the State's address as the init parameter. The dialog procedure writes the
 * user's picks into that State before the window closes.
 */
#include "Game/Startup/launcher.h"

#include "Assets/read_file.h"
#include "Game/Startup/launcher_dialog.h"
#include "Game/Startup/launcher_window.h"
#include "Game/Tables/exe_resources.h"

#include <iostream>

namespace Game::Launcher {

Banner readBanner(const std::string& exePath) {
    Banner banner;
    Assets::ReadResult file = Assets::readFile(exePath);
    if (!file)
        return banner;
    ExeImage image;
    image.bytes = std::move(file.value());
    if (!image.mapHeaders())
        return banner;
    // Set once the headers map, before the resource lookup, so a readable file without a usable
    // banner still counts as readable with an empty picture.
    banner.readable = true;
    const std::span<const uint8_t> dib = findNamedResource(image, kResourceTypeBitmap, u"MB_PICTURE");
    if (!dib.empty())
        banner.picture = decodeDib(dib);
    return banner;
}

std::optional<DisplayChoice> run(const std::string& exePath, const std::vector<DisplayInfo>& displays,
                                 const DisplayChoice& current) {
    const Banner banner = readBanner(exePath);
    if (!banner.readable)
        std::cerr << "launcher: cannot read the banner from " << exePath << "\n";

    State state;
    state.displays = &displays;
    state.choice = current;
    // The pointer is into the local banner; it stays valid because runDialogWindow returns before
    // run does.
    state.banner = banner.picture ? &*banner.picture : nullptr;
    const std::vector<uint8_t> dialogTemplate = buildTemplate();
    const DialogOutcome outcome = runDialogWindow(dialogTemplate, reinterpret_cast<intptr_t>(&state));
    if (outcome.failure) {
        std::cerr << "launcher: dialog failed (" << static_cast<int>(*outcome.failure)
                  << "): using the saved choice\n";
        return current;
    }
    // 1 comes only from Play; Quit, Escape and closing the window end with 0, which yields
    // nothing.
    if (outcome.endCode == 1)
        return state.choice;
    return std::nullopt;
}

} // namespace Game::Launcher
