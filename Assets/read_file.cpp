#include "Assets/read_file.h"
#include "Engine/paths.h"

#include <algorithm>
#include <array>
#include <optional>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Assets {

std::string messageWithPath(const std::string& prefix, const std::string& path) {
    return prefix + path;
}

namespace {

#ifdef _WIN32

// An open file and its size, read through the standard streams.
class SizedFile {
public:
    std::optional<Engine::Status> open(const std::string& path) {
        const std::string native = Engine::nativePath(path);
        // A folder opens as a stream on some systems; it is no file to read.
        std::error_code ec;
        if (std::filesystem::is_directory(native, ec))
            return Engine::Status{3, messageWithPath("cannot open ", path)};
        m_in.open(native, std::ios::in | std::ios::binary | std::ios::ate);
        if (!m_in.is_open())
            return Engine::Status{3, messageWithPath("cannot open ", path)};
        const std::streamoff size = m_in.tellg();
        if (size < 0)
            return Engine::Status{4, messageWithPath("cannot size ", path)};
        m_size = static_cast<uint64_t>(size);
        m_in.seekg(0);
        return std::nullopt;
    }
    uint64_t size() const { return m_size; }
    // Fills all `count` bytes; false on an error or the end of the file.
    bool read(void* into, size_t count) {
        return static_cast<bool>(m_in.read(static_cast<char*>(into), static_cast<std::streamsize>(count)));
    }

private:
    std::ifstream m_in;
    uint64_t m_size = 0;
};

#else

// An open file and its size, straight on the system's calls: a load reads dozens of files, and the
// standard streams spend two status calls and three seeks on each before the first byte.
class SizedFile {
public:
    SizedFile() = default;
    SizedFile(const SizedFile&) = delete;
    SizedFile& operator=(const SizedFile&) = delete;
    ~SizedFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    std::optional<Engine::Status> open(const std::string& path) {
        if (path.empty())
            return Engine::Status{3, messageWithPath("cannot open ", path)};
        // The path as written first; the letter-case search only when that names nothing.
        std::string direct = path;
        std::replace(direct.begin(), direct.end(), '\\', '/');
        m_fd = ::open(direct.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
            const std::string native = Engine::nativePath(path);
            if (native != direct)
                m_fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (m_fd < 0)
            return Engine::Status{3, messageWithPath("cannot open ", path)};
        struct stat status {};
        if (::fstat(m_fd, &status) != 0)
            return Engine::Status{4, messageWithPath("cannot size ", path)};
        if (S_ISDIR(status.st_mode)) // a folder opens read-only; it is no file to read
            return Engine::Status{3, messageWithPath("cannot open ", path)};
        if (!S_ISREG(status.st_mode) || status.st_size < 0)
            return Engine::Status{4, messageWithPath("cannot size ", path)};
        m_size = static_cast<uint64_t>(status.st_size);
        return std::nullopt;
    }
    uint64_t size() const { return m_size; }
    // Fills all `count` bytes; false on an error or the end of the file.
    bool read(void* into, size_t count) {
        auto* at = static_cast<uint8_t*>(into);
        while (count > 0) {
            const ssize_t got = ::read(m_fd, at, count);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            at += got;
            count -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    int m_fd = -1;
    uint64_t m_size = 0;
};

#endif

} // namespace

ReadResult readFile(const std::string& path) {
    SizedFile file;
    if (std::optional<Engine::Status> error = file.open(path))
        return *error;
    std::vector<uint8_t> bytes;
    if (file.size() == 0)
        return bytes;
    // Read through a small buffer into reserved storage, so the file's bytes are written once and
    // not after a pass of zeros (which costs as much as the read on large files).
    bytes.reserve(static_cast<size_t>(file.size()));
    std::array<uint8_t, 64 * 1024> chunk;
    for (uint64_t left = file.size(); left > 0;) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
        if (!file.read(chunk.data(), count))
            return Engine::Status{2, messageWithPath("short read on ", path)};
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + count);
        left -= count;
    }
    return bytes;
}

FileBytesResult readFileBytes(const std::string& path) {
    SizedFile file;
    if (std::optional<Engine::Status> error = file.open(path))
        return *error;
    FileBytes bytes(static_cast<size_t>(file.size())); // every byte is read below
    if (!bytes.empty() && !file.read(bytes.data(), bytes.size()))
        return Engine::Status{2, messageWithPath("short read on ", path)};
    return bytes;
}

} // namespace Assets
