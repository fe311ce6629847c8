#pragma once

#include <string_view>

namespace Engine {

// Names read from the base game's files end up in paths. These two rules are the one check for
// them, used by every reader and writer that builds a path from such a name.

// A relative folder name: may contain '/' or '\' separators, but no ".." component, no drive
// prefix and no absolute form. Empty is allowed (no subfolder).
bool isSafeFolderName(std::string_view name);

// A plain file name: non-empty, no '/', '\' or ':', and no "..".
bool isPlainFileName(std::string_view name);

} // namespace Engine
