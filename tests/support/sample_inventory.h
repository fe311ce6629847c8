#pragma once

#include "tests/support/gxt_writer.h"

#include <string>
#include <vector>

namespace TestSupport {

// The game texts that name the sample's inventory items in the pick-up message: GLOCK "Pistol",
// KNIFE "Blade" and BRICK "Brick", appended to the sample's text table.
std::vector<GxtEntry> withInventoryTexts(std::vector<GxtEntry> texts);

// The door and inventory handlers of the natives program of "player":
// DoorTest locks door01, unlocks it when it reports locked, opens it at once and, when it then reports
// open, closes the graph links near it. InventoryTest holds the BELT_REAR item when the pistol (40) is
// in slot 2, takes the held item away when it is the blade (18), and takes the pistol picked up from
// glock01 away.
std::string sampleDoorAndInventoryHandlers();

} // namespace TestSupport
