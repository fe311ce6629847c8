#pragma once

#include "Renderer/ui_quad.h"

#include <string>
#include <vector>

namespace Renderer {
class TextureStore;
}

namespace TestSupport {

// One line per screen quad: "x0 y0 x1 y1 | uv u0 v0 u1 v1 | <colour as 8 hex digits> | <texture> |
// blend <b>", then " | corners" and four "x,y,u,v" groups when the quad has corners. Numbers are
// printed with at most five decimals and no trailing zeros; the texture is named by the first of the
// stores that holds it, "-" for none and "?" for one that no store holds.
std::string dumpQuad(const Renderer::UiQuad& quad, const std::vector<const Renderer::TextureStore*>& stores);
std::string dumpQuads(const std::vector<Renderer::UiQuad>& quads,
                      const std::vector<const Renderer::TextureStore*>& stores);

// A number as dumpQuad prints it.
std::string dumpNumber(float value);

} // namespace TestSupport
