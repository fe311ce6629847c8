#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// A fresh folder below the system temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder as a string with a trailing '/'.
    std::string str() const { return m_path.generic_string() + "/"; }
    // path / relative, as a string.
    std::string file(const std::string& relative) const { return (m_path / relative).generic_string(); }

    // Writes a file below the folder, creating its parent folders; returns its full path.
    std::string write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    std::string write(const std::string& relative, const std::string& text) const;
    std::string mkdir(const std::string& relative) const;

private:
    std::filesystem::path m_path;
};

// Writes the bytes as the file at `path`, creating its parent folders.
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);
std::string readText(const std::string& path);

} // namespace TestSupport
