#pragma once

#include "Game/Saves/file_replace.h"
#include "Game/Saves/options_block.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Game {

// The base game's Settings.dat, held as the file's own 704-byte layout: the keyboard binding table
// (38 actions by two key codes, column 0 then column 1), the 24-word options block and the pad
// binding table (same layout, pad-bit masks).
class GameSettings {
public:
    static constexpr size_t FileSize = 704;
    static constexpr size_t BindingTableWords = 76;

    // Options defaults and the base game's default binding tables from the executable tables.
    GameSettings();

    // Takes the file over when it holds exactly 704 bytes; otherwise leaves the record untouched.
    // `found`, when given, says what was there: a missing file, one of another size, one that cannot
    // be read (its outcome and problem; the bytes are not kept).
    bool load(const std::string& path, SizedFileRead* found = nullptr);
    // Writes the record through a temporary file and a rename, after a one-time backup of the old
    // file. False, with the reason in `problem`, when the write fails or the backup cannot be made:
    // the old file is then left in place.
    bool save(const std::string& path, std::string* problem = nullptr) const;

    // The record as the 704 bytes of the file.
    std::array<uint8_t, FileSize> toBytes() const;

    std::array<int32_t, BindingTableWords> keyBindings{};
    OptionsBlock options = defaultOptionsBlock();
    std::array<int32_t, BindingTableWords> padBindings{};
};

} // namespace Game
