#pragma once

#include "Assets/bink_video.h"

#include <cstdint>

namespace Assets {

// The ways a decoded picture becomes RGBA8. All give the same bytes; the wider ones only take more
// pixels a step. BinkVideoFrame::toRgba takes the widest this build and processor can run.
enum class RgbaConversion { Scalar, Sse2, Avx2 };

// Whether this build has the conversion and this processor can run it.
bool rgbaConversionAvailable(RgbaConversion conversion);

// As BinkVideoFrame::toRgba, through the given conversion; false (nothing written) when it is not
// available.
bool toRgbaThrough(RgbaConversion conversion, const BinkVideoFrame& frame, uint8_t* rgba);

} // namespace Assets
