/*
 * Turns renderer screen quads into text lines so that tests can compare rendering output as plain
 * strings. dumpNumber fixes the number format. textureName finds a texture's name by searching the
 * given stores in order. dumpQuad puts each quad's fields into one line, and dumpQuads joins the
 * lines with newlines.
 */
#include "tests/support/quad_dump.h"

#include "Renderer/texture_store.h"

#include <cstdio>

namespace TestSupport {

std::string dumpNumber(float value) {
    char buffer[48];
    // Prints five decimals, then strips trailing zeros and a bare point. 1.5 gives "1.50000" and
    // then "1.5". 10 gives "10.00000" and then "10", because the point stops the zero stripping. A
    // tiny negative such as -0.000001 prints as "-0.00000", then becomes "-0", and is folded to
    // "0".
    std::snprintf(buffer, sizeof buffer, "%.5f", static_cast<double>(value));
    std::string text = buffer;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    if (text == "-0")
        text = "0";
    return text;
}

namespace {

std::string textureName(const Renderer::RgbaImage* texture,
                        const std::vector<const Renderer::TextureStore*>& stores) {
    if (!texture)
        return "-";
    for (const Renderer::TextureStore* store : stores) {
        if (!store)
            continue;
        // The stores are searched in the given order, so the first store that holds the image
        // names it. Null entries in the list are skipped.
        if (auto found = store->byImage.find(texture); found != store->byImage.end())
            return found->second->name;
    }
    return "?";
}

} // namespace

std::string dumpQuad(const Renderer::UiQuad& quad, const std::vector<const Renderer::TextureStore*>& stores) {
    std::string line;
    for (size_t i = 0; i < 4; ++i)
        line += (i ? " " : "") + dumpNumber(quad.rect[i]);
    line += " | uv";
    for (float v : quad.uvRect)
        line += " " + dumpNumber(v);
    char colour[16];
    // The colour is zero-padded to eight hex digits, so 0xff gives "000000ff".
    std::snprintf(colour, sizeof colour, "%08x", quad.colour);
    line += std::string(" | ") + colour + " | " + textureName(quad.texture, stores) + " | blend " +
            std::to_string(quad.blend);
    if (quad.hasCorners) {
        line += " | corners";
        for (size_t k = 0; k < 4; ++k)
            line += " " + dumpNumber(quad.cornerX[k]) + "," + dumpNumber(quad.cornerY[k]) + "," +
                    dumpNumber(quad.cornerU[k]) + "," + dumpNumber(quad.cornerV[k]);
    }
    return line;
}

std::string dumpQuads(const std::vector<Renderer::UiQuad>& quads,
                      const std::vector<const Renderer::TextureStore*>& stores) {
    std::string text;
    for (const Renderer::UiQuad& quad : quads)
        text += dumpQuad(quad, stores) + "\n";
    return text;
}

} // namespace TestSupport
