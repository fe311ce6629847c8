#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace Engine {

// Folder of the running executable; empty when it cannot be read.
std::filesystem::path executableDirectory();

// The form under which a file is opened on this platform. The base game's files name each other
// in any letter case and with '\' separators; on case-sensitive systems a path that does not
// exist as written is resolved component by component, ignoring case.
// The folder listings this uses are kept, misses included, and made again when a folder changes.
std::string nativePath(const std::string& path);

// How many folder listings nativePath has made in this process.
size_t folderListingsMade();

// Appends '/' to a non-empty string that ends in neither '/' nor '\'.
std::string withTrailingSlash(const std::string& s);

} // namespace Engine
