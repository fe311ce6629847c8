#include "Game/FrontEnd/inventory_hud.h"

#include "Game/Runtime/weapon_slots.h"
#include "Renderer/texture_store.h"

namespace Game {

std::vector<const EntityType*> InventoryHud::slots(const std::vector<const EntityType*>& inventory) {
    return weaponSlotOrder(inventory);
}

bool InventoryHud::load(const Renderer::TextureStore& art, const std::string& gameRoot) {
    artStore = &art;
    strap = art.find("invstrap");
    swap = art.find("swap");
    if (auto table = Assets::GameText::load(gameRoot + "levels/GLOBAL/PC_TEXT/pc_game.gxt"))
        text = std::move(table.value());
    return strap != nullptr;
}

} // namespace Game
