/*
 * Checks names taken from game data before they become parts of paths.
 */
#include "Engine/path_names.h"

namespace Engine {

bool isSafeFolderName(std::string_view name) {
    if (name.empty())
        return true;
    if (name.front() == '/' || name.front() == '\\')
        return false;
    if (name.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Splitting on both separators with <= also visits the last component, empty after a trailing
    // separator, so "a/.." is caught.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == ".")
        return false;
    if (name.find_first_of("/\\:") != std::string_view::npos)
        return false;
    // Any ".." substring fails, so "a..b" is rejected here although isSafeFolderName accepts it.
    return name.find("..") == std::string_view::npos;
}

} // namespace Engine
