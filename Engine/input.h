#pragma once

#include <cstdint>

// STAND-IN for keyboard, mouse and gamepad input.
namespace Engine {

class Input {
public:
    static void setPadBindings(const int32_t* table) { s_padBindings = table; }
    static void attachVirtualPad() {}

private:
    static inline const int32_t* s_padBindings = nullptr;
};

} // namespace Engine
