#pragma once

#include "Game/Session/startup_options.h"

#include <string>

namespace Game {

// True only when the path is non-empty and holds the directories levels, audio and pictures.
bool isGameRoot(const std::string& root);

// The per-user folder ending in '/': the platform's application-data folder joined with
// "Tavomire", else "./".
std::string perUserFolder();

// The base game's save folder below the user's Documents; empty when no home folder is known.
std::string baseGameSaveFolder(const std::string& firstName, const std::string& secondName);

// The system temporary folder joined with "TAVOMIRE.SAV" ("./TAVOMIRE.SAV" when unknown).
std::string defaultSaveOutPath();

// The defaults with the folders resolved from the environment and the executable's location.
StartupOptions resolvePaths();

} // namespace Game
