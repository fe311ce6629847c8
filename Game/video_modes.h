/*
 * Describes the displays, the modes each offers and the chosen display and mode, with free
 * functions in VideoModes to load, save, list, match and label them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// STAND-IN for displays, screen modes and video.cfg: no displays are listed and no choice is saved.
namespace Game {

struct ScreenMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    float refreshRate = 0.0f;
};

// A display with the modes it offers, in the order given.
struct DisplayInfo {
    int32_t id = 0;
    std::string adapter;
    std::string name;
    std::vector<ScreenMode> modes;
};

struct DisplayChoice {
    int32_t displayIndex = 0;
    // -1 until a mode from a list is picked; the size fields default to 800 x 600 at 32 bits.
    int32_t modeIndex = -1;
    uint32_t width = 800;
    uint32_t height = 600;
    uint32_t bitsPerPixel = 32;
};

namespace VideoModes {
std::optional<DisplayChoice> loadChoice(const std::string& path);
bool saveChoice(const std::string& path, const DisplayChoice& choice);
std::vector<ScreenMode> screenModes(const DisplayInfo& display);
size_t matchMode(const std::vector<ScreenMode>& modes, const DisplayChoice& choice);
float refreshRate(const DisplayInfo& display, const ScreenMode& mode);
std::string modeText(uint64_t width, uint64_t height, uint64_t bitsPerPixel);
} // namespace VideoModes

} // namespace Game
