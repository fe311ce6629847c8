#pragma once

#include <cstdint>
#include <string>

namespace Game {

// How a pick-up's halo glows: whether it shows, its colour before fading (0..255 per channel), the
// quad's side in metres and whether its size pulses.
struct ItemGlow {
    bool enabled = false;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    float scale = 0.9f;
    bool pulse = false;

    // The glow of an item type: the item-type number decides first (first aid, then ammunition),
    // then the holster slot's colour; any other slot has no glow.
    static ItemGlow forEntityType(int32_t number, const std::string& holsterSlot);
    // Gas cans.
    static ItemGlow defaults();
    static ItemGlow savePoint();

    bool operator==(const ItemGlow&) const = default;
};

} // namespace Game
