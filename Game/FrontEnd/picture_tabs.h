#pragma once

#include <cstdint>

// The layout the scene select and bonus picture pages share: two rows of pictures above a row of
// page tabs.
namespace Game::PictureTabs {

constexpr int32_t kTabRow = 2;
constexpr uint32_t kSelectedPicture = 0xffc8c8c8;
constexpr uint32_t kPicture = 0xff606060;

// The horizontal step before each tab, and where the tab row starts by the number of open pages
// after the first.
constexpr float kTabStep[6] = {0, 0.074f, 0.08f, 0.085f, 0.09f, 0.1f};
constexpr float kTabRowStart[5] = {0.48f, 0.436f, 0.389f, 0.343f, 0.294f};

} // namespace Game::PictureTabs
