#include "Game/FrontEnd/frontend.h"

#include "Assets/record_text.h"
#include "Assets/txd_reader.h"

// The one frame shown while a level loads: the level's own picture, its title and subtitle from the
// game text, and the small mark, over black.
namespace Game {

namespace {

constexpr uint32_t kTitleColour = 0xc8a0a0a0;
constexpr uint32_t kShadowColour = 0xff000000;

void addPicture(std::vector<Renderer::UiQuad>& quads, float x0, float y0, float x1, float y1, uint32_t colour,
                const Renderer::RgbaImage* texture) {
    Renderer::UiQuad quad;
    quad.rect = {x0, y0, x1, y1};
    quad.uvRect = {0, 0, 1, 1};
    quad.colour = colour;
    quad.texture = texture;
    quads.push_back(quad);
}

} // namespace

void Frontend::drawLoadingScreen(std::vector<Renderer::UiQuad>& quads, const SessionStart& setup) {
    addPicture(quads, 0, 0, 1, 1, 0xff000000, nullptr);

    // A level without its loading pictures shows black; that is no error worth a line.
    levelPictures = std::make_unique<Renderer::TextureStore>();
    Assets::TxdResult pictures = Assets::loadTxd(gameRoot + "levels/" + setup.level + "/picload_pc.txd");
    if (pictures)
        levelPictures->add(std::move(pictures.value()));
    if (const Renderer::RgbaImage* picture = levelPictures->find("PICLOAD"))
        addPicture(quads, 0, 0, 1, 1, 0xffffffff, picture);

    int32_t scene = 0; // the last matching entry wins
    for (const LevelEntry& entry : levels)
        if (Assets::iequals(entry.levelName, setup.level))
            scene = entry.sceneNumber;

    BitmapFont style;
    style.font = loadingFont;
    style.image = loadArt.find("loading");
    style.measureScale = aspect;
    const float a = aspect;
    if (scene > 0 && style.font && style.image) {
        const std::string key = "LVL_" + std::to_string(scene);
        const std::string title = text(key);
        std::string subtitle = text(key + "A");
        if (subtitle == "-")
            subtitle.clear();
        const float d = 0.005f * a;
        const float shadowScaleX = a * (1.5f + 2 * d);
        style.layout(quads, title, 0.1f - d, 0.095f, shadowScaleX, 1.51f, kShadowColour);
        style.layout(quads, title, 0.1f, 0.1f, a * 1.5f, 1.5f, kTitleColour);
        if (!subtitle.empty()) {
            const float y = 0.1f + 1.5f * style.font->lineHeight;
            style.layout(quads, subtitle, 0.1f - d, y - 0.005f, shadowScaleX, 1.51f, kShadowColour);
            style.layout(quads, subtitle, 0.1f, y, a * 1.5f, 1.5f, kTitleColour);
        }
    }

    if (const Renderer::RgbaImage* mark = loadArt.find("qvlogo"))
        addPicture(quads, 0.1f, 0.83f, 0.1f + a / 3, 0.87166667f, kTitleColour, mark);
}

} // namespace Game
