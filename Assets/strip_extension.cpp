/*
 * Cuts a name at its last dot and lowers its ASCII letters.
 */
#include "Assets/strip_extension.h"

namespace Assets {

std::string stripExtension(const std::string& name) {
    // With no dot, rfind returns npos, so substr keeps the whole name.
    std::string result = name.substr(0, name.rfind('.'));
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

} // namespace Assets
