#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Game {

class SaveFile;

// One item carried from one scene to the next; count -1 marks an empty slot.
struct CarriedItem {
    std::string name;
    int32_t count = -1;
};

// How the player enters a level session: which level (or the character-only rig), the save it was
// loaded from, the checkpoint it resumes and the items carried in from the scene before.
struct SessionStart {
    std::string level;
    std::string savePath;
    bool characterOnly = false;
    std::shared_ptr<SaveFile> checkpoint;
    std::optional<std::array<CarriedItem, 4>> items;
};

} // namespace Game
