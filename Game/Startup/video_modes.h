#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Displays, their fullscreen modes and the display choice that the launcher keeps in video.cfg.
namespace Game {

struct ScreenMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    float refreshRate = 0.0f; // Hz as SDL reports it; 0 in a distinct-mode list
};

struct DisplayInfo {
    int32_t id = 0;                // the SDL display id
    std::string adapter;           // graphics adapter, else the SDL name, else "Display N"
    std::string name;              // the SDL display name, may be empty
    std::vector<ScreenMode> modes; // every fullscreen mode, in SDL's order
};

struct DisplayChoice {
    int32_t displayIndex = 0; // index into the display list
    int32_t modeIndex = -1;   // index into that display's distinct modes; -1 = none
    uint32_t width = 800;
    uint32_t height = 600;
    uint32_t bitsPerPixel = 32;
};

namespace VideoModes {
// Modes of at least 640 x 480, each size and depth once (refresh rate 0), sorted by depth, width
// and height.
std::vector<ScreenMode> screenModes(const std::vector<ScreenMode>& rawModes);
// The lowest rate above 59 Hz that the raw list offers for the mode; 0 for no preference.
float refreshRate(const std::vector<ScreenMode>& rawModes, const ScreenMode& mode);
std::string modeText(uint64_t width, uint64_t height, uint64_t bitsPerPixel);
// One label per display; adapters that drive several displays get the display's name appended.
std::vector<std::string> adapterLabels(const std::vector<DisplayInfo>& displays);
// The distinct mode that best fits the choice (an index into `modes`; 0 for an empty list).
size_t matchMode(const std::vector<ScreenMode>& modes, const DisplayChoice& choice);

// The saved choice; none when the file cannot be read or holds no valid line.
std::optional<DisplayChoice> loadChoice(const std::string& path);
// Replaces the file in one step (folder created when missing); false when it cannot be written,
// in which case the old file stays as it was.
bool saveChoice(const std::string& path, const DisplayChoice& choice);
} // namespace VideoModes

} // namespace Game
