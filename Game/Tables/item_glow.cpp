/*
 * Returns a pick-up's halo settings from its item-type number or holster slot, plus fixed glows
 * for gas cans and save points.
 */
#include "Game/Tables/item_glow.h"

#include "Assets/record_text.h"

namespace Game {

namespace {

ItemGlow glow(int32_t red, int32_t green, int32_t blue, float scale, bool pulse) {
    return {true, red, green, blue, scale, pulse};
}

} // namespace

ItemGlow ItemGlow::forEntityType(int32_t number, const std::string& holsterSlot) {
    // The number ranges are checked before the slot, so an item numbered 8..10 glows grey and
    // pulses whatever its holster.
    if (number >= 8 && number <= 10)
        return glow(80, 80, 80, 0.9f, true);
    if (number >= 102 && number <= 107)
        return glow(60, 30, 0, 0.8f, false);
    struct SlotColour {
        const char* slot;
        int32_t red, green, blue;
    };
    static constexpr SlotColour kSlotColours[] = {{"BACK", 80, 0, 0},
                                                  {"BELT_RIGHT", 0, 0, 80},
                                                  {"BELT_LEFT", 0, 80, 0},
                                                  {"BELT_REAR", 80, 80, 0},
                                                  {"SPECIAL", 20, 70, 50}};
    for (const SlotColour& entry : kSlotColours)
        if (Assets::iequals(holsterSlot, entry.slot))
            return glow(entry.red, entry.green, entry.blue, 0.9f, false);
    // The default ItemGlow has enabled false, so no halo is drawn.
    return {};
}

ItemGlow ItemGlow::defaults() {
    return glow(20, 70, 30, 0.9f, false);
}

ItemGlow ItemGlow::savePoint() {
    return glow(20, 80, 120, 1.5f, false);
}

} // namespace Game
