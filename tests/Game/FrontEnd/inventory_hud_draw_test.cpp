#include "Assets/font_file.h"
#include "Game/FrontEnd/inventory_hud.h"
#include "Game/Render/bitmap_font.h"
#include "Renderer/texture_store.h"
#include "tests/support/font_writer.h"
#include "tests/support/gxt_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Game::InventoryHud;
using Game::InventoryView;
using Renderer::UiQuad;

constexpr float kTick = 1.0f / 30.0f;

// The HUD loaded from a game root with white 2 x 2 pictures of the strap, the arrow and some icons,
// the sample font (glyphs 0.03 wide at scale 1) and a text table with GASTANK in colour markup.
struct HudFixture {
    HudFixture() {
        for (const char* name : {"invstrap", "swap", "fists", "glock", "shotgun", "chainsaw", "na"})
            art.addPicture(name, 2, 2, std::vector<uint8_t>(16, 255), 0);
        const std::filesystem::path text = root.path() / "levels/GLOBAL/PC_TEXT";
        std::filesystem::create_directories(text);
        const std::vector<uint8_t> gxt = TestSupport::writeGxt(
            {{"GASTANK", u"~green~Gas can"}, {"GLOCK", u"Pistol"}, {"FISTS", u"Fists"}});
        std::ofstream(text / "pc_game.gxt", std::ios::binary)
            .write(reinterpret_cast<const char*>(gxt.data()), std::streamsize(gxt.size()));
        TestSupport::writeSampleFontFile(root.path());
        fonts = Assets::parseFont((root.path() / "initscripts/FONTS/font.dat").string()).value();
        font.font = &fonts[0];
        font.image = art.find("invstrap"); // any texture: the glyphs only need one
        loaded = hud.load(art, root.str());
    }
    std::vector<UiQuad> draw(const InventoryView& view) const {
        std::vector<UiQuad> quads;
        hud.draw(quads, font, view);
        return quads;
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            hud.tick(kTick);
    }

    TestSupport::TempDir root;
    Renderer::TextureStore art;
    std::vector<Assets::FontData> fonts;
    Game::BitmapFont font;
    InventoryHud hud;
    bool loaded = false;
};

void expectQuad(const UiQuad& q, float x0, float y0, float x1, float y1, uint32_t colour, uint8_t blend,
                const Renderer::RgbaImage* texture, const char* what) {
    EXPECT_NEAR(q.rect[0], x0, 1e-6f) << what;
    EXPECT_NEAR(q.rect[1], y0, 1e-6f) << what;
    EXPECT_NEAR(q.rect[2], x1, 1e-6f) << what;
    EXPECT_NEAR(q.rect[3], y1, 1e-6f) << what;
    EXPECT_EQ(q.colour, colour) << what;
    EXPECT_EQ(q.blend, blend) << what;
    EXPECT_EQ(q.texture, texture) << what;
    EXPECT_EQ(q.uvRect, (std::array<float, 4>{0, 0, 1, 1})) << what;
}

TEST(InventoryHudDraw, FistsOnTheBeltLeftStrap) {
    HudFixture f;
    ASSERT_TRUE(f.loaded);
    const std::vector<UiQuad> quads = f.draw(InventoryView{}); // holster 3, type 16, no firearm
    ASSERT_EQ(quads.size(), 2u);
    expectQuad(quads[0], 0.829f, 0.613f, 1.204f, 0.745812f, 0xFF318562u, 0, f.art.find("invstrap"), "strap");
    expectQuad(quads[1], 0.8805f, 0.5988f, 0.963f, 0.7088f, 0xFF203030u, 1, f.art.find("fists"), "icon");

    // Strap colours of the other slots; an item without an icon (a key, "na" in the table) has none,
    // even when the art happens to hold a picture of that name.
    struct Case {
        int32_t holster, type;
        uint32_t strap;
        size_t quads;
    };
    for (const Case c : {Case{1, 44, 0xFF363680u, 2}, {2, 40, 0xFF78623Eu, 2}, {4, 70, 0xFF008080u, 1}}) {
        InventoryView view;
        view.holster = c.holster;
        view.type = c.type;
        const std::vector<UiQuad> drawn = f.draw(view);
        ASSERT_EQ(drawn.size(), c.quads) << c.holster;
        EXPECT_EQ(drawn[0].colour, c.strap) << c.holster;
    }
    for (const int32_t holster : {0, 5, -1}) {
        InventoryView view;
        view.holster = holster;
        EXPECT_TRUE(f.draw(view).empty()) << holster;
    }
}

