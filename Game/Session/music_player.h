#pragma once

#include <string>

namespace Audio {
class AudioEngine;
}

namespace Game {

struct SessionSetup;

// STAND-IN for the level music: no level has music yet, so nothing ever plays.
class MusicPlayer {
public:
    bool load(const std::string&, const SessionSetup&) { return false; }
    void start(Audio::AudioEngine&) {}
    void finish(Audio::AudioEngine&) {}
    void reset(Audio::AudioEngine&) {}
    void stop(Audio::AudioEngine&) {}
};

} // namespace Game
