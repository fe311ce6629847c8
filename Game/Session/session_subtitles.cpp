// Timed subtitle lines of the intro video, read from the text file beside it and put on screen
// through the level's timed message while the video plays.
#include "Assets/read_file.h"
#include "Game/Session/game_session.h"

#include <cctype>
#include <charconv>
#include <iostream>
#include <string_view>

namespace Game {

namespace {

// Formatted extraction over the file's text without a stream: items are separated by any white
// space, integers take an optional sign and end at the first character that is no digit, and an
// item that does not read (or does not fit) fails.
class SubtitleItems {
public:
    explicit SubtitleItems(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    template <typename Integer> bool integer(Integer& out) {
        skipSpace();
        const char* first = m_at;
        if (first != m_end && *first == '+') { // a plus sign must be followed by a digit
            ++first;
            if (first == m_end || !std::isdigit(static_cast<unsigned char>(*first)))
                return false;
        }
        const auto [end, error] = std::from_chars(first, m_end, out);
        if (error != std::errc())
            return false;
        m_at = end;
        return true;
    }

    bool token(std::string& out) {
        skipSpace();
        const char* start = m_at;
        while (m_at != m_end && !std::isspace(static_cast<unsigned char>(*m_at)))
            ++m_at;
        out.assign(start, m_at);
        return m_at != start;
    }

private:
    void skipSpace() {
        while (m_at != m_end && std::isspace(static_cast<unsigned char>(*m_at)))
            ++m_at;
    }

    const char* m_at;
    const char* m_end;
};

} // namespace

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
    const std::vector<uint8_t>& bytes = read.value();
    SubtitleItems file(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    long long count = 0;
    if (!file.integer(count))
        return;
    // The count is the file's word: cues are added as they are read, never reserved by it.
    for (long long i = 0; i < count; ++i) {
        SubtitleCue cue;
        int32_t first = 0;
        int32_t last = 0;
        if (!file.token(cue.key) || !file.integer(first) || !file.integer(last))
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
