#include "tests/support/sample_hud.h"

#include "tests/support/sample_director.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace TestSupport {

namespace {

// A white picture whose alpha the function gives per pixel (x, y).
RwWriter::NativeTexture whiteShape(const char* name, uint16_t size,
                                   const std::function<bool(int, int)>& opaque) {
    RwWriter::NativeTexture t;
    t.name = name;
    t.width = t.height = size;
    t.alphaOrFormat = 1;
    RwWriter::Bytes pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.insert(pixels.end(), {255, 255, 255, uint8_t(opaque(x, y) ? 255 : 0)});
    t.levels = {pixels};
    return t;
}

// An 8 x 8 ring: the pixels between 2.5 and 4 pixels from the centre.
bool onRing(int x, int y) {
    const float r = std::hypot(float(x) - 3.5f, float(y) - 3.5f);
    return r >= 2.5f && r < 4.0f;
}

} // namespace

void addSampleHudFrameArt(std::vector<RwWriter::NativeTexture>& art) {
    std::erase_if(art, [](const RwWriter::NativeTexture& t) { return t.name == "radar"; });
    art.push_back(whiteShape("radar", 8, onRing));
    art.push_back(whiteShape("mapnoiseent", 8, onRing));
    // The health and stamina bars overlap: only their two left columns show.
    const auto leftColumns = [](int x, int) { return x < 2; };
    art.push_back(whiteShape("hs_bar", 8, leftColumns));
    art.push_back(whiteShape("hs_barfill", 8, leftColumns));
    for (const char* icon : {"mantri", "mansquashen", "mandrop", "manFollow", "manStop", "manpickup",
                             "manUse", "mansquashst", "manKick"})
        art.push_back(plain(icon, {255, 255, 255}));
}

} // namespace TestSupport

namespace TestSupport {

std::string sampleHudLines() {
    return std::string("  setgametextteletype(true);\n"
                       "  setgametextdisplaytime(6000);\n"
                       "  displaygametext('") +
           kSampleHudHelloKey +
           "');\n"
           "  setlevelgoal('" +
           kSampleGoalKey +
           "');\n"
           "  settimer(2, 0);\n"
           "  showtimer();\n"
           "  starttimer();\n"
           "  radarpositionsetentity('crate01', 6);\n";
}

} // namespace TestSupport
