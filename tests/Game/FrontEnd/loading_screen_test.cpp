/*
 * Checks the loading screen drawn for a session's level against the sample front end's data. A
 * helper fills a SessionStart with just the level name and collects the UI quads the front end
 * draws for it. The tests compare the picture quads, the title glyphs and their texture, and the
 * pictures the front end holds in levelPictures after each draw. Later draws are expected to
 * replace the pictures loaded by earlier ones.
 */
#include "tests/Game/FrontEnd/frontend_fixture.h"

#include <gmock/gmock.h>

namespace {

using namespace FrontendTests;
using testing::ElementsAre;

// The quads come back in draw order.
std::vector<Renderer::UiQuad> loadingScreen(Game::Frontend& frontend, const std::string& level) {
    Game::SessionStart setup;
    setup.level = level;
    std::vector<Renderer::UiQuad> quads;
    frontend.drawLoadingScreen(quads, setup);
    return quads;
}

TEST_F(SampleFrontend, LoadingScreenOfTheSampleLevel) {
    const std::vector<Renderer::UiQuad> quads = loadingScreen(frontend, "level01");
    // A black full-screen backdrop, the level's "picload" picture over the whole screen, then the
    // translucent logo.
    EXPECT_THAT(pictureLines(quads, stores()),
                ElementsAre(plainLine(0, 0, 1, 1, "ff000000"), plainLine(0, 0, 1, 1, "ffffffff", "picload"),
                            plainLine(0.1f, 0.83f, 0.35f, 0.8716667f, "c8a0a0a0", "qvlogo")))
        << dump(quads);

    // Font 3 has a line height of 0.06: the subtitle sits at 0.1 + 1.5 x 0.06.
    struct Text {
        float y;
        const char* text;
        float x, scaleX, scaleY;
        uint32_t colour;
    };
    // Each title line has a black shadow 0.005 higher, 0.00375 further left and slightly larger,
    // plus the grey text itself.
    const Text texts[] = {
        {0.095f, "SAMPLESCENE", 0.09625f, 1.130625f, 1.51f, 0xff000000},
        {0.1f, "SAMPLESCENE", 0.1f, 1.125f, 1.5f, 0xc8a0a0a0},
        {0.185f, "THEYARD", 0.09625f, 1.130625f, 1.51f, 0xff000000},
        {0.19f, "THEYARD", 0.1f, 1.125f, 1.5f, 0xc8a0a0a0},
    };
    const std::vector<Glyph> glyphs = glyphsOf(quads);
    for (const Text& t : texts) {
        EXPECT_EQ(textAt(glyphs, t.y), t.text) << t.y << "\n" << dump(quads);
        for (const Glyph& g : glyphs)
            if (std::abs(g.y - t.y) < 1e-5f) {
                EXPECT_NEAR(g.x, t.x, 1e-6f);
                EXPECT_NEAR(g.scaleX, t.scaleX, 1e-5f);
                EXPECT_NEAR(g.scaleY, t.scaleY, 1e-5f);
                EXPECT_EQ(g.colour, t.colour);
                // Only the first glyph found on each line is checked for place, scale and colour.
                break;
            }
    }
    for (const auto& q : quads)
        if (isGlyph(q)) {
            // Every glyph, shadow or not, uses the "loading" font texture.
            EXPECT_EQ(q.texture, frontend.loadArt.find("loading"));
        }
}

TEST_F(SampleFrontend, LoadingScreenTitles) {
    struct Case {
        std::string level;
        size_t glyphs;
        bool picture;
    };
    // Level names are matched without regard to case, and spaces draw no glyph: "Sample Scene" has
    // 11 letters and "The Yard" 7.
    const Case cases[] = {
        {"LEVEL02", 2 * 11 + 2 * 8, false}, // "Sample Scene" and "The Alley", twice; no picture folder
        {"level09", 0, false},              // not on the level list: no texts
        {"LeVeL01", 2 * 11 + 2 * 7, true},
    };
    for (const Case& c : cases) {
        const std::vector<Renderer::UiQuad> quads = loadingScreen(frontend, c.level);
        EXPECT_EQ(glyphsOf(quads).size(), c.glyphs) << c.level << "\n" << dump(quads);
        // Only level01 has a picture folder, so only it loads "picload".
        EXPECT_EQ(frontend.levelPictures->find("picload") != nullptr, c.picture) << c.level;
    }

    // The last entry of a name wins; an entry numbered 0 or below draws no title.
    frontend.levels = {{1, "level01", ""}, {2, "level01", ""}};
    // The second entry, numbered 2, supplies the subtitle "The Alley".
    EXPECT_EQ(textAt(glyphsOf(loadingScreen(frontend, "level01")), 0.19f), "THEALLEY");
    frontend.levels = {{0, "level01", ""}};
    EXPECT_TRUE(glyphsOf(loadingScreen(frontend, "level01")).empty());
}

TEST_F(SampleFrontend, ASecondLoadingScreenReplacesThePictures) {
    loadingScreen(frontend, "level01");
    ASSERT_TRUE(frontend.levelPictures);
    const std::vector<uint32_t> first = frontend.levelPictures->ids();
    ASSERT_EQ(first.size(), 1u);
    loadingScreen(frontend, "level01");
    const std::vector<uint32_t> second = frontend.levelPictures->ids();
    ASSERT_EQ(second.size(), 1u);
    // A new id shows the picture was loaded afresh, not kept from the first screen.
    EXPECT_NE(second[0], first[0]) << "the first screen's pictures are gone";
    loadingScreen(frontend, "level02");
    // A level without pictures leaves the set empty instead of keeping level01's picture.
    EXPECT_TRUE(frontend.levelPictures->ids().empty());
}

} // namespace
