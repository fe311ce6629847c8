#pragma once

#include "Renderer/texture_store.h"

namespace Renderer {
struct RgbaImage;
}

namespace Game {

// One art set of the menu pages (pictures/MENU/<name>_ep.txd) and the pictures every page of the set
// looks up; a set that could not be read is empty, never missing.
struct PageSet {
    Renderer::TextureStore store;
    const Renderer::RgbaImage* background = nullptr;
    const Renderer::RgbaImage* frame = nullptr;
    const Renderer::RgbaImage* lcd = nullptr; // glyph texture of the menu font on this set's pages
};

} // namespace Game