TEST(InventoryHudDraw, RoundsRightToLeft) {
    HudFixture f;
    InventoryView view;
    view.holster = 2;
    view.type = 40;
    view.hasFirearm = true;
    view.loaded = 12;
    view.reserve = 24;
    view.clipSize = 12;
    view.clips = 3;
    std::vector<UiQuad> quads = f.draw(view);
    // Strap, icon, then shadow and text of "24", " / " (the spaces only advance) and "12".
    ASSERT_GE(quads.size(), 2u);
    const float glyph = 0.03f * 0.6f;
    std::vector<UiQuad> texts(quads.begin() + 2, quads.end());
    ASSERT_EQ(texts.size(), 2u * (2 + 1 + 2)) << "each text twice, shadow first";
    // "24" ends 0.0025 left of 0.969; its shadow lies 0.00225 further left and 0.003 lower.
    EXPECT_NEAR(texts[2].rect[0], 0.969f - 0.0025f - 2 * glyph, 1e-6f);
    EXPECT_NEAR(texts[2].rect[1], 0.708f, 1e-6f);
    EXPECT_NEAR(texts[0].rect[0], 0.96674997f - 0.0025f - 2 * glyph, 1e-6f);
    EXPECT_NEAR(texts[0].rect[1], 0.711f, 1e-6f);
    EXPECT_EQ(texts[0].colour, 0xFF000000u);
    EXPECT_EQ(texts[2].colour, 0xFF78C878u) << "a full reserve is green";
    // The "/" of " / " left of it, then "12" leftmost: the numbers read loaded / reserve.
    EXPECT_NEAR(texts[5].rect[0], 0.969f - 0.0025f - 4 * glyph, 1e-6f);
    EXPECT_EQ(texts[5].colour, 0xFFC8C8C8u);
    EXPECT_NEAR(texts[8].rect[0], 0.969f - 0.0025f - 7 * glyph, 1e-6f);
    EXPECT_EQ(texts[8].colour, 0xFF78C878u) << "a full clip is green";

    view.loaded = 11;
    view.reserve = 23;
    quads = f.draw(view);
    EXPECT_EQ(quads[2 + 2].colour, 0xFFC8C8C8u) << "reserve below (clips - 1) x clip size";
    EXPECT_EQ(quads[2 + 8].colour, 0xFFC8C8C8u) << "a clip not full";

    // No rounds for the chainsaw (108), for an item that is no firearm and without a font texture.
    view.type = 108;
    EXPECT_EQ(f.draw(view).size(), 2u);
    view.type = 40;
    view.hasFirearm = false;
    EXPECT_EQ(f.draw(view).size(), 2u);
    view.hasFirearm = true;
    f.font.image = nullptr;
    EXPECT_EQ(f.draw(view).size(), 2u);
}

TEST(InventoryHudDraw, SwapPanelWhenTheOfferTakesTheHeldSlot) {
    HudFixture f;
    InventoryView view;
    view.holster = 2;
    view.type = 40;
    view.offerHolster = 2;
    view.offerType = 44;
    std::vector<UiQuad> quads = f.draw(view);
    ASSERT_EQ(quads.size(), 6u);
    const uint32_t strap = 0xFF78623Eu, icon = 0xFF203030u;
    expectQuad(quads[2], 0.7215781f, 0.46299997f, 0.7215781f + 0.375f, 0.46299997f + 0.132812f, strap, 0,
               f.art.find("invstrap"), "second strap");
    expectQuad(quads[3], 0.8805f, 0.4488f, 0.963f, 0.5588f, icon, 1, f.art.find("glock"), "held icon");
    expectQuad(quads[4], 0.7535469f, 0.4488f, 0.7535469f + 0.0825f, 0.5588f, icon, 1, f.art.find("shotgun"),
               "offered icon");
    expectQuad(quads[5], 0.8433906f, 0.4839562f, 0.8703906f, 0.5199562f, 0xFF808080u, 1, f.art.find("swap"),
               "arrow");

    for (const auto& [holster, type] : {std::pair{3, 44}, std::pair{2, 0}}) {
        view.offerHolster = holster;
        view.offerType = type;
        EXPECT_EQ(f.draw(view).size(), 2u) << holster << " " << type;
    }
}

