#include "tests/support/sample_level.h"

#include "tests/support/col_writer.h"
#include "tests/support/inst_writer.h"
#include "tests/support/rw_writer.h"
#include "tests/support/sample_audio.h"
#include "tests/support/sample_character.h"
#include "tests/support/sample_coronas.h"
#include "tests/support/sample_cover.h"
#include "tests/support/sample_hud.h"
#include "tests/support/sample_items.h"
#include "tests/support/sample_level_parts.h"
#include "tests/support/sample_natives.h"
#include "tests/support/sample_props.h"
#include "tests/support/sample_rats.h"
#include "tests/support/sample_traversal.h"
#include "tests/support/sample_world_objects.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <bit>

namespace fs = std::filesystem;
using namespace TestSupport::RwWriter;

namespace TestSupport {

namespace {

Bytes textures() {
    // floor: 8x8 DXT1, two grey tones in a checker of 4x4 blocks.
    NativeTexture floor;
    floor.platform = 8;
    floor.name = "floor";
    floor.rasterFormat = 0x200;
    floor.width = floor.height = 8;
    floor.depth = 16;
    floor.compressionOrFlags = 1;
    Bytes light = {0x10, 0x84, 0x10, 0x84, 0, 0, 0, 0}, dark = {0x08, 0x42, 0x08, 0x42, 0, 0, 0, 0};
    floor.levels = {join({light, dark, dark, light})};
    // wall: 4x4 PAL8 brick colours.
    NativeTexture wall;
    wall.platform = 9;
    wall.name = "wall";
    wall.rasterFormat = 0x2500;
    wall.alphaOrFormat = 41;
    wall.width = wall.height = 4;
    wall.depth = 8;
    wall.palette.assign(1024, 255);
    for (int i = 0; i < 256; ++i) {
        wall.palette[size_t(i) * 4] = uint8_t(120 + i % 100);
        wall.palette[size_t(i) * 4 + 1] = 40;
        wall.palette[size_t(i) * 4 + 2] = 30;
    }
    wall.levels = {Bytes{0, 1, 0, 1, 2, 3, 2, 3, 0, 1, 0, 1, 2, 3, 2, 3}};
    // crate_shadow: 2x2 8888, black at half alpha (a painted shadow for the decal layer).
    NativeTexture shadow;
    shadow.name = "crate_shadow";
    shadow.alphaOrFormat = 1;
    shadow.width = shadow.height = 2;
    shadow.levels = {Bytes{0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0, 128}};
    return texDictionary(
        {floor, wall, shadow, plain("sky", kSampleYardSky), plain("exit", kSampleYardExitGreen)}, 1);
}

// The props' texture: 2x2 8888 wood brown.
Bytes propTextures() {
    NativeTexture crate;
    crate.name = "crate";
    crate.width = crate.height = 2;
    crate.levels = {Bytes{40, 90, 140, 255, 30, 70, 110, 255, 30, 70, 110, 255, 40, 90, 140, 255}};
    return texDictionary({crate}, 1);
}

// The floor in three quads of one sector: the corner with x and z below -2 is prelit almost black
// (5/255), so that the graph nodes there count as dark places for hunters to search and hide in.
WorldSector floorSector() {
    const WorldSector parts[3] = {
        sampleQuad({{{-10, 0, -10}, {-2, 0, -10}, {-2, 0, -2}, {-10, 0, -2}}}, 0,
                   {0, 127, 0}), // the dark corner
        sampleQuad({{{-2, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-2, 0, 10}}}, 0, {0, 127, 0}),
        sampleQuad({{{-10, 0, -2}, {-2, 0, -2}, {-2, 0, 10}, {-10, 0, 10}}}, 0, {0, 127, 0}),
    };
    WorldSector floor = parts[0];
    floor.colours.assign(4, {5, 5, 5, 255});
    for (const WorldSector& part : {parts[1], parts[2]})
        appendSectorPart(floor, part);
    // Outside the room and the sector's bounds (which keep the world's centre): the rats' yard.
    for (const SampleFloorPatch& patch : sampleRatFloor()) {
        WorldSector part = sampleQuad(patch.corners, 0, {0, 127, 0});
        part.colours.assign(4, {patch.grey, patch.grey, patch.grey, 255});
        appendSectorPart(floor, part);
    }
    floor.boundsMin = {-10, 0, -10};
    floor.boundsMax = {10, 0, 10};
    return floor;
}

// The north wall with the ladder's landing behind it: a platform 3 m up and 4 m deep, from x 2 to 6.
WorldSector northSector() {
    WorldSector north =
        sampleQuad({{{-10, 0, -10}, {-10, 3, -10}, {10, 3, -10}, {10, 0, -10}}}, 1, {0, 0, 127});
    appendSectorPart(north,
                     sampleQuad({{{2, 3, -14}, {6, 3, -14}, {6, 3, -10}, {2, 3, -10}}}, 1, {0, 127, 0}));
    north.boundsMin[2] = -14;
    return north;
}

Bytes worldFile() {
    Bytes floor = atomicSector(floorSector());
    Bytes north = atomicSector(northSector());
    Bytes east =
        atomicSector(sampleQuad({{{10, 0, -10}, {10, 3, -10}, {10, 3, 10}, {10, 0, 10}}}, 1, {-127, 0, 0}));
    Bytes west = atomicSector(
        sampleQuad({{{-10, 0, 10}, {-10, 3, 10}, {-10, 3, -10}, {-10, 0, -10}}}, 1, {127, 0, 0}));
    // The south side: a barrier that collides but is not drawn.
    // Its bounds reach as far south as the landing reaches north, so that the world's centre stays at
    // the room's.
    WorldSector southBarrier =
        sampleQuad({{{10, 0, 10}, {10, 3, 10}, {-10, 3, 10}, {-10, 0, 10}}}, 2, {0, 0, -127});
    southBarrier.boundsMax[2] = 14;
    Bytes south = atomicSector(southBarrier);
    return world({materialList({-1, -1, -1}, {"floor", "wall", "INV_barrier.tga"}),
                  planeSector({floor, planeSector({north, east, west, south})})});
}

// The decal layer: the crate's painted shadow on the floor below crate01, the sky around the room's
// centre (the middle of the world's bounds) and, last, the exit's green square on the floor around the
// exit's centre, 4 m across and reaching the south barrier (10 m out), prelit white so that it shows
// its own colour.
Bytes decalFile() {
    std::vector<Bytes> sectors = {atomicSector(
        sampleQuad({{{2.8f, 0.01f, 1.8f}, {4.2f, 0.01f, 1.8f}, {4.2f, 0.01f, 3.2f}, {2.8f, 0.01f, 3.2f}}}, 0,
                   {0, 127, 0}))};
    for (const WorldSector& face : sampleSkyBox({0, 1.5f, 0}, 100, 1))
        sectors.push_back(atomicSector(face));
    const float near = kSampleYardExitAhead - kSampleYardExitRadius;
    const float far = std::min(kSampleYardExitAhead + kSampleYardExitRadius, 10.0f);
    const float side = kSampleYardExitRadius;
    WorldSector exit =
        sampleQuad({{{-side, 0.01f, near}, {side, 0.01f, near}, {side, 0.01f, far}, {-side, 0.01f, far}}}, 2,
                   {0, 127, 0});
    exit.colours.assign(4, {255, 255, 255, 255});
    sectors.push_back(atomicSector(exit));
    return world({materialList({-1, -1, -1}, {"crate_shadow", "sky", "exit"}), planeSector(sectors)});
}

// A barrel drawn and collided as a closed box: 0.6 m across, 0.9 m tall, standing on its origin.
constexpr std::array<std::array<float, 3>, 8> kBarrelCorners = {{{-0.3f, 0, -0.3f},
                                                                 {0.3f, 0, -0.3f},
                                                                 {0.3f, 0, 0.3f},
                                                                 {-0.3f, 0, 0.3f},
                                                                 {-0.3f, 0.9f, -0.3f},
                                                                 {0.3f, 0.9f, -0.3f},
                                                                 {0.3f, 0.9f, 0.3f},
                                                                 {-0.3f, 0.9f, 0.3f}}};
constexpr std::array<std::array<uint16_t, 3>, 12> kBarrelFaces = {{{0, 1, 2},
                                                                   {0, 2, 3},
                                                                   {4, 6, 5},
                                                                   {4, 7, 6},
                                                                   {0, 4, 5},
                                                                   {0, 5, 1},
                                                                   {1, 5, 6},
                                                                   {1, 6, 2},
                                                                   {2, 6, 7},
                                                                   {2, 7, 3},
                                                                   {3, 7, 4},
                                                                   {3, 4, 0}}};

ClumpDesc barrel() {
    ClumpDesc clump;
    clump.frames[0].nodeName = "barrel";
    GeometryDesc g;
    g.positions.assign(kBarrelCorners.begin(), kBarrelCorners.end());
    for (const auto& p : kBarrelCorners)
        g.normals.push_back({p[0] / 0.3f, p[1] > 0 ? 1.0f : -1.0f, p[2] / 0.3f});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const auto& f : kBarrelFaces)
        g.triangles.push_back({f[0], f[1], f[2], 0});
    g.materials = {{{255, 255, 255, 255}, "crate"}};
    clump.geometries = {g};
    clump.atomics = {{0, 0}};
    return clump;
}

// The props: a 1 m crate (two faces shown) on a root frame named after it, a door, and a 2.5 m lamp
// whose intact (lamp_L0) and broken (lamp_L1) atomics hang below its root frame.
Bytes models() {
    const ClumpDesc crate = sampleCrateClump();

    ClumpDesc door;
    door.frames[0].nodeName = "door";
    door.geometries = {sampleUpright(1, 2)};
    door.atomics = {{0, 0}};

    const ClumpDesc lamp = sampleLampClump();

    // The hunters' figure (hunter_test names no MODEL, so its body is the clump of its own name) and
    // the pistol they carry: a 10 x 20 cm plate.
    ClumpDesc pistol;
    pistol.frames[0].nodeName = "glock_gun";
    pistol.geometries = {sampleUpright(0.1f, 0.2f)};
    pistol.atomics = {{0, 0}};
    return join({clump(crate), clump(door), clump(lamp), clump(barrel()), writeSampleFigure("hunter_test"),
                 clump(pistol), sampleSwitchModel(), sampleItemModels(), sampleAudioModels(),
                 sampleTraversalModels(), sampleCoverModels()});
}

Bytes collisions() {
    const ColEntryDesc crate = sampleCrateCollision(), lamp = sampleLampCollision();
    // A movable cart: a 1 m square top at 0.6 m that scripted movers displace.
    ColEntryDesc cart;
    cart.name = "cart_(M)";
    cart.vertices = {{-0.5f, 0.6f, -0.5f}, {0.5f, 0.6f, -0.5f}, {0.5f, 0.6f, 0.5f}, {-0.5f, 0.6f, 0.5f}};
    cart.faces = {{0, 1, 2}, {0, 2, 3}};
    const ColEntryDesc player = samplePlayerCollision();
    ColEntryDesc barrelEntry;
    barrelEntry.name = "barrel";
    barrelEntry.vertices.assign(kBarrelCorners.begin(), kBarrelCorners.end());
    for (const auto& f : kBarrelFaces)
        barrelEntry.faces.push_back({f[0], f[1], f[2]});
    return colFile({crate, lamp, cart, player, barrelEntry});
}

Bytes instances() {
    InstRecordDesc player{"player", "player", {0, 0, 0}, {0, 0, 0, 1}, "Player_Inst", {}};
    InstRecordDesc crate{"crate", "crate01", {3, -2, 0}, {0, 0, 0, 1}, "Base_Inst", {100}};
    InstRecordDesc door{"door", "door01", {-9.5f, 0, 0}, {0, 0, 0.7071f, 0.7071f}, "Door_Inst", {1, 0}};
    // A lamp whose words make a spot light (type 1, 60 degrees, 12 m, warm white, flag byte 1) and
    // one without, which gets the standard lamp light.
    auto bits = [](float f) { return std::bit_cast<int32_t>(f); };
    InstRecordDesc spot{"lamp",       "lamp01",     {8, -7, 0},
                        {0, 0, 0, 1}, "Light_Inst", {1, 60, 12, bits(1.0f), bits(0.8f), bits(0.5f), 1}};
    InstRecordDesc lamp{"lamp", "lamp02", {-8, -7, 0}, {0, 0, 0, 1}, "Light_Inst", {}};
    // On the AI graph's centre node (file (0, 0, 0)).
    InstRecordDesc hunter{"hunter_test", "hunter01", {0, 0, 0}, {0, 0, 0, 1}, "Hunter_Inst", {}};
    // On the node at file (8, 8, 0) with no melee weapon (6) and the first gun of the table (0).
    InstRecordDesc gunman{"hunter_test", "hunter02",    {8, 8, 0},
                          {0, 0, 0, 1},  "Hunter_Inst", {100, 0, 0, 0, 6, 0}};
    return instFile({instRecord(player), instRecord(crate), instRecord(door), instRecord(spot),
                     instRecord(lamp), instRecord(hunter), instRecord(gunman)});
}

Bytes moreInstances() {
    InstRecordDesc crate{"crate", "crate02", {-3, -4, 0}, {0, 0, 0, 1}, "Base_Inst", {0}};
    // Moved by the runtime, never drawn by the level world.
    InstRecordDesc cart{"cart_(M)", "cart01", {-5, 5, 0}, {0, 0, 0, 1}, "Mover_Inst", {}};
    // A physics barrel held 1 m above the floor where the level's first camera sees it; it falls when
    // the level starts.
    InstRecordDesc barrelInstance{"barrel", "barrel01", {3, 5, 1}, {0, 0, 0, 1}, "Base_Inst", {0}};
    std::vector<Bytes> records{instRecord(crate), instRecord(cart), instRecord(barrelInstance)};
    for (const InstRecordDesc& worldObject : sampleWorldObjectInstances())
        records.push_back(instRecord(worldObject));
    for (const InstRecordDesc& item : sampleItemInstances())
        records.push_back(instRecord(item));
    for (const InstRecordDesc& item : sampleTraversalInstances())
        records.push_back(instRecord(item));
    for (const InstRecordDesc& lamp : sampleCoronaInstances())
        records.push_back(instRecord(lamp));
    for (const InstRecordDesc& radio : sampleAudioInstances())
        records.push_back(instRecord(radio));
    records.push_back(instRecord(sampleCutsceneZoneInstance()));
    // Last, so that the instances before it keep their ids.
    records.push_back(instRecord({"Gen_Trigger",
                                  kSampleYardExit,
                                  {0, -kSampleYardExitAhead, 1},
                                  {0, 0, 0, 1},
                                  "Trigger_Inst",
                                  {0, std::bit_cast<int32_t>(kSampleYardExitRadius)}}));
    return instFile(records);
}

} // namespace

void writeSampleLevel(const fs::path& levelDir) {
    writeBytes(levelDir / "pak" / "scene1pc.txd", textures());
    writeBytes(levelDir / "pak" / "modelspc.txd", propTextures());
    writeBytes(levelDir / "scene1.bsp", worldFile());
    writeBytes(levelDir / "scene2.bsp", decalFile());
    writeBytes(levelDir / "entity2.inst", moreInstances());
    writeBytes(levelDir / "pak" / "modelspc.dff", models());
    writeBytes(levelDir / "collisions.col", collisions());
    writeBytes(levelDir / "entity.inst", instances());
}

} // namespace TestSupport
