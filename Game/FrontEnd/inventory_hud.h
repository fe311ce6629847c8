#pragma once

#include "Assets/game_text.h"
#include "Game/FrontEnd/hud_state.h"
#include "Renderer/ui_quad.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Renderer {
class TextureStore;
struct RgbaImage;
} // namespace Renderer

namespace Game {

struct EntityType;
struct BitmapFont;

// The inventory display. So far the order of the weapon slots, which weapon cycling follows, and
// (STAND-IN) the load of its art and text; it draws nothing yet.
class InventoryHud {
public:
    // The weapon slots in the runtime's cycling order (`weaponSlotOrder`).
    static std::vector<const EntityType*> slots(const std::vector<const EntityType*>& inventory);

    // Keeps the HUD art store, finds the strap and swap pictures in it and reads the game texts;
    // true when the strap was found. Texts that do not read leave the table empty.
    bool load(const Renderer::TextureStore& art, const std::string& gameRoot);
    // Appends the held item's strap, icon and counts (hud_stand_ins.cpp).
    void draw(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font, const InventoryView& view) const;
    // Shows the pick-up message of the item with that number (hud_stand_ins.cpp).
    void pickupText(int32_t itemNumber);
    int32_t pickupNumber = -1; // the item whose pick-up message shows, -1 none

    const Renderer::TextureStore* artStore = nullptr;
    const Renderer::RgbaImage* strap = nullptr;
    const Renderer::RgbaImage* swap = nullptr;
    Assets::GameText text;
};

} // namespace Game
