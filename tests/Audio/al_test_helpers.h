#pragma once

#include "Audio/audio_engine.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace AudioTest {

inline ALint sourceState(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

inline float sourceGain(ALuint source) {
    float gain = -1.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    return gain;
}

// Polls `done` until it holds or the deadline passes; true when it held.
template <class Condition> bool waitFor(Condition done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// `init` with its success line taken off standard output (into `printed` when given).
inline Engine::Status initQuietly(Audio::AudioEngine& engine, std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    Engine::Status status = engine.init();
    const std::string output = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = output;
    return status;
}

// A test with an engine opened on the backend the environment names.
class OpenEngineTest : public testing::Test {
protected:
    void SetUp() override {
        const Engine::Status status = initQuietly(engine, &initOutput);
        ASSERT_TRUE(status.ok()) << status.message;
    }

    Audio::AudioEngine engine;
    std::string initOutput;
};

} // namespace AudioTest
