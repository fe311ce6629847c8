#pragma once

#include "Assets/font_file.h"
#include "Renderer/rgba_image.h"
#include "Renderer/ui_quad.h"

#include <string>
#include <vector>

namespace Game {

// A fixed picture for automated runs, drawn only when TAVOMIRE_TEST_PATTERN is set: an opaque red
// quad, a half-transparent blue quad over part of it and one line of text in font 1 of the game's
// font.dat with a plain white font texture.
struct TestPattern {
    std::vector<Assets::FontData> fonts;
    Renderer::RgbaImage fontImage;

    // Reads the game root's font.dat; without it the text is left out.
    void load(const std::string& gameRoot);
    void draw(std::vector<Renderer::UiQuad>& quads) const;
};

} // namespace Game
