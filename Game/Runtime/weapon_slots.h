#pragma once

#include <vector>

namespace Game {

struct EntityType;

// The order in which the player's weapons are cycled and shown: the weapons of holster slot 3
// (BELT_LEFT), or one null entry (bare hands) when there is none; then those of slots 2, 1 and 4;
// then every other weapon. Each item once, non-weapons left out; never empty.
std::vector<const EntityType*> weaponSlotOrder(const std::vector<const EntityType*>& inventory);

} // namespace Game
