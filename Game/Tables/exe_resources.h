#pragma once

#include "Game/Tables/exe_image.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Game {

// Resource types of a Windows executable's resource directory.
constexpr uint32_t kResourceTypeBitmap = 2;

// The data of the resource of the given type and name (compared without regard to ASCII case, as
// Windows does), in its first language; empty when the executable has no such resource or its
// directory is damaged. The walk is bounded: exactly three levels (type, name, language), every
// entry and string read inside the directory's bytes, the data inside one section and the file.
std::span<const uint8_t> findNamedResource(const ExeImage& image, uint32_t type, std::u16string_view name);

} // namespace Game
