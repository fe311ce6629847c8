#include "Assets/read_file.h"

#include "Game/paths.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

namespace Assets {

std::string messageWithPath(const std::string& prefix, const std::string& path) {
    return prefix + path;
}

namespace {

// Opens the file and finds its size; the error readFile reports otherwise.
std::optional<Engine::Status> openSized(const std::string& path, std::ifstream& in, std::streamoff& size) {
    const std::string native = Game::nativePath(path);
    // A folder opens as a stream on some systems; it is no file to read.
    std::error_code ec;
    if (std::filesystem::is_directory(native, ec))
        return Engine::Status{3, messageWithPath("cannot open ", path)};
    in.open(native, std::ios::in | std::ios::binary | std::ios::ate);
    if (!in.is_open())
        return Engine::Status{3, messageWithPath("cannot open ", path)};
    size = in.tellg();
    if (size < 0)
        return Engine::Status{4, messageWithPath("cannot size ", path)};
    in.seekg(0);
    return std::nullopt;
}

} // namespace

ReadResult readFile(const std::string& path) {
    std::ifstream in;
    std::streamoff size = 0;
    if (std::optional<Engine::Status> error = openSized(path, in, size))
        return *error;
    std::vector<uint8_t> bytes;
    if (size == 0)
        return bytes;
    // Read through a small buffer into reserved storage, so the file's bytes are written once and
    // not after a pass of zeros (which costs as much as the read on large files).
    bytes.reserve(static_cast<size_t>(size));
    std::array<char, 64 * 1024> chunk;
    for (std::streamoff left = size; left > 0;) {
        in.read(chunk.data(), std::min<std::streamoff>(left, std::streamoff(chunk.size())));
        const std::streamsize got = in.gcount();
        if (in.fail() || in.bad())
            return Engine::Status{2, messageWithPath("short read on ", path)};
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
        left -= got;
    }
    return bytes;
}

FileBytesResult readFileBytes(const std::string& path) {
    std::ifstream in;
    std::streamoff size = 0;
    if (std::optional<Engine::Status> error = openSized(path, in, size))
        return *error;
    FileBytes bytes(static_cast<size_t>(size)); // every byte is read below
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return Engine::Status{2, messageWithPath("short read on ", path)};
    return bytes;
}

} // namespace Assets
