#pragma once

#include <string>

// The one door to SDL for video: everything else in the engine talks to these functions and never
// includes SDL headers.
namespace Engine::Sdl {

// SDL's simple message box with the error flag and no parent window. Returns false when it could
// not be shown (for instance without a display), which callers ignore.
bool showErrorMessageBox(const std::string& title, const std::string& message);

} // namespace Engine::Sdl
