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

// The inventory display in the lower right: the strap of the held weapon's holster slot with its
// icon and rounds, the swap panel when an item within reach would replace it, and the fading message
// that names an item just picked up. It also fixes the order of the weapon slots.
class InventoryHud {
public:
    // An item type's icon in the HUD art (null: none) and the game-text key of its pick-up message
    // (null: none).
    struct ItemArt {
        const char* icon = nullptr;
        const char* textKey = nullptr;
    };
    static ItemArt itemArt(int32_t type);

    // The weapon slots in the runtime's cycling order (`weaponSlotOrder`).
    static std::vector<const EntityType*> slots(const std::vector<const EntityType*>& inventory);

    // Keeps the HUD art store, finds the strap and swap pictures in it and reads the game texts;
    // true when the strap was found. Texts that do not read leave the table empty.
    bool load(const Renderer::TextureStore& art, const std::string& gameRoot);
    // Appends this frame's quads: the message, then the strap, the icons and the rounds.
    void draw(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font, const InventoryView& view) const;
    // Shows the pick-up message of the item type and starts (or brightens again) its flash.
    void pickupText(int32_t type);
    // Advances the flash by dt seconds.
    void tick(float dt);
    // The message's alpha: 0 while no flash runs, else the level rounded and held to 0..230.
    int32_t flashAlpha() const;
    static void addQuad(std::vector<Renderer::UiQuad>& quads, const Renderer::RgbaImage* texture, float x,
                        float y, float width, float height, uint32_t colour, uint8_t blend);

    const Renderer::TextureStore* artStore = nullptr;
    const Renderer::RgbaImage* strap = nullptr;
    const Renderer::RgbaImage* swap = nullptr;
    Assets::GameText text;
    bool flashActive = false;
    bool flashFalling = false;
    float flashLevel = 0.0f; // 0..600
    std::string message;

private:
    const Renderer::RgbaImage* icon(int32_t type) const;
};

} // namespace Game
