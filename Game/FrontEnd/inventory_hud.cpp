/*
 * Draws the inventory display and runs its pick-up message flash. load keeps a pointer to the art
 * store, so the store must outlive this object because icons are looked up in it on every draw. It
 * also caches the strap and swap pictures and reads the game texts. pickupText fills message and
 * restarts the flash, and tick moves flashLevel up to the peak and back to zero. draw turns that
 * level into the message's alpha, then appends the strap, icons, swap panel and rounds count.
 */
#include "Game/FrontEnd/inventory_hud.h"

#include "Game/Render/bitmap_font.h"
#include "Game/Runtime/screen_messages.h"
#include "Game/Runtime/weapon_slots.h"
#include "Renderer/texture_store.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace Game {

namespace {

constexpr float kTextScaleX = 0.6f;
constexpr float kTextScaleY = 0.7f;
constexpr float kTextRight = 0.969f;
constexpr float kShadowRight = 0.96674997f;
constexpr float kMessageY = 0.553f;
constexpr float kMessageShadowY = 0.556f;
constexpr float kRoundsY = 0.708f;
constexpr float kRoundsShadowY = 0.711f;
constexpr float kRoundsGap = 0.0025f;

constexpr float kStrapX = 0.829f;
constexpr float kStrapY = 0.613f;
constexpr float kStrapWidth = 0.375f;
constexpr float kStrapHeight = 0.132812f;
constexpr float kIconX = 0.8805f;
constexpr float kIconY = 0.5988f;
constexpr float kIconWidth = 0.0825f;
constexpr float kIconHeight = 0.11f;
constexpr float kSwapStrapX = 0.7215781f;
constexpr float kSwapStrapY = 0.46299997f;
constexpr float kSwapIconY = 0.4488f;
constexpr float kOfferIconX = 0.7535469f;
constexpr float kArrowX = 0.8433906f;
constexpr float kArrowY = 0.4839562f;
constexpr float kArrowWidth = 0.027f;
constexpr float kArrowHeight = 0.036f;

constexpr int32_t kFists = 16;
constexpr int32_t kChainsawNoRounds = 108;
constexpr float kFlashPeak = 600.0f;
// At 30 ticks a second dt equals kTickSeconds and each tick moves the level by 9: the rise reaches
// 603 ≥ 600 after 67 ticks, about 2.2 s, and the fall takes another 67.
constexpr float kFlashStepPerTick = 9.0f;
constexpr float kTickSeconds = 1.0f / 30.0f;
// Every level above 230 gives the same alpha, so the message stays at its strongest from tick 26
// of the rise (26 × 9 = 234) until the fall passes 230 again.
constexpr int32_t kMaxAlpha = 230;

// Strap colours by holster slot 1..4: BACK, BELT_RIGHT, BELT_LEFT, BELT_REAR.
constexpr std::array<std::array<uint8_t, 3>, 4> kStrapColours = {
    {{128, 54, 54}, {62, 98, 120}, {98, 133, 49}, {128, 128, 0}}};

uint32_t packRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

const uint32_t kIconColour = packRgba(48, 48, 32, 255);
const uint32_t kGreen = packRgba(120, 200, 120, 255);
const uint32_t kGrey = packRgba(200, 200, 200, 255);

bool fontReady(const BitmapFont& font) {
    return font.font && font.image;
}

} // namespace

std::vector<const EntityType*> InventoryHud::slots(const std::vector<const EntityType*>& inventory) {
    return weaponSlotOrder(inventory);
}

bool InventoryHud::load(const Renderer::TextureStore& art, const std::string& gameRoot) {
    artStore = &art;
    strap = art.find("invstrap");
    swap = art.find("swap");
    // gameRoot is joined directly to the relative path, so it needs its trailing separator; a
    // table that fails to read leaves text unchanged.
    if (auto table = Assets::GameText::load(gameRoot + "levels/GLOBAL/PC_TEXT/pc_game.gxt"))
        text = std::move(table.value());
    return strap != nullptr;
}

void InventoryHud::pickupText(int32_t type) {
    // Fists never get a message; an unknown type or a key the table lacks returns here, leaving
    // any running flash and its old message as they are.
    const char* key = type == kFists ? nullptr : itemArt(type).textKey;
    if (!key || !text.entries.contains(key))
        return;
    message.clear();
    // Only the text of each markup run is kept, joined in order.
    for (const TextRun& run : parseTextMarkup(text.lookup(key)))
        message += run.text;
    // The level stays where it is: a pick-up during a fade brightens the message from there.
    flashActive = true;
    flashFalling = false;
}

void InventoryHud::tick(float dt) {
    if (!flashActive)
        return;
    // Scaled by dt, so dt = 1/60 moves the level by 4.5 and the flash lasts as long at any frame
    // rate.
    const float step = dt / kTickSeconds * kFlashStepPerTick;
    if (!flashFalling) {
        flashLevel += step;
        // The tick that crosses the peak keeps its overshoot; falling starts on the next tick.
        if (flashLevel >= kFlashPeak)
            flashFalling = true;
        return;
    }
    flashLevel -= step;
    if (flashLevel <= 0.0f) {
        // Clamped so a later pickupText rises from 0 rather than from a negative level.
        flashLevel = 0.0f;
        flashActive = false;
        flashFalling = false;
    }
}

