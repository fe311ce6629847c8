/*
 * Turns SDL's raw fullscreen mode lists into the launcher's distinct-mode lists, picks refresh
 * rates and labels, and reads and writes the saved display choice in video.cfg. screenModes builds
 * the list that modeIndex and matchMode refer to, while refreshRate goes back to the raw list for
 * the rate of a chosen mode. loadChoice and saveChoice share one line format of "device", "index"
 * and "mode", with '#' lines as comments.
 */
#include "Game/Startup/video_modes.h"
#include "Engine/paths.h"

#include "Engine/utf8.h"
#include "Game/Saves/file_replace.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace Game::VideoModes {

namespace {

// Only size and depth are compared; modes that differ only in refresh rate count as the same.
bool sameSize(const ScreenMode& a, uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    return a.width == width && a.height == height && a.bitsPerPixel == bitsPerPixel;
}

#ifdef _WIN32
// Lines end the platform's way; when reading, a stray \r after the last number does not stop that
// number being read.
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

// Reads one number of a video.cfg line; the target keeps its value when the text is no number.
template <typename T> bool readNumber(std::istream& in, T& target) {
    // Reading into a local first keeps the target's earlier value when extraction fails, since a
    // failed >> may still write to its operand.
    T value{};
    if (!(in >> value))
        return false;
    target = value;
    return true;
}

} // namespace

std::vector<ScreenMode> screenModes(const std::vector<ScreenMode>& rawModes) {
    std::vector<ScreenMode> modes;
    for (const ScreenMode& raw : rawModes) {
        // Modes under 640 x 480 are dropped before the duplicate check.
        if (raw.width < 640 || raw.height < 480)
            continue;
        auto taken = [&](const ScreenMode& m) {
            return sameSize(m, raw.width, raw.height, raw.bitsPerPixel);
        };
        // Only the first raw mode of each size and depth is kept, and its refresh rate is reset to
        // 0.
        if (std::any_of(modes.begin(), modes.end(), taken))
            continue;
        modes.push_back({raw.width, raw.height, raw.bitsPerPixel, 0.0f});
    }
    // The stable sort orders by depth, then width, then height, so 1024 x 768 x 16 comes before
    // 800 x 600 x 32.
    std::stable_sort(modes.begin(), modes.end(), [](const ScreenMode& a, const ScreenMode& b) {
        return std::tie(a.bitsPerPixel, a.width, a.height) < std::tie(b.bitsPerPixel, b.width, b.height);
    });
    return modes;
}

float refreshRate(const std::vector<ScreenMode>& rawModes, const ScreenMode& mode) {
    float best = 0.0f;
    for (const ScreenMode& raw : rawModes) {
        if (!sameSize(raw, mode.width, mode.height, mode.bitsPerPixel))
            continue;
        // One matching raw mode without a positive rate (0 or NaN) ends the search with 0,
        // whatever rates the other modes give.
        if (!(raw.refreshRate > 0.0f))
            return 0.0f;
        // Example: matching rates of 59, 75 and 60 give 60; with only 50 on offer, the result
        // stays 0.
        if (raw.refreshRate > 59.0f && (best == 0.0f || raw.refreshRate < best))
            best = raw.refreshRate;
    }
    return best;
}

std::string modeText(uint64_t width, uint64_t height, uint64_t bitsPerPixel) {
    char text[96];
    std::snprintf(text, sizeof text, "%lu x %lu x %lu ( Fullscreen )", static_cast<unsigned long>(width),
                  static_cast<unsigned long>(height), static_cast<unsigned long>(bitsPerPixel));
    return text;
}

std::vector<std::string> adapterLabels(const std::vector<DisplayInfo>& displays) {
    std::map<std::string, size_t> uses;
    for (const DisplayInfo& display : displays)
        ++uses[display.adapter];
    std::vector<std::string> labels;
    for (const DisplayInfo& display : displays) {
        // Example: two displays on adapter "A" named "X" and "Y" get "A - X" and "A - Y". A
        // display with no name keeps plain "A".
        if (uses[display.adapter] > 1 && !display.name.empty())
            labels.push_back(display.adapter + " - " + display.name);
        else
            labels.push_back(display.adapter);
    }
    return labels;
}

size_t matchMode(const std::vector<ScreenMode>& modes, const DisplayChoice& choice) {
    // The saved index is used only while it is in range and still names the same size and depth.
    if (choice.modeIndex >= 0 && static_cast<size_t>(choice.modeIndex) < modes.size() &&
        sameSize(modes[choice.modeIndex], choice.width, choice.height, choice.bitsPerPixel))
        return static_cast<size_t>(choice.modeIndex);
    for (size_t i = 0; i < modes.size(); ++i)
        if (sameSize(modes[i], choice.width, choice.height, choice.bitsPerPixel))
            return i;
    // Next comes 800 x 600 x 32, the DisplayChoice defaults. Failing that, the first mode is used,
    // and 0 is also what an empty list gets.
    for (size_t i = 0; i < modes.size(); ++i)
        if (sameSize(modes[i], 800, 600, 32))
            return i;
    return 0;
}

std::optional<DisplayChoice> loadChoice(const std::string& path) {
    std::ifstream in(Engine::pathFromUtf8(Engine::nativePath(path)));
    if (!in)
        return std::nullopt;
    DisplayChoice choice;
    bool anyRead = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        // Blank lines and lines whose first word starts with '#' are skipped, and unknown words
        // are ignored. A later line with the same word overwrites an earlier one.
        if (!(words >> word) || word[0] == '#')
            continue;
        if (word == "device")
            anyRead |= readNumber(words, choice.displayIndex);
        else if (word == "index")
            anyRead |= readNumber(words, choice.modeIndex);
        else if (word == "mode")
            anyRead |= readNumber(words, choice.width) && readNumber(words, choice.height) &&
                       readNumber(words, choice.bitsPerPixel);
    }
    // anyRead is set only by a line whose numbers all read, so a file holding only comments gives
    // no choice.
    if (!anyRead)
        return std::nullopt;
    return choice;
}

bool saveChoice(const std::string& path, const DisplayChoice& choice) {
    std::error_code ignored;
    // Folder errors are ignored here; whether the file gets written is left to replaceFile's
    // result.
    std::filesystem::create_directories(Engine::pathFromUtf8(path).parent_path(), ignored);
    std::ostringstream text;
    // The heading starts with '#', so loadChoice skips it when reading the file back.
    text << "# The game launcher: the display adapter and screen mode (Game/video_modes)" << kLineEnd;
    text << "device " << choice.displayIndex << kLineEnd;
    text << "index " << choice.modeIndex << kLineEnd;
    text << "mode " << choice.width << ' ' << choice.height << ' ' << choice.bitsPerPixel << kLineEnd;
    const std::string bytes = text.str();
    return replaceFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace Game::VideoModes
