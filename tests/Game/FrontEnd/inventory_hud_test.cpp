#include "Game/FrontEnd/inventory_hud.h"
#include "Game/Tables/entity_types.h"

#include <gtest/gtest.h>

namespace {

Game::EntityType weapon(const char* name, const char* slot, bool isWeapon = true) {
    Game::EntityType type;
    type.name = name;
    type.holsterSlotName = slot;
    type.isWeapon = isWeapon;
    return type;
}

std::vector<std::string> names(const std::vector<const Game::EntityType*>& order) {
    std::vector<std::string> out;
    for (const Game::EntityType* item : order)
        out.push_back(item ? item->name : "hands");
    return out;
}

TEST(InventoryHud, WeaponOrder) {
    const Game::EntityType back = weapon("rifle", "BACK"), right = weapon("pistol", "belt_right"),
                           left = weapon("knife", "BELT_LEFT"), rear = weapon("bat", "BELT_REAR"),
                           special = weapon("gas", "SPECIAL"), loose = weapon("brick", ""),
                           key = weapon("key", "", false);
    // With nothing carried, only the empty-hands slot remains.
    EXPECT_EQ(names(Game::InventoryHud::slots({})), (std::vector<std::string>{"hands"}));
    // The key is not a weapon and is left out; "belt_right" sorts like the upper-case belt slots.
    EXPECT_EQ(names(Game::InventoryHud::slots({&back, &right, &key})),
              (std::vector<std::string>{"hands", "pistol", "rifle"}));
    // With a belt-left weapon present no hands slot appears, duplicates are kept once, and the
    // order is belt left, belt right, back, belt rear, special, then slotless.
    EXPECT_EQ(names(Game::InventoryHud::slots({&special, &rear, &loose, &back, &left, &right, &left, &rear})),
              (std::vector<std::string>{"knife", "pistol", "rifle", "bat", "gas", "brick"}));
}

} // namespace
