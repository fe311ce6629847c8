#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace Game::Launcher {

struct Dialog;

// Why the dialog window could not be shown (the code of the "dialog failed" line).
enum class DialogFailure : int {
    BadTemplate = 1, // the template bytes do not describe a dialog
    NoWindow = 2,    // no window could be created (no display, or SDL refused)
};

// Shows the dialog of the template in a window of its own, centred on the primary display, sends
// the dialog procedure kInitDialog with `param`, then turns mouse and keyboard into its messages
// until it ends the dialog. Returns the end code, or the failure when no dialog could be shown.
struct DialogOutcome {
    intptr_t endCode = 0;
    std::optional<DialogFailure> failure;
};
DialogOutcome runDialogWindow(std::span<const uint8_t> dialogTemplate, intptr_t param);

} // namespace Game::Launcher
