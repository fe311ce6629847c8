// The screen messages' cost per frame beside the text layout they cannot avoid, and the whole HUD's
// time per frame (messages, HUD frame and radar).
#include "Game/FrontEnd/hud.h"
#include "Game/FrontEnd/radar.h"
#include "Game/Render/bitmap_font.h"
#include "Game/Runtime/screen_messages.h"
#include "Renderer/rgba_image.h"
#include "bench/side_by_side.h"

#include <string>
#include <vector>

namespace {

// A font with a glyph for every byte, on a 256 x 256 texture.
struct BenchFont {
    BenchFont() {
        font.lineHeight = 0.04f;
        for (uint32_t c = 0; c < 256; ++c) {
            font.charMap.push_back(c);
            const float left = static_cast<float>(c % 16) / 16, top = static_cast<float>(c / 16) / 16;
            font.glyphs.push_back({0, 0.03f, left, top, left + 1 / 16.0f, top + 1 / 16.0f});
        }
        image.width = image.height = 256;
        image.id = 1;
        style.font = &font;
        style.image = &image;
    }
    Assets::FontData font;
    Renderer::RgbaImage image;
    Game::BitmapFont style;
};

// A game text of 16 box lines with colour words, and a timed message of two lines.
Game::ScreenMessages shownMessages(const Game::BitmapFont& font) {
    Game::ScreenMessages m;
    std::string text;
    const char* words[] = {"~yellow~Sample",    "yard~color~", "stay", "out",   "of",
                           "~red~sight~color~", "until",       "the",  "timer", "ends"};
    for (size_t i = 0;; ++i) {
        const std::string candidate = text + (text.empty() ? "" : " ") + words[i % 10];
        const auto lines =
            Game::wrapTextRuns(Game::parseTextMarkup(candidate), font, 0.5f, m.boxWidth - 0.024f, 0);
        if (lines.size() > 16)
            break;
        text = candidate;
    }
    m.setGameText("HELLO", text);
    std::string message;
    while (Game::wrapTextRuns(Game::parseTextMarkup(message + " words"), font, 0.5f, 0.84f, 0).size() <= 2)
        message += message.empty() ? "~blue~Caption" : " words";
    m.messageText = message;
    m.messageRemaining = 5.0f;
    return m;
}

// The same lines as plain strings with their places, as a reference lays them out.
struct PlacedLine {
    std::string text;
    float x, y;
};

std::vector<PlacedLine> prewrapped(const Game::ScreenMessages& m, const Game::BitmapFont& font) {
    std::vector<PlacedLine> placed;
    float y = m.boxY + 0.012f;
    for (const Game::TextLine& line :
         Game::wrapTextRuns(Game::parseTextMarkup(m.gameText), font, 0.5f, m.boxWidth - 0.024f, 0)) {
        std::string text;
        for (const Game::TextRun& run : line)
            text += run.text;
        placed.push_back({text, m.boxX + 0.012f, y});
        y += 0.02f;
    }
    y = 0.86f;
    for (const Game::TextLine& line :
         Game::wrapTextRuns(Game::parseTextMarkup(m.messageText), font, 0.5f, 0.84f, 0)) {
        std::string text;
        for (const Game::TextRun& run : line)
            text += run.text;
        placed.push_back({text, 0.5f - font.measure(text, 0.5f) / 2.0f, y});
        y += 0.02f;
    }
    return placed;
}

void BM_MessagesDraw(benchmark::State& state) {
    const BenchFont font;
    const Game::ScreenMessages m = shownMessages(font.style);
    std::vector<Renderer::UiQuad> quads;
    quads.reserve(4096);
    for (auto _ : state) {
        quads.clear();
        m.draw(quads, font.style);
        benchmark::DoNotOptimize(quads.data());
    }
    if (prewrapped(m, font.style).size() != 18)
        state.SkipWithError("the messages do not make 16 box lines and 2 message lines");
}

void BM_MessagesLayoutAlone(benchmark::State& state) {
    const BenchFont font;
    const std::vector<PlacedLine> lines = prewrapped(shownMessages(font.style), font.style);
    std::vector<Renderer::UiQuad> quads;
    quads.reserve(4096);
    for (auto _ : state) {
        quads.clear();
        for (const PlacedLine& line : lines) {
            font.style.layout(quads, line.text, line.x + 0.002f, line.y + 0.002f, 0.5f, 0.5f, 0xC8000000u);
            font.style.layout(quads, line.text, line.x, line.y, 0.5f, 0.5f, 0xFFE6E6E6u);
        }
        benchmark::DoNotOptimize(quads.data());
    }
}

// The whole HUD of a busy frame: the messages, the HUD frame with two markers and the radar with six
// hunters, two marks and four rings.
void BM_WholeHudFrame(benchmark::State& state) {
    const BenchFont font;
    const Game::ScreenMessages m = shownMessages(font.style);
    Renderer::RgbaImage art;
    Game::Hud hud;
    hud.sneakIcon = hud.runIcon = hud.actionBackdrop = hud.barFrame = hud.barFill = &art;
    hud.actionIcons.fill(&art);
    Game::HudState hudState;
    hudState.showIcon = hudState.showHealth = hudState.showStamina = true;
    hudState.contextAction = 4;
    hudState.markers = {{"Buddy", 0.5f, {0, 160, 0}}, {"Boss", 0.8f, {0, 160, 0}}};
    Game::Radar radar;
    radar.disc = radar.position = radar.direction = radar.triangle = radar.noiseRing = &art;
    for (int i = 0; i < 4; ++i)
        radar.addBlip({float(i * 5), 0, float(-i * 4)}, 20.0f + float(i));
    for (int i = 0; i < 10; ++i)
        radar.updateBlips(1.0f / 30.0f, {}, 0.0f);
    Game::RadarView view{{0, 0, 0}, 0.4f, {}};
    for (int i = 0; i < 6; ++i)
        view.entries.push_back({i % 2,
                                {float(i * 4 - 10), float(i % 3) * 2.5f, float(10 - i * 3)},
                                0.3f * float(i),
                                i % 3,
                                0.8f,
                                0});
    view.entries.push_back({2, {60, 0, 0}, 0, 0, 1, 6});
    view.entries.push_back({2, {5, 0, 5}, 0, 0, 1, 3});
    std::vector<Renderer::UiQuad> quads;
    quads.reserve(8192);
    for (auto _ : state) {
        quads.clear();
        radar.draw(quads, view);
        hud.build(quads, hudState, 1.0);
        m.draw(quads, font.style);
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["quads"] = double(quads.size());
}

BENCHMARK(BM_MessagesDraw);
BENCHMARK(BM_MessagesLayoutAlone);
BENCHMARK(BM_WholeHudFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // "messages": the screen messages' draw (a 16-line box, a 2-line message) beside laying out the same
    // pre-wrapped lines twice (shadow and text); the whole HUD's time per frame is BM_WholeHudFrame's.
    return Bench::runSideBySide(argc, argv, {{"BM_MessagesDraw", "BM_MessagesLayoutAlone"}});
}
