// Timed subtitle lines of the intro video, read from the text file beside it and put on screen
// through the level's timed message while the video plays.
#include "Assets/read_file.h"
#include "Game/Session/game_session.h"

#include <iostream>
#include <sstream>

namespace Game {

std::string GameSession::subtitlePathFor(const std::string& videoPath) {
    const size_t dot = videoPath.rfind('.');
    return (dot == std::string::npos ? videoPath : videoPath.substr(0, dot)) + "_n.SUB";
}

float GameSession::subtitleFrameSeconds(int64_t frame) {
    const int64_t milliseconds = frame * 1000 / 30;
    return static_cast<float>(milliseconds) / 1000.0f;
}

void GameSession::loadVideoSubtitles(const std::string& videoPath) {
    subtitleCues.clear();
    subtitleClock = 0.0f;
    renderState.subtitleIndex = -1;
    const Assets::ReadResult read = Assets::readFile(subtitlePathFor(videoPath));
    if (!read)
        return;
    std::istringstream file(std::string(read.value().begin(), read.value().end()));
    long long count = 0;
    if (!(file >> count))
        return;
    // The count is the file's word: cues are added as they are read, never reserved by it.
    for (long long i = 0; i < count; ++i) {
        SubtitleCue cue;
        int32_t first = 0;
        int32_t last = 0;
        if (!(file >> cue.key >> first >> last))
            break;
        cue.start = subtitleFrameSeconds(first);
        cue.end = subtitleFrameSeconds(last);
        subtitleCues.push_back(std::move(cue));
    }
    std::cerr << "session: video subtitles " << subtitleCues.size() << "\n";
}

void GameSession::updateSubtitles(float dt) {
    if (subtitleCues.empty() || !runtime)
        return;
    ScreenMessages& messages = runtime->screenMessages;
    int32_t& shown = renderState.subtitleIndex;
    if (!cutscene.playing()) {
        if (shown >= 0)
            messages.messageRemaining = 0.0f;
        subtitleCues.clear();
        shown = -1;
        return;
    }
    subtitleClock += dt;
    int32_t due = -1;
    for (size_t i = 0; i < subtitleCues.size(); ++i)
        if (subtitleCues[i].start <= subtitleClock && subtitleClock <= subtitleCues[i].end)
            due = static_cast<int32_t>(i);
    if (due == shown)
        return;
    shown = due;
    if (due >= 0) {
        const SubtitleCue& cue = subtitleCues[size_t(due)];
        messages.show(cue.key, cue.end - subtitleClock + 0.1f);
    } else {
        messages.messageRemaining = 0.0f;
    }
}

} // namespace Game
