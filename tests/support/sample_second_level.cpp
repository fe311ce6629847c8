#include "tests/support/sample_second_level.h"

#include "tests/support/ai_graph_fixture.h"
#include "tests/support/inst_writer.h"
#include "tests/support/qls_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/rw_writer.h"
#include "tests/support/sample_character.h"
#include "tests/support/sample_hud.h"
#include "tests/support/sample_level_parts.h"
#include "tests/support/temp_dir.h"

#include <bit>

namespace fs = std::filesystem;
using namespace TestSupport::RwWriter;

namespace TestSupport {

namespace {

// World coordinates (y up); the files place things at (x, -z, y). The alley runs from kAlleyBack to
// kAlleyFar between x = +-kAlleyHalfWidth; the yard lies west of its far end, from kYardNear to kAlleyFar
// and out to kYardWest, and opens onto the alley only in its last kYardOpening metres.
constexpr float kAlleyHalfWidth = 4, kAlleyBack = 4, kAlleyFar = -20, kWallHeight = 4;
constexpr float kYardNear = -8, kYardWest = -16, kYardOpening = 2;
// The gate area before the far wall.
constexpr float kGateNear = -14;

// A 4 x 4 opaque picture, stored B, G, R, A, in two tones of a colour.
NativeTexture twoTone(const char* name, std::array<uint8_t, 3> light, std::array<uint8_t, 3> dark) {
    NativeTexture t;
    t.name = name;
    t.width = t.height = 4;
    Bytes pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const auto& c = (x / 2 + y / 2) % 2 == 0 ? light : dark;
            pixels.insert(pixels.end(), {c[2], c[1], c[0], 255});
        }
    t.levels = {pixels};
    return t;
}

Bytes alleyTextures() {
    return texDictionary({twoTone("cobbles", {150, 140, 120}, {110, 100, 90}),
                          twoTone("stones", {90, 110, 140}, {70, 85, 110}), plain("sky", kSampleAlleySky)},
                         1);
}

Bytes alleyPropTextures() {
    return texDictionary({twoTone("crate", {170, 120, 60}, {140, 95, 45})}, 1);
}

// A wall from (x0, z0) to (x1, z1), its face towards the side its normal names.
WorldSector wall(float x0, float z0, float x1, float z1, std::array<int8_t, 3> normal) {
    return sampleQuad({{{x0, 0, z0}, {x0, kWallHeight, z0}, {x1, kWallHeight, z1}, {x1, 0, z1}}}, 1, normal);
}

// The floor: the alley and the yard in grey, the gate area lit green.
WorldSector alleyFloor() {
    const float w = kAlleyHalfWidth;
    WorldSector floor = sampleQuad(
        {{{-w, 0, kGateNear}, {w, 0, kGateNear}, {w, 0, kAlleyBack}, {-w, 0, kAlleyBack}}}, 0, {0, 127, 0});
    WorldSector gate = sampleQuad(
        {{{-w, 0, kAlleyFar}, {w, 0, kAlleyFar}, {w, 0, kGateNear}, {-w, 0, kGateNear}}}, 0, {0, 127, 0});
    gate.colours.assign(4, {110, 230, 110, 255});
    appendSectorPart(floor, gate);
    appendSectorPart(
        floor,
        sampleQuad(
            {{{kYardWest, 0, kAlleyFar}, {-w, 0, kAlleyFar}, {-w, 0, kYardNear}, {kYardWest, 0, kYardNear}}},
            0, {0, 127, 0}));
    floor.boundsMin = {kYardWest, 0, kAlleyFar};
    floor.boundsMax = {w, 0, kAlleyBack};
    return floor;
}

Bytes alleyWorld() {
    const float w = kAlleyHalfWidth, back = kAlleyBack, far = kAlleyFar, opening = far + kYardOpening;
    const std::vector<WorldSector> walls = {
        wall(kYardWest, far, w, far, {0, 0, 127}),              // the far wall, behind the alley and the yard
        wall(w, far, w, back, {-127, 0, 0}),                    // east
        wall(-w, back, -w, kYardNear, {127, 0, 0}),             // west, up to the yard
        wall(-w, kYardNear, -w, opening, {127, 0, 0}),          // between the alley and the yard
        wall(w, back, -w, back, {0, 0, -127}),                  // behind the start
        wall(-w, kYardNear, kYardWest, kYardNear, {0, 0, 127}), // the yard's north side
        wall(kYardWest, kYardNear, kYardWest, far, {127, 0, 0}), // its west side
    };
    std::vector<Bytes> sectors;
    for (const WorldSector& side : walls)
        sectors.push_back(atomicSector(side));
    return world({materialList({-1, -1}, {"cobbles", "stones"}),
                  planeSector({atomicSector(alleyFloor()), planeSector(sectors)})});
}

// The decal layer: only the sky, around the middle of the world's bounds.
Bytes alleySky() {
    std::vector<Bytes> faces;
    for (const WorldSector& face : sampleSkyBox(
             {(kYardWest + kAlleyHalfWidth) / 2, kWallHeight / 2, (kAlleyBack + kAlleyFar) / 2}, 100, 0))
        faces.push_back(atomicSector(face));
    return world({materialList({-1}, {"sky"}), planeSector(faces)});
}

Bytes alleyModels() {
    return join({clump(sampleCrateClump()), clump(sampleLampClump()), writeSampleFigure("hunter_test")});
}

Bytes alleyCollisions() {
    return colFile({sampleCrateCollision(), sampleLampCollision(), samplePlayerCollision()});
}

// The crates along the alley, in entity2.inst.
Bytes alleyCrates() {
    return instFile({instRecord({"crate", "crate01", {2, 4, 0}, {0, 0, 0, 1}, "Base_Inst", {100}}),
                     instRecord({"crate", "crate02", {-3, 7, 0}, {0, 0, 0, 1}, "Base_Inst", {100}}),
                     instRecord({"crate", "crate03", {2.5f, 12, 0}, {0, 0, 0, 1}, "Base_Inst", {100}})});
}

Bytes alleyInstances() {
    const int32_t exitRadius = std::bit_cast<int32_t>(kSampleExitRadius);
    // The exit's sphere is raised 1 m, to where the runtime tests the player (his feet + 1 m).
    const std::vector<InstRecordDesc> instances = {
        {"player", "player", {0, 0, 0}, {0, 0, 0, 1}, "Player_Inst", {}},
        // In the yard, out of sight of the alley.
        {"hunter_test", "hunter01", {-11, 14, 0}, {0, 0, 0, 1}, "Hunter_Inst", {}},
        {"lamp", "lamp01", {-3.5f, 3, 0}, {0, 0, 0, 1}, "Light_Inst", {}},
        {"lamp", "lamp02", {3.3f, 9, 0}, {0, 0, 0, 1}, "Light_Inst", {}},
        {"lamp", "lamp03", {3.3f, 17, 0}, {0, 0, 0, 1}, "Light_Inst", {}},
        {"lamp", "lamp04", {-15.5f, 10, 0}, {0, 0, 0, 1}, "Light_Inst", {}},
        {"Gen_Trigger", "exit01", {0, kSampleExitAhead, 1}, {0, 0, 0, 1}, "Trigger_Inst", {0, exitRadius}},
    };
    std::vector<Bytes> records;
    for (const InstRecordDesc& instance : instances)
        records.push_back(instRecord(instance));
    return instFile(records);
}

// A 3 x 3 grid over the yard (file x -14 to -8, y 10 to 16), the path "round" over its corners.
Bytes alleyGraph() {
    return writeGrf(gridNodes(3, 3.0f, -14.0f, 10.0f), {{"round", {0, 2, 8, 6}}}, {"yard"});
}

std::string alleyProgram() {
    return std::string("scriptmain level02;\nentity level02 : et_level;\n"
                       "script OnCreate;\n"
                       "begin\n"
                       "  aiaddentity('hunter01');\n"
                       "  aiaddleaderenemy('leader1', 'player');\n"
                       "  aiaddsubpackforleader('leader1', 'watch');\n"
                       "  aiaddhuntertoleadersubpack('leader1', 'watch', 'hunter01');\n"
                       "  aisethunteridlepatrol('hunter01', 1, 3, 2000, 4000, 'round');\n"
                       "  setgametextteletype(true);\n"
                       "  setgametextdisplaytime(6000);\n"
                       "  displaygametext('") +
           kSampleAlleyHelloKey +
           "');\n"
           "  setlevelgoal('" +
           kSampleAlleyGoalKey +
           "');\n"
           "  while not insidetrigger('exit01', 'player') do sleep(100);\n"
           "  setlevelcompleted();\n"
           "end;\n"
           "end\n";
}

void writeAlleyScripts(const fs::path& levelDir) {
    QlsScriptChunk level;
    level.name = level.entityName = kSampleSecondLevel;
    level.source = alleyProgram();
    writeBytes(levelDir / "scripts" / (std::string(kSampleSecondLevel) + ".qls"), qlsFile({level}));
}

void writeAlleyText(const fs::path& levelDir) {
    writeBytes(
        levelDir / "pc_text" / ("pc_" + std::string(kSampleSecondLevel) + ".gxt"),
        writeGxt({{kSampleAlleyHelloKey, u"~yellow~The alley~color~ the gate at its end is the way out"},
                  {kSampleAlleyGoalKey, u"Reach the gate"}}));
}

} // namespace

