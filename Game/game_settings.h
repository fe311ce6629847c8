#pragma once

#include "Game/options_block.h"

#include <array>
#include <cstdint>
#include <string>

// STAND-IN for Settings.dat: defaults only; nothing is read or written yet.
namespace Game {

class GameSettings {
public:
    GameSettings() = default;
    bool load(const std::string& path);
    bool save(const std::string& path);

    std::array<int32_t, 76> keyBindings{};
    OptionsBlock options = defaultOptionsBlock();
    std::array<int32_t, 76> padBindings{};
};

} // namespace Game