TEST(InventoryHudDraw, PickUpMessageAndItsFlash) {
    HudFixture f;
    InventoryHud& hud = f.hud;
    for (const int32_t ignored : {16, 84, 70}) { // fists, no key, a key the text table lacks
        hud.pickupText(ignored);
        EXPECT_FALSE(hud.flashActive) << ignored;
        EXPECT_EQ(hud.message, "") << ignored;
    }
    hud.pickupText(2);
    EXPECT_EQ(hud.message, "Gas can") << "the colour markup is dropped";
    EXPECT_TRUE(hud.flashActive);
    EXPECT_EQ(hud.flashAlpha(), 0);

    // 9 a tick up to 600, then down; the alpha stops at 230 (within a tick either way).
    struct Mark {
        int tick;
        int32_t alpha;
    };
    int done = 0;
    for (const Mark m : {Mark{25, 225}, {26, 230}, {66, 230}, {109, 225}}) {
        f.ticks(m.tick - done);
        done = m.tick;
        EXPECT_EQ(hud.flashAlpha(), m.alpha) << m.tick;
        if (m.tick == 66) {
            EXPECT_FALSE(hud.flashFalling);
        }
    }
    EXPECT_TRUE(hud.flashFalling);
    f.ticks(133 - done);
    EXPECT_TRUE(hud.flashActive);
    f.ticks(2);
    EXPECT_FALSE(hud.flashActive);
    EXPECT_EQ(hud.flashAlpha(), 0);
    f.ticks(10);
    EXPECT_EQ(hud.flashLevel, 0.0f) << "nothing moves once the flash is over";

    // A pick-up while fading rises again from where the level stood.
    HudFixture g;
    g.hud.pickupText(40);
    g.ticks(100);
    EXPECT_TRUE(g.hud.flashFalling);
    EXPECT_NEAR(g.hud.flashLevel, 306.0f, 9.5f);
    const float before = g.hud.flashLevel;
    g.hud.pickupText(2);
    EXPECT_FALSE(g.hud.flashFalling);
    EXPECT_EQ(g.hud.flashLevel, before);
    g.ticks(1);
    EXPECT_NEAR(g.hud.flashLevel, before + 9.0f, 1e-3f);
}

TEST(InventoryHudDraw, MessageRightAlignedAfterItsShadow) {
    HudFixture f;
    f.hud.pickupText(40); // "Pistol": 6 glyphs of the sample font (lower case falls back to capitals)
    f.ticks(10);
    const int32_t a = f.hud.flashAlpha();
    ASSERT_EQ(a, 90);
    InventoryView view;
    view.holster = 0; // only the message
    const std::vector<UiQuad> quads = f.draw(view);
    ASSERT_EQ(quads.size(), 12u);
    const float w = 6 * 0.03f * 0.6f;
    EXPECT_NEAR(quads[0].rect[0], 0.96674997f - w, 1e-6f);
    EXPECT_NEAR(quads[0].rect[1], 0.556f, 1e-6f);
    EXPECT_EQ(quads[0].colour, uint32_t(a) << 24);
    EXPECT_NEAR(quads[6].rect[0], 0.969f - w, 1e-6f);
    EXPECT_NEAR(quads[6].rect[1], 0.553f, 1e-6f);
    EXPECT_EQ(quads[6].colour, uint32_t(a) * 0x01010101u);
    // No font: no message, the rest as before.
    f.font.font = nullptr;
    EXPECT_TRUE(f.draw(view).empty());
}

TEST(InventoryHudDraw, LoadWithoutStrapOrTexts) {
    Renderer::TextureStore empty;
    TestSupport::TempDir root;
    InventoryHud hud;
    EXPECT_FALSE(hud.load(empty, root.str()));
    EXPECT_TRUE(hud.text.entries.empty());
    hud.pickupText(2);
    EXPECT_FALSE(hud.flashActive) << "no texts, no message";
    std::vector<UiQuad> quads;
    hud.draw(quads, Game::BitmapFont{}, InventoryView{});
    EXPECT_TRUE(quads.empty()) << "no strap, nothing";
}

} // namespace
