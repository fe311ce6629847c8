#pragma once

#include <cstdint>

namespace Assets {

// The largest picture side a cut-scene may have, in the container and the video decoder alike. Far
// above the base game's cut-scenes; a larger header would cost gigabytes of planes before the first
// frame could be refused.
inline constexpr int32_t kBinkMaxDimension = 4096;

// The most sound one audio packet may declare: far more than a frame's worth at any frame rate a
// cut-scene plays at, while a packet of tiny silent blocks could otherwise decode to gigabytes.
inline constexpr uint32_t kBinkMaxPacketSeconds = 2;

} // namespace Assets
