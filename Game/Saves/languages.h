#pragma once

#include <cstdint>
#include <string>

namespace Game {

// File-name suffixes of the localised files for the options block's language word: "" for the
// base language and for any word outside 1 to 4, else "_ger", "_fre", "_ita", "_spa".
std::string languageSuffix(int32_t language);
// The short forms: "", "_g", "_f", "_i", "_s".
std::string shortLanguageSuffix(int32_t language);

} // namespace Game
