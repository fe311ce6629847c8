#include "Game/Saves/languages.h"

namespace Game {

namespace {

constexpr const char* LongSuffixes[5] = {"", "_ger", "_fre", "_ita", "_spa"};
constexpr const char* ShortSuffixes[5] = {"", "_g", "_f", "_i", "_s"};

} // namespace

std::string languageSuffix(int32_t language) {
    // Read as unsigned, so negative words fall outside the table too.
    const uint32_t index = static_cast<uint32_t>(language);
    return index < 5 ? LongSuffixes[index] : "";
}

std::string shortLanguageSuffix(int32_t language) {
    const uint32_t index = static_cast<uint32_t>(language);
    return index < 5 ? ShortSuffixes[index] : "";
}

} // namespace Game
