/*
 * Supplies gore and debris assets: decal textures, a shell-casing model, a hunter02 script that
 * mutilates that hunter after 4 s, and writeSampleGore. writeSampleGore writes the effects
 * dictionary and the global model pack. The pack's dictionary must cover every piece joined into
 * gmodelspc.dff: "gore" for the gore pieces, plus the crow's and rat's own textures.
 */
#include "tests/support/sample_gore.h"

#include "tests/support/sample_crows.h"
#include "tests/support/sample_hud.h"
#include "tests/support/sample_rats.h"
#include "tests/support/temp_dir.h"

namespace TestSupport {

using namespace RwWriter;

std::vector<NativeTexture> sampleDecalArt() {
    // "blood_dead" takes kSamplePoolColour rather than a literal, so it always equals that shared
    // constant.
    return {plain("test", {128, 128, 128}),         plain("blood", {150, 0, 0}),
            plain("blood2", {130, 10, 10}),         plain("blood3", {110, 0, 20}),
            plain("blood_dead", kSamplePoolColour), plain("melee", {90, 20, 20}),
            plain("explos", {30, 30, 30}),          plain("fluid", {90, 80, 40}),
            plain("bh_metal", {60, 60, 70}),        plain("bh_stone", {50, 50, 50}),
            plain("bh_wood", {70, 50, 30}),         plain("bh_glass", {200, 220, 230}),
            plain("bh_fabric", {60, 40, 40})};
}

Bytes sampleShellModels() {
    return quadClump("shell_9mm", 0.02f, 0.03f, "crate");
}

QlsScriptChunk sampleGoreProgram() {
    QlsScriptChunk program;
    program.name = program.entityName = "hunter02";
    // The script's OnCreate waits four seconds, then mutilates its own hunter.
    program.source = "scriptmain hunter02;\n"
                     "entity hunter02 : et_hunter;\n"
                     "script OnCreate;\n"
                     "begin\n"
                     "  sleep(4000);\n"
                     "  mutilatehunter('hunter02');\n"
                     "end;\n"
                     "end\n";
    return program;
}

void writeSampleGore(const std::filesystem::path& root) {
    writeBytes(root / "levels" / "GLOBAL" / "SFX" / "sfx_pc.txd",
               texDictionary({plain("fx_streak", {255, 240, 180}), plain("fx_fire1", {255, 160, 60})}, 1));
    std::vector<Bytes> pieces;
    // The clumps join in this order: four DedBit pieces, then Bag_Head, the crow and the rat.
    for (const char* name : {"DedBit1", "DedBit2", "DedBit3", "DedBit4"})
        pieces.push_back(quadClump(name, 0.08f, 0.06f, "gore"));
    pieces.push_back(quadClump("Bag_Head", 0.3f, 0.35f, "gore"));
    pieces.push_back(sampleCrowModel());
    pieces.push_back(sampleRatModel());
    writeBytes(root / "levels" / "GLOBAL" / "PAK" / "gmodelspc.dff", join(pieces));
    writeBytes(root / "levels" / "GLOBAL" / "PAK" / "gmodelspc.txd",
               texDictionary({plain("gore", {120, 0, 0}), sampleCrowTexture(), sampleRatTexture()}, 1));
}

} // namespace TestSupport
