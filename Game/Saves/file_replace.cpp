#include "Game/Saves/file_replace.h"
#include "Engine/paths.h"

#include "Game/Saves/private_file.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace Game {

namespace {

bool existsAt(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    return !ec && status.type() != fs::file_type::not_found;
}

} // namespace

std::optional<std::vector<uint8_t>> readFileOfSize(const std::string& path, size_t size) {
    std::ifstream in(Engine::nativePath(path), std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    std::streamoff length = in.tellg();
    if (length < 0 || static_cast<unsigned long long>(length) != size)
        return std::nullopt;
    std::vector<uint8_t> bytes(size);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!in || static_cast<size_t>(in.gcount()) != size)
        return std::nullopt;
    return bytes;
}

bool replaceFile(const std::string& path, const uint8_t* data, size_t size) {
    const std::string target = Engine::nativePath(path);
    const std::string temp = writeNewPrivateFile(target + ".tmp", data, size);
    if (temp.empty())
        return false;
    std::error_code ec;
    fs::rename(fs::path(temp), fs::path(target), ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(fs::path(temp), ignored);
        return false;
    }
    return true;
}

void backupFileOnce(const std::string& path) {
    const fs::path file(Engine::nativePath(path));
    const fs::path backup(file.string() + ".bak");
    if (!existsAt(file) || existsAt(backup))
        return;
    std::error_code ignored;
    fs::copy(file, backup, ignored);
}

} // namespace Game
