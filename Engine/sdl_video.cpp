#include "Engine/sdl_video.h"

#include <SDL.h>

namespace Engine::Sdl {

bool showErrorMessageBox(const std::string& title, const std::string& message) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

} // namespace Engine::Sdl
