#pragma once

#include "Assets/bink_audio.h"
#include "Assets/bink_file.h"
#include "Assets/bink_video.h"
#include "Assets/read_file.h"
#include "Renderer/rgba_image.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Audio {
class AudioEngine;
}
namespace Renderer {
class OverlayScreen;
}

namespace Game {

// Plays one Bink cut-scene full screen through an overlay screen (the renderer's overlay image),
// with its sound on the audio engine's stream. Frame 0 is decoded in `open`; from the first
// `update` on, one thread decodes pictures and another sound into bounded queues, which the main
// thread drains once per game frame. A player plays at most one cut-scene.
class CutscenePlayer {
public:
    static constexpr size_t kMaxQueuedFrames = 8;
    static constexpr size_t kMaxQueuedBlocks = 32;
    static constexpr double kAudioLead = 0.3;           // seconds of sound handed over ahead of the picture
    static constexpr float kStreamGain = 0.0010261673f; // decoded samples are 16-bit scaled

    CutscenePlayer();
    ~CutscenePlayer();
    CutscenePlayer(const CutscenePlayer&) = delete;
    CutscenePlayer& operator=(const CutscenePlayer&) = delete;

    bool open(const std::string& path, Renderer::OverlayScreen& screen);
    bool update(float dt, Renderer::OverlayScreen& screen, Audio::AudioEngine& audioEngine);
    void close(Renderer::OverlayScreen& screen, Audio::AudioEngine& audioEngine);
    bool playing() const { return opened && !finished; }

    void startThreads();
    bool decodeFrameRgba(int64_t index, std::vector<uint8_t>& rgba);
    void pumpAudio(Audio::AudioEngine& audioEngine);

    Assets::FileBytes fileBytes; // the whole file as read
    Assets::BinkFile bink;
    Assets::BinkVideoDecoder video;
    Assets::BinkAudioDecoder audio;
    Renderer::RgbaImage frameImage;
    bool hasAudio = false;
    bool opened = false;
    bool started = false;
    bool finished = false;
    double elapsed = 0;
    std::deque<std::vector<uint8_t>> videoQueue;
    int32_t framesTaken = 0;
    std::mutex videoMutex;
    std::condition_variable videoCv;
    std::thread videoThread;
    std::deque<std::vector<float>> audioQueue;
    std::mutex audioMutex;
    std::condition_variable audioCv;
    std::thread audioThread;
    double audioAhead = 0;
    std::atomic<bool> stop{false};

private:
    void videoLoop(uint32_t frameCount);
    void audioLoop(uint32_t frameCount);
    void stopThreads();
};

} // namespace Game
