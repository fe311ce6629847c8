#pragma once

#include "Audio/sound_request.h"
#include "Engine/status.h"
#include "Math/vector3.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <AL/alc.h>

namespace Audio {

// Plays all sound through OpenAL: 32 voices chosen by priority, two volume categories (0 effects,
// speech and the stream; 1 music) under a master volume, the listener, and one streaming source fed
// block by block. A watcher thread frees voices whose sources have stopped.
//
// Threads: every operation runs on the main thread; the watcher only reads source states and clears
// priorities. `mutex` guards the voice arrays and the voices' sources; the listener and the stream are
// main-thread only and take no lock.
class AudioEngine {
public:
    static constexpr uint32_t kVoices = 32;

    AudioEngine() = default;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;
    ~AudioEngine();

    // Opens the default device, creates the voices and starts the watcher; a second call starts over.
    // On failure the engine stays closed and every other call is harmless.
    Engine::Status init();
    // Stops the watcher and releases every OpenAL object; safe to repeat.
    void shutdown();

    // The voice that plays the request (0..31), or -1 when none was free or OpenAL failed.
    int32_t play(const SoundRequest& request);
    // Voices above 31 (a caller's -1 for "no voice") are ignored.
    void stopVoice(uint32_t voice);
    void setVoiceGain(uint32_t voice, float gain);
    void setVoicePosition(uint32_t voice, const Math::Vector3& position);
    void stopAll();
    // Pauses playing voices and the stream, or resumes paused ones; stopped and idle ones stay as they are.
    void setPaused(bool paused);
    void setMasterVolume(float volume);
    // Categories above 1 are ignored.
    void setCategoryVolume(uint8_t category, float volume);
    void setListener(const Math::Vector3& position, const Math::Vector3& forward, const Math::Vector3& up);

    // The streaming source (main thread only): blocks of interleaved float samples, multiplied by the
    // gain and stored as 16-bit PCM, mono below 2 channels and stereo otherwise.
    void openStream(int32_t channels, int32_t sampleRate, float sampleGain);
    void queueStream(const float* samples, uint64_t frames);
    void closeStream();

    bool isOpen() const { return opened.load(); }
    // The recorded priority of a voice (0 = free), read under the lock.
    float voicePriority(uint32_t voice);

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::mutex mutex;
    std::array<uint32_t, kVoices> sources{};
    std::array<uint32_t, kVoices> buffers{}; // the buffer last attached to each voice; 0 = none
    std::array<float, kVoices> priorities{};
    std::array<float, kVoices> gains{};
    std::array<uint8_t, kVoices> categories{};
    std::array<std::atomic<float>, 2> categoryVolumes{1.0f, 1.0f};
    uint32_t streamSource = 0;
    std::vector<uint32_t> streamBuffers; // queued on the stream source, in queue order
    std::vector<int16_t> streamPcm;      // conversion scratch, reused from block to block
    int32_t streamChannels = 0;
    int32_t streamRate = 0;
    float streamGain = 1.0f;
    std::atomic<float> masterVolume{1.0f};
    std::atomic<bool> opened{false};
    std::atomic<bool> running{false};
    std::thread watcher;
    // Wakes the watcher from its pause when shutdown clears `running`.
    std::mutex watcherPause;
    std::condition_variable watcherWake;

private:
    void watchVoices();
    int32_t pickVoice(float priority);   // under `mutex`
    void applyVoiceGain(uint32_t voice); // under `mutex`
    float streamVolume() const { return categoryVolumes[0].load() * masterVolume.load(); }
    void deleteStream();
};

} // namespace Audio
