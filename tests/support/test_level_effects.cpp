#include "tests/support/test_level.h"

#include "tests/support/fxp_writer.h"
#include "tests/support/rw_writer.h"

namespace TestSupport {

namespace {

using namespace RwWriter;

// A unit quad in the model's XY plane; its two triangles take the two materials given.
GeometryDesc markerGeometry(uint16_t firstMaterial, uint16_t secondMaterial,
                            std::vector<MaterialDesc> materials) {
    GeometryDesc g;
    g.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    g.normals.assign(4, {0, -1, 0});
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.triangles = {{0, 1, 2, firstMaterial}, {2, 1, 3, secondMaterial}};
    g.materialEntries.assign(materials.size(), -1);
    g.materials = std::move(materials);
    return g;
}

// The save-point marker: two geometries, the first with materials 0 and 2, the second with material 1.
ClumpDesc markerClump() {
    ClumpDesc clump;
    clump.frames[0].nodeName = "TestSaveMarker";
    clump.frames.push_back(FrameDesc{});
    clump.frames[1].parent = 0;
    const std::vector<MaterialDesc> materials = {
        {{255, 0, 0, 255}, ""}, {{0, 255, 0, 255}, ""}, {{0, 0, 255, 255}, ""}};
    clump.geometries = {markerGeometry(0, 2, materials), markerGeometry(1, 1, materials)};
    clump.atomics = {{0, 0}, {1, 1}};
    return clump;
}

// Three materials whose textures test the collision-only rule: only "inv_x" makes no mesh.
ClumpDesc invisibleTextureClump() {
    ClumpDesc clump;
    clump.frames[0].nodeName = "TestInvisibles";
    GeometryDesc g = markerGeometry(0, 1,
                                    {{{255, 255, 255, 255}, "inv_x.tga"},
                                     {{255, 255, 255, 255}, "inv.tga"},
                                     {{255, 255, 255, 255}, "Inv_x.tga"}});
    g.triangles.push_back({0, 2, 3, 2});
    clump.geometries = {g};
    clump.atomics = {{0, 0}};
    return clump;
}

} // namespace

// Particle effects and placed-object meshes: the effect file (the effect "FXP002" and the example
// block "Sparks01"), its dictionary with "fx_spark", a record effect in the pack, the save-point
// marker and a clump with collision-only textures in the level's model file, and a gas can.
void addEffectFiles(TestLevelFiles& files) {
    FxpEmitter burst{"burst", "fx_spark", 2, {}, {}};
    burst.tracks = {{"EMRATE", "RATE", false, {{0, 20}}},
                    {"EMLIFE", "LIFE", false, {{0, 0.5f}}},
                    {"EMSPEED", "SPEED", false, {{0, 2}}}};
    std::string effects = writeEffectFile({{"FXP002", 0.5f, 1, 50.0f, {burst}}});
    effects += "FX_SYSTEM_DATA\nNAME: Sparks01\nLENGTH: 2.0\nPLAYMODE: 2\nFX_PRIM_BASE_DATA\nNAME: core\n"
               "TEXTURE: fx_spark\nFX_INFO_EMRATE_DATA\nRATE: 4.0\nFX_INTERP_DATA\nLOOPED: 0\nNUM_KEYS: 2\n"
               "KEY: 0\nTIME: 0.0\nVALUE: 4.0\nKEY: 1\nTIME: 2.0\nVALUE: 0.0\n";
    files.rootFiles["levels/GLOBAL/SFX/qv_fx_pc.fxp"] = std::vector<uint8_t>(effects.begin(), effects.end());

    NativeTexture spark;
    spark.name = "fx_spark";
    spark.width = spark.height = 1;
    spark.levels = {Bytes{255, 0, 255, 255}};
    files.rootFiles["levels/GLOBAL/SFX/qv_fx_pc.txd"] = texDictionary({spark}, 1);

    if (files.extraPackFiles)
        files.extraPackFiles->push_back(
            {"levels\\global\\data\\ParticleEffects.INI", writeRecordText({{"Dust", {{"PARTICLE"}}}})});

    files.levelFiles["pak/modelspc.dff"] = join({clump(markerClump()), clump(invisibleTextureClump())});
    files.entityTypes.push_back({"Gen_Save_Point", {{"MODEL", "TestSaveMarker"}}});
    files.entityTypes.push_back({"Gas_Can", {{"GAS_CAN"}}});
    files.instances.push_back({"Gas_Can", "gascan01", {2, -2, 0}, {0, 0, 0, 1}, "Base_Inst", {}});
}

} // namespace TestSupport
