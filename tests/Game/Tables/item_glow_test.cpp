/*
 * Checks how an item's glow is chosen from its entity type number and holster slot name, and
 * checks the two fixed presets.
 */
#include "Game/Tables/item_glow.h"

#include <gtest/gtest.h>

namespace {

using Game::ItemGlow;

TEST(ItemGlow, NumberDecidesBeforeTheHolsterSlot) {
    const ItemGlow off{};
    // Numbers 8 to 10 and 101 to 107 set the glow whatever the slot. Other numbers go by the slot
    // name, matched without regard to case but otherwise exactly, so "BACK " and "HIP" give no
    // glow. So do 7, 11 and 108 with an empty slot.
    struct Case {
        int32_t number;
        const char* slot;
        ItemGlow glow;
    } cases[] = {
        {8, "", {true, 80, 80, 80, 0.9f, true}},
        {9, "SPECIAL", {true, 80, 80, 80, 0.9f, true}}, // the number wins over the slot
        {10, "BACK", {true, 80, 80, 80, 0.9f, true}},
        {11, "", off},
        {7, "", off},
        {101, "BACK", {true, 80, 0, 0, 0.9f, false}},
        {102, "", {true, 60, 30, 0, 0.8f, false}},
        {105, "BACK", {true, 60, 30, 0, 0.8f, false}},
        {107, "", {true, 60, 30, 0, 0.8f, false}},
        {108, "", off},
        {20, "BACK", {true, 80, 0, 0, 0.9f, false}},
        {20, "BELT_RIGHT", {true, 0, 0, 80, 0.9f, false}},
        {20, "belt_left", {true, 0, 80, 0, 0.9f, false}},
        {20, "Belt_Rear", {true, 80, 80, 0, 0.9f, false}},
        {20, "SPECIAL", {true, 20, 70, 50, 0.9f, false}},
        {20, "HIP", off},
        {20, "BACK ", off},
        {0, "", off},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemGlow::forEntityType(c.number, c.slot), c.glow) << c.number << " " << c.slot;
    // A default ItemGlow is off, yet it keeps the 0.9 scale.
    EXPECT_FALSE(off.enabled);
    EXPECT_EQ(off.scale, 0.9f);
}

TEST(ItemGlow, Presets) {
    EXPECT_EQ(ItemGlow::defaults(), (ItemGlow{true, 20, 70, 30, 0.9f, false}));
    EXPECT_EQ(ItemGlow::savePoint(), (ItemGlow{true, 20, 80, 120, 1.5f, false}));
}

} // namespace
