#include "Assets/read_file.h"

#include "Game/paths.h"

#include <filesystem>
#include <fstream>

namespace Assets {

std::string messageWithPath(const std::string& prefix, const std::string& path) { return prefix + path; }

ReadResult readFile(const std::string& path) {
    const std::string native = Game::nativePath(path);
    // A folder opens as a stream on some systems; it is no file to read.
    std::error_code ec;
    if (std::filesystem::is_directory(native, ec))
        return Engine::Status{3, messageWithPath("cannot open ", path)};
    std::ifstream in(native, std::ios::in | std::ios::binary | std::ios::ate);
    if (!in.is_open())
        return Engine::Status{3, messageWithPath("cannot open ", path)};
    std::streamoff size = in.tellg();
    if (size < 0)
        return Engine::Status{4, messageWithPath("cannot size ", path)};
    std::vector<uint8_t> bytes;
    in.seekg(0);
    if (size == 0)
        return bytes;
    bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (in.fail() || in.bad())
        return Engine::Status{2, messageWithPath("short read on ", path)};
    return bytes;
}

} // namespace Assets
