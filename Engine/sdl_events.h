#pragma once

#include <cstdint>

// STAND-IN: the event side of the SDL adapter (events, keyboard, mouse, gamepads, clock) arrives
// with the input work. Only what the start-up path needs is here.
namespace Engine {

// One polled event in SDL3's vocabulary, translated by the adapter.
struct Event {
    uint32_t type = 0;
};

namespace Sdl {

// Nanoseconds since the adapter started.
uint64_t ticksNS();

} // namespace Sdl
} // namespace Engine
