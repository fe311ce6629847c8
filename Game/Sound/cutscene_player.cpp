/*
 * Plays a Bink file full screen. open reads and parses the whole file, sets up the decoders and
 * shows frame 0. The first update starts a video thread and, when there is sound, an audio thread;
 * both decode from packet 1 on into queues capped at 8 pictures and 32 blocks. Each later update
 * advances the clock, passes sound up to 0.3 s ahead to the engine's stream and shows the picture
 * due by the frame rate. The threads share each queue with the main thread under its mutex and
 * wake each other through its condition variable.
 */
#include "Game/Sound/cutscene_player.h"

#include "Assets/read_file.h"
#include "Audio/audio_engine.h"
#include "Renderer/overlay_screen.h"

#include <iostream>
#include <utility>

namespace Game {

CutscenePlayer::CutscenePlayer() {
    bink.rateDenominator = 1;
}

CutscenePlayer::~CutscenePlayer() {
    stopThreads();
}

bool CutscenePlayer::open(const std::string& path, Renderer::OverlayScreen& screen) {
    Assets::FileBytesResult read = Assets::readFileBytes(path);
    if (!read) {
        std::cout << "cutscene: " << read.error().message << "\n";
        return false;
    }
    fileBytes = std::move(read.value());
    if (!bink.parse(fileBytes.data(), fileBytes.size())) {
        std::cout << "cutscene: not a supported Bink file: " << path << "\n";
        return false;
    }
    // Any failure from here on returns with `opened` still false, so update and playing do nothing
    // for this player.
    if (!video.init(bink.width, bink.height, bink.revision, bink.videoFlags))
        return false;
    if (!frameImage.setSize(uint32_t(bink.width), uint32_t(bink.height)))
        return false;
    std::vector<uint8_t> frame0;
    if (!decodeFrameRgba(0, frame0)) {
        std::cout << "cutscene: frame 0 failed to decode\n";
        return false;
    }
    // Frame 0 is on the screen from now on and counts as taken: the first update keeps it there
    // instead of copying and uploading the same picture again.
    if (frameImage.assignRGBA8(std::move(frame0)))
        screen.setOverlayImage(frameImage);
    framesTaken = 1;

    // Packet 0's sound is queued here because audioLoop, like videoLoop, starts at 1.
    hasAudio = bink.audioTracks > 0 && audio.init(int32_t(bink.sampleRate), bink.audioFlags);
    if (hasAudio) {
        const uint8_t* packet = nullptr;
        uint32_t size = 0;
        std::vector<float> block;
        if (bink.audioPacket(0, packet, size) && audio.decode(packet, size, block) && !block.empty())
            audioQueue.push_back(std::move(block));
    }
    opened = true;
    finished = false;
    std::cout << "cutscene: " << path << " " << bink.width << "x" << bink.height
              << " frames=" << bink.frameCount
              << " fps=" << double(bink.rateNumerator) / double(bink.rateDenominator)
              << " audio=" << (hasAudio ? "yes" : "no") << "\n";
    return true;
}

bool CutscenePlayer::decodeFrameRgba(int64_t index, std::vector<uint8_t>& rgba) {
    const uint8_t* packet = nullptr;
    uint32_t size = 0;
    if (!bink.videoPacket(index, packet, size))
        return false;
    // Packets reach the video decoder in index order: open decodes 0 before videoLoop starts at 1.
    const Assets::BinkVideoFrame* frame = video.decodeNext(packet, size);
    if (frame == nullptr)
        return false;
    // Four bytes per pixel: a 640x480 film takes 1,228,800 bytes per frame.
    rgba.resize(size_t(bink.width) * size_t(bink.height) * 4);
    Assets::BinkVideoFrame::toRgba(*frame, rgba.data());
    return true;
}

void CutscenePlayer::startThreads() {
    stop = false;
    const uint32_t frameCount = bink.frameCount;
    videoThread = std::thread([this, frameCount] { videoLoop(frameCount); });
    if (hasAudio)
        audioThread = std::thread([this, frameCount] { audioLoop(frameCount); });
}

void CutscenePlayer::videoLoop(uint32_t frameCount) {
    for (uint32_t i = 1; i < frameCount; ++i) {
        if (stop)
            return;
        std::vector<uint8_t> frame;
        if (!decodeFrameRgba(i, frame))
            frame.clear(); // queued empty, so that frame numbers stay aligned
        std::unique_lock lock(videoMutex);
        // Waits while 8 frames are queued; update's notify_one after taking a frame, or
        // stopThreads, wakes it.
        videoCv.wait(lock, [&] { return videoQueue.size() < kMaxQueuedFrames || stop; });
        if (stop)
            return;
        videoQueue.push_back(std::move(frame));
    }
}

void CutscenePlayer::audioLoop(uint32_t frameCount) {
    for (uint32_t i = 1; i < frameCount; ++i) {
        if (stop)
            return;
        const uint8_t* packet = nullptr;
        uint32_t size = 0;
        std::vector<float> block;
        if (!bink.audioPacket(i, packet, size) || !audio.decode(packet, size, block) || block.empty())
            continue;
        std::unique_lock lock(audioMutex);
        audioCv.wait(lock, [&] { return audioQueue.size() < kMaxQueuedBlocks || stop; });
        if (stop)
            return;
        audioQueue.push_back(std::move(block));
    }
}

// `stop` is stored under each queue's mutex in turn: a producer that has just found its queue full
// but not yet blocked holds that mutex, so it either sees `stop` or is already waiting when the
// notification comes. Storing it without the mutexes could lose the wake-up and hang the join.
void CutscenePlayer::stopThreads() {
    {
        std::lock_guard lock(videoMutex);
        stop = true;
    }
    {
        std::lock_guard lock(audioMutex);
        stop = true;
    }
    videoCv.notify_all();
    audioCv.notify_all();
    // Both joins are guarded, so the destructor's call after close or after the end of the film
    // finds nothing to join.
    if (videoThread.joinable())
        videoThread.join();
    if (audioThread.joinable())
        audioThread.join();
}

void CutscenePlayer::pumpAudio(Audio::AudioEngine& audioEngine) {
    std::vector<std::vector<float>> taken;
    {
        std::lock_guard lock(audioMutex);
        // audioAhead counts the seconds handed over: a stereo 22050 Hz block of 4410 floats adds
        // 0.1 s, and blocks move while it is below elapsed + 0.3.
        while (audioAhead < elapsed + kAudioLead && !audioQueue.empty()) {
            std::vector<float>& block = audioQueue.front();
            audioAhead += double(block.size()) / double(audio.channels) / double(audio.sampleRate);
            taken.push_back(std::move(block));
            audioQueue.pop_front();
        }
    }
    audioCv.notify_one();
    for (const std::vector<float>& block : taken)
        audioEngine.queueStream(block.data(), block.size() / size_t(audio.channels));
}

bool CutscenePlayer::update(float dt, Renderer::OverlayScreen& screen, Audio::AudioEngine& audioEngine) {
    if (!opened || finished)
        return false;
    if (!started) {
        started = true;
        // The first update leaves the clock at 0 and does not count its dt, since frame 0 is
        // already on the screen.
        elapsed = 0;
        audioAhead = 0;
        if (hasAudio)
            audioEngine.openStream(audio.channels, audio.sampleRate, kStreamGain);
        startThreads();
    } else {
        elapsed += double(dt);
    }
    if (hasAudio)
        pumpAudio(audioEngine);

    const double due =
        bink.rateDenominator == 0 ? 0.0 : elapsed * double(bink.rateNumerator) / double(bink.rateDenominator);
    if (due >= double(bink.frameCount)) {
        // The threads are stopped before the overlay and stream are released, and `finished` makes
        // later updates return false at once.
        stopThreads();
        screen.clearOverlayImage();
        audioEngine.closeStream();
        finished = true;
        return false;
    }
    const int64_t dueFrame = int64_t(due);
    std::vector<uint8_t> shown;
    bool take = false;
    {
        std::lock_guard lock(videoMutex);
        // Late frames are dropped, but one is always kept: with 3 taken, 6 due and frames 3, 4 and
        // 5 queued, 3 and 4 are dropped and 5 stays; 5 is not 6, so the old picture stays this
        // frame.
        while (framesTaken < dueFrame && videoQueue.size() >= 2) {
            videoQueue.pop_front();
            ++framesTaken;
        }
        if (framesTaken == dueFrame && !videoQueue.empty()) {
            shown = std::move(videoQueue.front());
            videoQueue.pop_front();
            ++framesTaken;
            take = true;
        }
    }
    videoCv.notify_one();
    // A frame queued empty after a failed decode is counted as taken but leaves the previous
    // picture up.
    if (take && !shown.empty() && frameImage.assignRGBA8(std::move(shown)))
        screen.setOverlayImage(frameImage);
    return true;
}

void CutscenePlayer::close(Renderer::OverlayScreen& screen, Audio::AudioEngine& audioEngine) {
    stopThreads();
    // The overlay and stream are released only if update has not already done so at the end of the
    // film.
    if (opened && !finished) {
        screen.clearOverlayImage();
        audioEngine.closeStream();
    }
    finished = true;
}

} // namespace Game
