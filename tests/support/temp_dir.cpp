/*
 * Creates a per-object temporary folder, removes it again and offers file helpers around it. The
 * constructor picks a fresh name under the system temp folder. write and mkdir resolve paths
 * relative to that folder, and the destructor deletes everything below it. writeBytes, readBytes
 * and readText are free helpers that TempDir::write and other test writers build on.
 */
#include "tests/support/temp_dir.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace TestSupport {

TempDir::TempDir() {
    // The name combines the process id, a per-process counter and a random number, so parallel
    // test processes and several TempDirs in one process get different folders.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate =
            fs::temp_directory_path() / ("tavomire-test-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter++) + "-" + std::to_string(rd()));
        std::error_code ec;
        // create_directory returns false for a folder that already exists, which leads to another
        // attempt with a new counter value.
        if (fs::create_directory(candidate, ec)) {
            m_path = candidate;
            return;
        }
    }
    // Thrown only after all 100 attempts have failed.
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // Errors are captured in ec rather than thrown from the destructor. A failed walk ends the
    // permission pass, but remove_all still runs.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable again before removing.
    for (auto it = fs::recursive_directory_iterator(m_path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

std::string TempDir::write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    const fs::path p = m_path / relative;
    // writeBytes creates any missing parent folders; the returned path uses forward slashes.
    writeBytes(p, bytes);
    return p.generic_string();
}

std::string TempDir::write(const std::string& relative, const std::string& text) const {
    return write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string TempDir::mkdir(const std::string& relative) const {
    fs::path p = m_path / relative;
    fs::create_directories(p);
    return p.generic_string();
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    // trunc replaces the contents of any existing file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, because the failed stream supplies no
    // bytes.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace TestSupport
