#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace Game {

struct StartupOptions;

// Folder of the running executable; empty when it cannot be read.
std::filesystem::path executableDirectory();

// True only when the path is non-empty and holds the directories levels, audio and pictures.
bool isGameRoot(const std::string& root);

// The form under which a file is opened on this platform. The base game's files name each other
// in any letter case and with '\' separators; on case-sensitive systems a path that does not
// exist as written is resolved component by component, ignoring case.
// The folder listings this uses are kept, misses included, and made again when a folder changes.
std::string nativePath(const std::string& path);

// How many folder listings nativePath has made in this process.
size_t folderListingsMade();

// Appends '/' to a non-empty string that ends in neither '/' nor '\'.
std::string withTrailingSlash(const std::string& s);

// The per-user folder ending in '/': the platform's application-data folder joined with
// "Tavomire", else "./".
std::string perUserFolder();

// The base game's save folder below the user's Documents; empty when no home folder is known.
std::string baseGameSaveFolder(const std::string& firstName, const std::string& secondName);

// The system temporary folder joined with "TAVOMIRE.SAV" ("./TAVOMIRE.SAV" when unknown).
std::string defaultSaveOutPath();

std::string playerModelPath(const StartupOptions& options);
std::string animationsPath(const StartupOptions& options);

// The compiled-in names of the base game's scene-1 level folder and player model file.
const char* defaultLevelName();
const char* playerModelFileName();

} // namespace Game