int32_t InventoryHud::flashAlpha() const {
    if (!flashActive)
        return 0;
    return int32_t(std::clamp(std::lround(flashLevel), 0L, long(kMaxAlpha)));
}

void InventoryHud::addQuad(std::vector<Renderer::UiQuad>& quads, const Renderer::RgbaImage* texture, float x,
                           float y, float width, float height, uint32_t colour, uint8_t blend) {
    Renderer::UiQuad quad;
    quad.rect = {x, y, x + width, y + height};
    quad.uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
    // The alpha byte is forced to 255, so any alpha passed in colour is ignored.
    quad.colour = colour | 0xFF000000u;
    quad.texture = texture;
    quad.blend = blend;
    quads.push_back(quad);
}

const Renderer::RgbaImage* InventoryHud::icon(int32_t type) const {
    const char* name = itemArt(type).icon;
    return name && artStore ? artStore->find(name) : nullptr;
}

void InventoryHud::draw(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font,
                        const InventoryView& view) const {
    if (const int32_t a = flashAlpha(); a > 0 && fontReady(font)) {
        const float w = font.measure(message, kTextScaleX);
        // Right-aligned by subtracting the width; the black shadow is drawn first, 0.00225 left
        // and 0.003 further along y, and both copies use the flash alpha.
        font.layout(quads, message, kShadowRight - w, kMessageShadowY, kTextScaleX, kTextScaleY,
                    packRgba(0, 0, 0, uint32_t(a)));
        font.layout(quads, message, kTextRight - w, kMessageY, kTextScaleX, kTextScaleY,
                    packRgba(uint32_t(a), uint32_t(a), uint32_t(a), uint32_t(a)));
    }
    // A holster outside 1..4 draws nothing beyond the message; holster 2, for example, picks the
    // strap colour {62, 98, 120}.
    if (!strap || view.holster < 1 || view.holster > 4)
        return;
    const auto& [r, g, b] = kStrapColours[size_t(view.holster - 1)];
    const uint32_t strapColour = packRgba(r, g, b, 255);
    addQuad(quads, strap, kStrapX, kStrapY, kStrapWidth, kStrapHeight, strapColour, 0);
    const Renderer::RgbaImage* heldIcon = icon(view.type);
    if (heldIcon)
        addQuad(quads, heldIcon, kIconX, kIconY, kIconWidth, kIconHeight, kIconColour, 1);

    // Only when the offered item would go into the held item's holster: a second strap row shows
    // the offered icon on the left, a copy of the held icon on the right and the arrow between
    // them.
    if (view.holster == view.offerHolster && view.offerType != 0) {
        addQuad(quads, strap, kSwapStrapX, kSwapStrapY, kStrapWidth, kStrapHeight, strapColour, 0);
        if (heldIcon)
            addQuad(quads, heldIcon, kIconX, kSwapIconY, kIconWidth, kIconHeight, kIconColour, 1);
        if (const Renderer::RgbaImage* offered = icon(view.offerType))
            addQuad(quads, offered, kOfferIconX, kSwapIconY, kIconWidth, kIconHeight, kIconColour, 1);
        if (swap)
            addQuad(quads, swap, kArrowX, kArrowY, kArrowWidth, kArrowHeight, packRgba(128, 128, 128, 255),
                    1);
    }

    // No rounds count without a firearm, for type 108, or without a font and its image.
    if (!view.hasFirearm || view.type == kChainsawNoRounds || !fontReady(font))
        return;
    char reserve[16], loaded[16];
    std::snprintf(reserve, sizeof reserve, "%d", view.reserve);
    std::snprintf(loaded, sizeof loaded, "%d", view.loaded);
    // 64-bit products: a huge clip size from a tuning file cannot overflow.
    const bool fullReserve = int64_t(view.reserve) >= (int64_t(view.clips) - 1) * int64_t(view.clipSize);
    const struct {
        const char* text;
        uint32_t colour;
    } texts[] = {{reserve, fullReserve ? kGreen : kGrey},
                 {" / ", kGrey},
                 {loaded, view.loaded >= view.clipSize ? kGreen : kGrey}};
    // Right to left: the texts end 0.0025 left of the edge and read loaded / reserve.
    float x = kRoundsGap;
    // With widths 0.03, 0.02 and 0.03, reserve starts at 0.969 − 0.0325 = 0.9365, the slash at
    // 0.9165 and loaded at 0.8865.
    for (const auto& [string, colour] : texts) {
        x += font.measure(string, kTextScaleX);
        font.layout(quads, string, kShadowRight - x, kRoundsShadowY, kTextScaleX, kTextScaleY,
                    packRgba(0, 0, 0, 255));
        font.layout(quads, string, kTextRight - x, kRoundsY, kTextScaleX, kTextScaleY, colour);
    }
}

} // namespace Game
