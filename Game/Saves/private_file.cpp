/*
 * Creates a new uniquely named file from a prefix, writes all the bytes and closes it, with one
 * implementation for Windows and one for POSIX systems. Both return an empty path on failure and
 * remove any file they created but could not finish.
 */
#include "Game/Saves/private_file.h"

#ifdef _WIN32
#include <cstdio>
#include <random>
#else
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Game {

#ifdef _WIN32

std::string writeNewPrivateFile(const std::string& prefix, const uint8_t* data, size_t size) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    // Up to 16 random 8-character names drawn from 36 symbols are tried; any failed open moves on
    // to the next name.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string path = prefix;
        for (int i = 0; i < 8; ++i)
            path += digits[random() % 36];
        // "x": exclusive creation; fails when anything exists under the name.
        std::FILE* file = std::fopen(path.c_str(), "wbx");
        if (!file)
            continue;
        bool ok = std::fwrite(data, 1, size, file) == size;
        // Each step runs even after an earlier one failed, so the file is always closed, and ok
        // stays false once any step fails.
        ok = std::fflush(file) == 0 && ok;
        ok = std::fclose(file) == 0 && ok;
        if (ok)
            return path;
        std::remove(path.c_str());
        // A failed write gives up at once instead of trying another name.
        return {};
    }
    return {};
}

#else

namespace {

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked; the loop moves past what it took and retries when
        // a signal interrupts it.
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string writeNewPrivateFile(const std::string& prefix, const uint8_t* data, size_t size) {
    // mkostemp creates the file with O_EXCL (so it never follows a planted link) and mode 0600.
    std::string path = prefix + "XXXXXX";
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    bool ok = writeAll(fd, data, size);
    // fsync runs only after a complete write, while close runs in every case.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        return path;
    ::unlink(path.c_str());
    return {};
}

#endif

} // namespace Game
