#pragma once

#include <string>

// STAND-IN for the base game's save slots.
namespace Game {

class GameSettings;

class SaveSlots {
public:
    void setPaths(const std::string& saveFolder, const std::string& second) {
        folder = saveFolder;
        secondPath = second;
    }
    std::string folder;
    std::string secondPath;
    GameSettings* settings = nullptr;
};

} // namespace Game
