#pragma once

#include "Game/Saves/options_block.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Game {

class GameSettings;
class SaveFile;
class SceneProgress;

// The base game's eight save slots in its save folder, with a summary of each slot file.
class SaveSlots {
public:
    static constexpr int SlotCount = 8;
    // Bytes of a save header's scene-progress area: the options-block copy, then 24 scene records.
    static constexpr size_t ProgressAreaOffset = 156;
    static constexpr size_t ProgressAreaSize = 4320;

    struct Slot {
        int32_t status = 0; // 0 no file, 1 a file that does not load as a save, 2 a valid save
        std::string path;
        int32_t currentScene = 0;
        int32_t checkpointScene = -1;
        int32_t difficulty = 0;
    };

    void setPaths(std::string folder);
    // Re-reads the summaries of all eight slots.
    void refresh();
    // Loads the slot last found by `refresh` into the progress record and sets the options block's
    // difficulty word; false (and nothing changed) for a bad index or a file that does not load.
    bool readProgress(int slot, SceneProgress& progress, OptionsBlock* options) const;

    // The full path of a slot file; empty without a save folder or without a usable slot name.
    std::string slotPath(int slot) const;

    static void decodeProgress(SceneProgress& progress, const uint8_t* area, size_t length);
    static void encodeProgress(const SceneProgress& progress, uint8_t* area, size_t length);

    std::string saveFolder;
    std::array<Slot, SlotCount> slots;
    GameSettings* settings = nullptr; // not owned; may be null
};

// Builds a base-game save from the progress, the options block, a title and optionally the running
// level's checkpoint, and writes it into a slot (after a one-time backup of the old slot file).
class SaveWriter {
public:
    static bool write(SaveSlots& slots, int slot, const SceneProgress& progress, const OptionsBlock* options,
                      const std::string& title, const SaveFile* source);
};

} // namespace Game
