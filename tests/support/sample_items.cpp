/*
 * Describes the sample level's placed items, the gas can's type record and the item models, and
 * gives the cart's scripted move. It also writes the front-end texture dictionary. The pistol and
 * brick take their positions from the header constants, and the models join the pistol and gas-can
 * quads with the execution and shell models. writeSampleItems gathers the halo, HUD, session,
 * decal, litter and crow pictures into pictures/frontend_pc.txd.
 */
#include "tests/support/sample_items.h"

#include "tests/support/sample_crows.h"
#include "tests/support/sample_executions.h"
#include "tests/support/sample_gore.h"
#include "tests/support/sample_hud.h"
#include "tests/support/sample_litter.h"
#include "tests/support/sample_session_art.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>

namespace TestSupport {

using namespace RwWriter;

std::vector<InstRecordDesc> sampleItemInstances() {
    const auto& p = kSamplePistolFile;
    const auto& b = kSampleBrickFile;
    // The save point's second word is the float 1.5 stored as its bit pattern, its radius; the
    // other items carry no words.
    return {
        {"Glock_(CT)", "glock01", {p[0], p[1], p[2]}, {0, 0, 0, 1}, "Base_Inst", {}},
        {"GasCan", "gascan01", {-2, 4, 0}, {0, 0, 0, 1}, "Base_Inst", {}},
        {"Gen_Save_Point",
         "save01",
         {-6, -6, 0},
         {0, 0, 0, 1},
         "Trigger_Inst",
         {0, std::bit_cast<int32_t>(1.5f)}},
        {"Brick_(CT)", "brick01", {b[0], b[1], b[2]}, {0, 0, 0, 1}, "Base_Inst", {}},
    };
}

std::vector<TextRecord> sampleItemTypes() {
    return {{"GasCan", {{"CLASS", "EC_COLLECTABLE"}, {"MODEL", "GasCan"}, {"GAS_CAN"}}}};
}

Bytes sampleItemModels() {
    return join({quadClump("Glock_(CT)", 0.1f, 0.2f, "crate"), quadClump("GasCan", 0.3f, 0.4f, "crate"),
                 sampleExecutionModels(), sampleShellModels()});
}

std::string sampleMoverLines() {
    const auto& t = kSampleCartTargetScript;
    // std::to_string of the integer target yields "-1, 0, -5". The lines store it in cartspot,
    // make it cart01's idle position and then move the cart there.
    return "  setvector(cartspot, " + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " +
           std::to_string(t[2]) +
           ");\n  setmoveridleposition('cart01', cartspot);\n"
           "  movemovertoidleposition('cart01');\n";
}

void writeSampleItems(const std::filesystem::path& root) {
    // A 4x4 halo: white, brighter in the middle, alpha falling off toward the edges.
    NativeTexture halo;
    halo.name = "halo";
    halo.alphaOrFormat = 1;
    halo.width = halo.height = 4;
    Bytes pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The four inner pixels of the 4 x 4 are fully opaque, and the twelve edge pixels get
            // alpha 64.
            const bool middle = (x == 1 || x == 2) && (y == 1 || y == 2);
            pixels.insert(pixels.end(), {255, 255, 255, uint8_t(middle ? 255 : 64)});
        }
    halo.levels = {pixels};
    std::vector<NativeTexture> pictures = sampleHudArt();
    // The halo goes first, ahead of the HUD art; the other picture sets are moved in after it in
    // the order below.
    pictures.insert(pictures.begin(), halo);
    std::ranges::move(sampleSessionArt(), std::back_inserter(pictures));
    std::ranges::move(sampleDecalArt(), std::back_inserter(pictures));
    std::ranges::move(sampleLitterArt(), std::back_inserter(pictures));
    std::ranges::move(sampleCrowArt(), std::back_inserter(pictures));
    const Bytes bytes = texDictionary(pictures, 1);
    // The folder is created before the stream opens, since the file cannot be opened in a missing
    // folder.
    std::filesystem::create_directories(root / "pictures");
    std::ofstream(root / "pictures" / "frontend_pc.txd", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace TestSupport
