#pragma once

#include <array>
#include <cstdint>

namespace Game {

// The 24-word options block of Settings.dat (bytes 304 to 399). Words marked carried are read by
// nothing here and pass through unchanged.
using OptionsBlock = std::array<int32_t, 24>;

namespace OptionWord {
constexpr int Language = 0;
constexpr int Subtitles = 1;
constexpr int EffectVolume = 2;
constexpr int MusicVolume = 3;
constexpr int ScreenNoise = 9;
constexpr int Widescreen = 10;
constexpr int GameDetail = 14;
constexpr int ShadowDetail = 15;
constexpr int CameraEffects = 16;
constexpr int InvertLook = 18;
constexpr int MouseSensitivityX = 20;
constexpr int MouseSensitivityY = 21;
constexpr int Brightness = 22;
constexpr int Difficulty = 23;
} // namespace OptionWord

constexpr OptionsBlock defaultOptionsBlock() {
    return {0, 1, 14, 14, 12, 1, 3, 3, 3, 1, 0, 0, 0, 0, 3, 3, 1, 0, 0, 1, 10, 10, 6, 0};
}

} // namespace Game
