/*
 * Supplies the inventory items' game texts and the script source of the door and inventory test
 * handlers for the sample level's writers.
 */
#include "tests/support/sample_inventory.h"

namespace TestSupport {

// Takes the table by value and returns it with the three entries after any existing ones, so the
// caller's entries keep their order and indices.
std::vector<GxtEntry> withInventoryTexts(std::vector<GxtEntry> texts) {
    texts.push_back({"GLOCK", u"Pistol"});
    texts.push_back({"KNIFE", u"Blade"});
    texts.push_back({"BRICK", u"Brick"});
    return texts;
}

// Returns script source only; nothing here checks that door01, glock01 or the item numbers exist
// in the level.
std::string sampleDoorAndInventoryHandlers() {
    return "script DoorTest;\n"
           "begin\n"
           "  lockentity('door01');\n"
           "  if isentitylocked('door01') then unlockentity('door01');\n"
           "  setdoorstate('door01', 0);\n"
           "  if getdoorstate('door01') = 0 then graphmodifyconnections('door01', 0);\n"
           "end;\n"
           "script InventoryTest;\n"
           "begin\n"
           "  if getindexfrominventoryitemtype('player', 40) = 2 then setinventoryitemascurrent('player', "
           "4);\n"
           "  if getcurrentinventoryitemtype('player') = 18 then removecurrentinventoryitem('player');\n"
           "  if isitemininventory(0, 'glock01') then removeitemfrominventory(0, 'glock01');\n"
           "end;\n";
}

} // namespace TestSupport
