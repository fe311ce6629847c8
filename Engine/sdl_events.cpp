#include "Engine/sdl_events.h"

#include <SDL.h>

namespace Engine::Sdl {

uint64_t ticksNS() {
    static const uint64_t start = SDL_GetPerformanceCounter();
    static const uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t ticks = SDL_GetPerformanceCounter() - start;
    return ticks / frequency * 1000000000ull + (ticks % frequency) * 1000000000ull / frequency;
}

} // namespace Engine::Sdl
