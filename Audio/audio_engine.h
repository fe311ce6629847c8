#pragma once

#include "Engine/status.h"

// STAND-IN for the OpenAL audio engine: opens nothing.
namespace Audio {

class AudioEngine {
public:
    Engine::Status init();
    void shutdown() {}
    void stopAll() {}
    void setPaused(bool) {}
    void setCategoryVolume(int, float) {}
};

} // namespace Audio
