/*
 * Reads files that must have an exact size, replaces files by writing a private temporary file and
 * renaming it over the target, and makes a one-time ".bak" copy. Every path is first turned into a
 * native path. The read seeks to the end to learn the length before allocating anything, so a
 * wrong size is reported without reading the bytes.
 */
#include "Game/Saves/file_replace.h"
#include "Engine/paths.h"

#include "Game/Saves/private_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Game {

namespace {

// Looks at the entry itself without following a link, so a dangling link counts as present; an
// error while asking counts as absent.
bool existsAt(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    return !ec && status.type() != fs::file_type::not_found;
}

} // namespace

SizedFileRead readSizedFile(const std::string& path, size_t size) {
    using Outcome = SizedFileRead::Outcome;
    SizedFileRead result;
    const fs::path native(Engine::nativePath(path));
    std::error_code ec;
    // The error code is not consulted: only a path reported as not found gives the default Missing
    // outcome, and any other failure shows up when the file is opened below.
    const fs::file_status status = fs::status(native, ec);
    if (status.type() == fs::file_type::not_found)
        return result;
    // Builds the Unreadable result and appends the system text for a non-zero error, as the
    // directory case does with EISDIR.
    const auto unreadable = [&result](int error) {
        result.outcome = Outcome::Unreadable;
        result.problem = "cannot be read";
        if (error != 0)
            result.problem += " (" + std::generic_category().message(error) + ")";
        return result;
    };
    if (status.type() == fs::file_type::directory)
        return unreadable(EISDIR);
    // Cleared first so that a value left by an earlier call is not reported as the reason the open
    // failed.
    errno = 0;
    // Opening at the end lets tellg give the length without reading.
    std::ifstream in(native, std::ios::binary | std::ios::ate);
    if (!in)
        return unreadable(errno);
    const std::streamoff length = in.tellg();
    if (length < 0)
        return unreadable(errno);
    // The cast is made only after the negative check; for example, a 1-byte file checked against
    // 704 gives "wrong size (1 byte, not 704)".
    if (static_cast<unsigned long long>(length) != size) {
        result.outcome = Outcome::WrongSize;
        result.problem = "wrong size (" + std::to_string(length) + (length == 1 ? " byte" : " bytes") +
                         ", not " + std::to_string(size) + ")";
        return result;
    }
    std::vector<uint8_t> bytes(size);
    in.seekg(0);
    errno = 0;
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A short read, such as a file that shrank after the size check, ends as Unreadable.
    if (!in || static_cast<size_t>(in.gcount()) != size)
        return unreadable(errno);
    result.outcome = Outcome::Read;
    result.bytes = std::move(bytes);
    return result;
}

bool replaceFile(const std::string& path, const uint8_t* data, size_t size) {
    const std::string target = Engine::nativePath(path);
    // The temporary file sits beside the target, so the rename stays within one directory.
    const std::string temp = writeNewPrivateFile(target + ".tmp", data, size);
    if (temp.empty())
        return false;
    std::error_code ec;
    // The rename replaces the target in one step; on failure the temporary file is removed and the
    // target stays as it was.
    fs::rename(fs::path(temp), fs::path(target), ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(fs::path(temp), ignored);
        return false;
    }
    return true;
}

std::string backupFileOnce(const std::string& path) {
    const fs::path file(Engine::nativePath(path));
    const fs::path backup(file.string() + ".bak");
    // A missing file has nothing to back up, and an existing backup is kept as the first one; both
    // cases return an empty text.
    if (!existsAt(file) || existsAt(backup))
        return {};
    std::error_code ec;
    fs::copy(file, backup, ec);
    if (!ec)
        return {};
    // A copy that failed part way must not pass for the backup later.
    std::error_code ignored;
    // Only a regular file is removed, so a link or directory that now holds the backup's name is
    // left alone.
    if (fs::is_regular_file(fs::symlink_status(backup, ignored)))
        fs::remove(backup, ignored);
    return "its backup " + backup.string() + " could not be made (" + ec.message() + ")";
}

} // namespace Game
