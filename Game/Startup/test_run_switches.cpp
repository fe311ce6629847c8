/*
 * Turns the automated-run switch texts into TestRunSwitches. Frame counts and frame lists go
 * through frameNumber, and lists go through parseFrameList, which sorts them so captures and
 * waitsAt can binary-search. parseTestRunSwitches checks frames, step, capture and wait in that
 * order and stops at the first malformed one with its message. testRunSwitchesFromEnvironment only
 * supplies the four environment values.
 */
#include "Game/Startup/test_run_switches.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Game {

namespace {

// A whole frame number from 1 up, the whole text and nothing else.
std::optional<long> frameNumber(const std::string& text) {
    // At most nine digits keep the value below 10^9, which fits in any long. Signs, spaces and
    // empty text fail here, while leading zeros pass, so "007" is 7.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return std::nullopt;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // "0" and "000" parse to 0 and are refused, because frames count from 1.
    if (value < 1)
        return std::nullopt;
    return value;
}

// "<frame>[,<frame>...]:<prefix>" with a non-empty prefix; the frames sorted, repeats dropped.
bool parseFrameList(const std::string& text, std::vector<long>& frames, std::string& prefix) {
    const size_t colon = text.find(':');
    // The first colon splits the frames from the prefix, so the prefix may hold further colons.
    // "5:" fails here, and ":p" fails on its empty frame piece.
    if (colon == std::string::npos || colon + 1 >= text.size())
        return false;
    prefix = text.substr(colon + 1);
    size_t start = 0;
    while (start <= colon) {
        size_t end = text.find(',', start);
        // The last piece runs up to the colon, so commas inside the prefix are never taken as
        // separators.
        if (end == std::string::npos || end > colon)
            end = colon;
        auto frame = frameNumber(text.substr(start, end - start));
        // One empty or bad piece, as in "1,,2:p", fails the whole list. Example: "5,2,5:out/f"
        // gives frames 2 and 5 and the prefix "out/f".
        if (!frame)
            return false;
        frames.push_back(*frame);
        start = end + 1;
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return true;
}

} // namespace

bool TestRunSwitches::captures(long frame) const {
    // The binary search relies on the list being ascending without repeats, as parseFrameList
    // leaves it.
    return std::binary_search(captureFrames.begin(), captureFrames.end(), frame);
}

bool TestRunSwitches::waitsAt(long frame) const {
    return std::binary_search(waitFrames.begin(), waitFrames.end(), frame);
}

ParsedTestRunSwitches parseTestRunSwitches(const char* frames, const char* step, const char* capture,
                                           const char* wait) {
    ParsedTestRunSwitches parsed;
    TestRunSwitches& switches = parsed.switches;
    if (frames) {
        auto limit = frameNumber(frames);
        if (!limit) {
            parsed.error =
                "TAVOMIRE_TEST_FRAMES must be a frame count from 1, not \"" + std::string(frames) + "\"";
            return parsed;
        }
        switches.frameLimit = *limit;
    }
    if (step) {
        char* end = nullptr;
        // errno is cleared first, so an ERANGE left over from an earlier call is not taken for
        // this one.
        errno = 0;
        const float seconds = std::strtof(step, &end);
        // Up to the longest step the loop takes from the wall clock.
        if (!*step || *end || errno == ERANGE || !std::isfinite(seconds) || seconds <= 0.0f ||
            seconds > 0.1f) {
            parsed.error = "TAVOMIRE_TEST_STEP must be seconds above 0 and at most 0.1, not \"" +
                           std::string(step) + "\"";
            return parsed;
        }
        switches.step = seconds;
    }
    if (capture && !parseFrameList(capture, switches.captureFrames, switches.capturePrefix)) {
        parsed.error = "TAVOMIRE_CAPTURE must be <frame>[,<frame>...]:<path prefix>, not \"" +
                       std::string(capture) + "\"";
        return parsed;
    }
    if (wait && !parseFrameList(wait, switches.waitFrames, switches.waitPrefix)) {
        parsed.error = "TAVOMIRE_TEST_WAIT must be <frame>[,<frame>...]:<path prefix>, not \"" +
                       std::string(wait) + "\"";
        return parsed;
    }
    return parsed;
}

ParsedTestRunSwitches testRunSwitchesFromEnvironment() {
    return parseTestRunSwitches(std::getenv("TAVOMIRE_TEST_FRAMES"), std::getenv("TAVOMIRE_TEST_STEP"),
                                std::getenv("TAVOMIRE_CAPTURE"), std::getenv("TAVOMIRE_TEST_WAIT"));
}

} // namespace Game
