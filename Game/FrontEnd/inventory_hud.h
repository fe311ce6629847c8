#pragma once

#include <vector>

namespace Game {

struct EntityType;

// The inventory display. So far only the order of the weapon slots, which weapon cycling follows.
class InventoryHud {
public:
    // The weapons of holster slot 3 (BELT_LEFT), or one null entry (bare hands) when there is none;
    // then those of slots 2, 1 and 4; then every other weapon. Each item once, non-weapons left out;
    // never empty.
    static std::vector<const EntityType*> slots(const std::vector<const EntityType*>& inventory);
};

} // namespace Game
