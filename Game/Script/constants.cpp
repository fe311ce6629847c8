/*
 * Loads script constants from a text file of "name value" lines, turning the path into its native
 * form and refusing a directory before any stream is opened.
 */
#include "Game/Script/constants.h"
#include "Engine/paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Game::Script {

bool loadConstants(const std::string& path, ConstantTable& table) {
    const std::string native = Engine::nativePath(path);
    std::error_code ec;
    if (std::filesystem::is_directory(native, ec))
        return false; // a folder opens as a stream on some systems
    std::ifstream in(native);
    if (!in.is_open())
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        int64_t value = 0;
        // Anything after the number is ignored, so "speed 12 fast" stores 12, while "speed fast"
        // stores nothing and leaves any earlier entry as it was.
        if (fields >> name >> value)
            table[name] = value;
    }
    return true;
}

} // namespace Game::Script