void writeSampleSecondLevel(const fs::path& root) {
    const fs::path levelDir = root / "levels" / kSampleSecondLevel;
    writeBytes(levelDir / "pak" / "scene1pc.txd", alleyTextures());
    writeBytes(levelDir / "pak" / "modelspc.txd", alleyPropTextures());
    writeBytes(levelDir / "scene1.bsp", alleyWorld());
    writeBytes(levelDir / "scene2.bsp", alleySky());
    writeBytes(levelDir / "pak" / "modelspc.dff", alleyModels());
    writeBytes(levelDir / "collisions.col", alleyCollisions());
    writeBytes(levelDir / "entity.inst", alleyInstances());
    writeBytes(levelDir / "entity2.inst", alleyCrates());
    writeBytes(levelDir / (std::string(kSampleSecondLevel) + ".bik"), singleColourMovie({150, 80, 180}, 45));
    writeBytes(levelDir / "mapAI.grf", alleyGraph());
    writeSampleAnimations(levelDir);
    writeAlleyScripts(levelDir);
    writeAlleyText(levelDir);
}

std::vector<PackedFile> sampleSecondLevelTuningFiles() {
    const std::string entityTypes = writeRecordText({
        {"crate",
         {{"MODEL", "crate"},
          {"PHYSICS", "Crate"},
          {"MATERIAL", "MATERIAL_WOOD"},
          {"SHADOW"},
          {"HIT_POINTS", "100"}}},
        {"player", {{"CLASS", "EC_PLAYER"}, {"HIT_POINTS", "100"}, {"STAMINA_TOTAL_SPRINT_TIME", "15"}}},
        {"hunter_test", {{"CLASS", "EC_HUNTER"}, {"HIT_POINTS", "100"}, {"VOICE", "POLICE_MEDIUM"}}},
    });
    // Dusk: fog of the sky's colour from 20 m on.
    const auto dusk = [](const char* key) {
        return std::vector<std::string>{key, std::to_string(kSampleAlleySky[0]),
                                        std::to_string(kSampleAlleySky[1]),
                                        std::to_string(kSampleAlleySky[2])};
    };
    const std::string levelSetup = writeRecordText({
        {"world1", {{"FAR_CLIP", "80"}, dusk("FOG_COLOUR")}},
        {"CLEAR", {{"FARCLIP", "80"}, {"FOGSTART", "20"}, dusk("SKY")}},
    });
    const std::string level = std::string("levels\\") + kSampleSecondLevel + "\\";
    return {{level + "entityTypeData.ini", entityTypes}, {level + "levelSetup.ini", levelSetup}};
}

} // namespace TestSupport
