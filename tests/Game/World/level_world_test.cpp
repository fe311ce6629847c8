/*
 * These tests cover Game::LevelWorld: numbering instances across entity.inst and entity2.inst,
 * overlaying checkpoint save records onto instances, the full load sequence and its stderr log,
 * centring and level lighting, and props dropped by a checkpoint. The helpers encode instance
 * files, textures and quad sectors with the fixture writers. LevelFolder writes a whole level
 * directory that each load test reads. Loads run inside stderr capture so the log can be compared
 * line by line, in order.
 */
#include "Game/Saves/save_file.h"
#include "Game/World/level_world.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "tests/Game/World/level_fixture.h"
#include "tests/support/inst_writer.h"
#include "tests/support/mat_bin_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using namespace LevelFixture;

namespace {

using TestSupport::InstRecordDesc;

// Encodes each record separately, then wraps them all in one instance file, keeping the given
// order.
Bytes instances(const std::vector<InstRecordDesc>& records) {
    std::vector<std::vector<uint8_t>> encoded;
    for (const InstRecordDesc& r : records)
        encoded.push_back(TestSupport::instRecord(r));
    return TestSupport::instFile(encoded);
}

// A texture with a single level of four bytes.
NativeTexture texture(const std::string& name) {
    NativeTexture t;
    t.name = name;
    t.levels = {Bytes{90, 90, 90, 255}};
    return t;
}

// Makes a quad of two triangles fanned from corner 0, both with the given material, all normals
// up. Bounds come straight from corners 0 and 2, so callers must pass the minimum corner first and
// the maximum third. For example, the floor passes (-10, 0, -10) and (30, 0, 10).
WorldSector quad(std::array<std::array<float, 3>, 4> corners, uint16_t material) {
    WorldSector s;
    s.positions.assign(corners.begin(), corners.end());
    s.normals.assign(4, {0, 127, 0});
    s.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    s.colours.assign(4, {200, 200, 200, 255});
    s.triangles = {{0, 1, 2, material}, {0, 2, 3, material}};
    s.boundsMin = corners[0];
    s.boundsMax = corners[2];
    return s;
}

// A level folder (levels/LEVEL/) with every file the level world reads: x spans -10 to 30 and y
// 0 to 3, so the centre is (10, 1.5, 0).
struct LevelFolder {
    // Declared before dir, because dir is built from root.str() and members initialise in
    // declaration order.
    TestSupport::TempDir root;
    std::string dir = root.str() + "levels/LEVEL/";

    // Writes two texture dictionaries, four records in entity.inst and one in entity2.inst,
    // mat.bin in the GLOBAL folder beside LEVEL, a world of floor plus barrier, a decal world and
    // the prop models.
    LevelFolder() {
        writeFile(dir + "pak/modelspc.txd", texDictionary({texture("crate")}));
        writeFile(dir + "pak/scene1pc.txd", texDictionary({texture("floor"), texture("wall")}));
        // lamp01 carries spotWords, so it yields a parameter light; lamp02 has no words, so it
        // relies on its model.
        writeFile(dir + "entity.inst",
                  instances({{"player", "player", {10, 0, 1.5f}, {0, 0, 0, 1}, "Player_Inst", {100}},
                             {"crate", "crate01", {13, -5, 1.5f}, {0, 0, 0, 1}, "Base_Inst", {}},
                             {"lamp", "lamp01", {12, -2, 1.5f}, {0, 0, 0, 1}, "Light_Inst", spotWords()},
                             {"lamp", "lamp02", {14, -4, 1.5f}, {0, 0, 0, 1}, "Light_Inst", {}}}));
        writeFile(dir + "entity2.inst",
                  instances({{"crate", "crate02", {10, -6, 1.5f}, {0, 0, 0, 1}, "Base_Inst", {}}}));
        writeFile(root.str() + "levels/GLOBAL/DATA/mat.bin", TestSupport::writeMatBin({{}, {"floor"}}));
        const Bytes floor = atomicSector(quad({{{-10, 0, -10}, {30, 0, -10}, {30, 0, 10}, {-10, 0, 10}}}, 0));
        // The barrier uses material 1, INV_block.tga. The expected log counts its two triangles as
        // hiddenInvTris but still counts them among the four collisionTris.
        const Bytes barrier = atomicSector(quad({{{-10, 0, 10}, {30, 0, 10}, {30, 3, 10}, {-10, 3, 10}}}, 1));
        writeFile(dir + "scene1.bsp",
                  world({materialList({-1, -1}, {"floor", "INV_block.tga"}), planeSector({floor, barrier})}));
        // A patch lying 0.01 above the floor, loaded as the decal layer. Its blob_shadow texture
        // is in neither dictionary, hence the "[missingtex] blob_shadow" log line.
        const Bytes blob =
            atomicSector(quad({{{2, 0.01f, -6}, {4, 0.01f, -6}, {4, 0.01f, -4}, {2, 0.01f, -4}}}, 0));
        writeFile(dir + "scene2.bsp", world({materialList({-1}, {"blob_shadow"}), blob}));
        writeFile(dir + "pak/modelspc.dff", propModels());
    }
};

// Runs a load and returns everything it printed to stderr. A null checkpoint means no save records
// are applied.
std::string loadLog(Game::LevelWorld& world, Renderer::Scene& scene, const std::string& dir,
                    const std::vector<Game::SaveRecord>* checkpoint = nullptr) {
    CaptureStderr();
    world.load(scene, dir, checkpoint);
    return GetCapturedStderr();
}

// Packs each word into four bytes, low byte first. For example, 0x0102 becomes 02 01 00 00.
Game::SaveRecord saveRecord(const std::string& name, const std::string& subName,
                            std::vector<float> values = {}, std::vector<int32_t> words = {}) {
    Game::SaveRecord r;
    r.name = name;
    r.subName = subName;
    r.values = std::move(values);
    for (int32_t w : words)
        for (int k = 0; k < 4; ++k)
            r.bytes.push_back(uint8_t(uint32_t(w) >> (8 * k)));
    return r;
}

} // namespace

// The cases show that a zero quaternion gives the identity and that quaternions are normalised:
// (0, 0, 0, 5) also gives the identity, and (-3, 0, 0, 0) matches (1, 0, 0, 0). They also show the
// base game's Y and Z axes swapped into engine Z and Y.
TEST(LevelWorld, InstanceRotation) {
    struct Case {
        std::array<float, 4> q;
        std::array<float, 9> rows; // the 3x3 part
    } cases[] = {
        {{0, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},   {{0, 0, 0, 5}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{1, 0, 0, 0}, {1, 0, 0, 0, -1, 0, 0, 0, -1}}, {{-3, 0, 0, 0}, {1, 0, 0, 0, -1, 0, 0, 0, -1}},
        {{0, 2, 0, 0}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}}, // half a turn about the base game's Y: engine Z
        {{0, 0, 1, 0}, {-1, 0, 0, 0, 1, 0, 0, 0, -1}}, // about the base game's Z: engine Y
    };
    for (const Case& c : cases) {
        const Math::Matrix4 r = Game::instanceRotation(c.q[0], c.q[1], c.q[2], c.q[3]);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_FLOAT_EQ(r.at(row, column), c.rows[size_t(row * 3 + column)])
                    << c.q[0] << " " << c.q[1] << " " << c.q[2] << " " << c.q[3] << " at " << row << ","
                    << column;
        // The translation column stays zero and the corner stays 1; only the 3x3 part carries the
        // rotation.
        EXPECT_EQ(r.at(0, 3), 0.0f);
        EXPECT_EQ(r.at(3, 3), 1.0f);
    }
    // The prop type check is case sensitive and accepts only the listed type names.
    EXPECT_TRUE(Game::isPropInstanceType("Base_Inst"));
    EXPECT_TRUE(Game::isPropInstanceType("Door_Inst"));
    EXPECT_TRUE(Game::isPropInstanceType("Light_Inst"));
    EXPECT_FALSE(Game::isPropInstanceType("base_inst"));
    EXPECT_FALSE(Game::isPropInstanceType("Prop_Inst"));
}

// Ids run consecutively through entity.inst and then entity2.inst. A missing file adds nothing,
// and nextInstanceId ends equal to the number of instances read.
TEST(LevelWorld, InstanceIdsRunOverBothFiles) {
    struct Case {
        const char* what;
        bool first;
        bool second;
        std::vector<int32_t> ids;
    } cases[] = {{"both", true, true, {0, 1, 2}},
                 {"second alone", false, true, {0}},
                 {"first alone", true, false, {0, 1}}};
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        if (c.first)
            writeFile(dir.path() / "entity.inst", instances({{"a", "a1", {}, {}, "Base_Inst", {}},
                                                             {"b", "b1", {}, {}, "Base_Inst", {}}}));
        if (c.second)
            writeFile(dir.path() / "entity2.inst", instances({{"c", "c1", {}, {}, "Base_Inst", {}}}));
        Game::LevelWorld world;
        // Captured only to keep the "cannot open" messages for the missing files out of the test
        // output.
        CaptureStderr();
        world.loadInstances(dir.str());
        GetCapturedStderr();
        std::vector<int32_t> ids;
        for (const auto& instance : world.instances)
            ids.push_back(instance.id);
        EXPECT_EQ(ids, c.ids) << c.what;
        EXPECT_EQ(world.nextInstanceId, int32_t(c.ids.size())) << c.what;
    }
}

// Records overlay instances by position: record i applies to instance i. Here the hunter's record
// names a different sub name and the door's record is NUL, and both instances are dropped. The
// instance past the last record is kept unchanged.
TEST(LevelWorld, CheckpointOverlaysTheInstances) {
    Game::LevelWorld world;
    std::vector<int32_t> lightWords;
    for (int32_t i = 0; i < 13; ++i)
        lightWords.push_back(100 + i);
    world.instances = {
        instance("cam", "cam", "CameraData", {1, 1, 1}, {0, 0, 0, 1}, {10, 11, 12}),
        instance("lamp", "light", "Light_Inst", {}, {0, 0, 0, 1}, lightWords),
        instance("hunter", "hunter", "Hunter_Inst", {}, {0, 0, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
        instance("door", "door", "Door_Inst", {}, {0, 0, 0, 1}, {1, 2, 3}),
        instance("crate", "crate", "Base_Inst", {}, {0, 0, 0, 1}, {5}),
        instance("crate", "later", "Base_Inst", {4, 4, 4}, {0, 0, 0, 1}, {6})};
    for (int32_t i = 0; i < 6; ++i)
        world.instances[size_t(i)].id = i;
    // An id out of sequence shows that kept instances retain their own ids rather than being
    // renumbered.
    world.instances[5].id = 9;

    std::vector<int32_t> savedLight;
    for (int32_t i = 0; i < 15; ++i)
        savedLight.push_back(200 + i);
    std::vector<Game::SaveRecord> records = {
        saveRecord("CameraData", "cam", {1, 2, 3}, {20, 21, 22, 23}),
        saveRecord("Light_Inst", "light", {0.1f, 0.2f, 0.3f, 0.4f, 9}, savedLight),
        saveRecord("Hunter_Inst", "someone else", {}, {}),
        saveRecord("NUL", "door"),
        saveRecord("crate", "crate", {0.1f, 0.2f, 0.3f, 0.4f}, {77}),
    };
    records[0].position = {7, 8, 9};
    records[4].bytes.push_back(0xEE); // a partial word is no word
    // The camera also shows that some words are kept per type. Saved words 0, 2 and 3 replace the
    // file's, word 1 keeps 11, and the list grows to the saved length of four.
    world.applyCheckpoint(records);

    ASSERT_EQ(world.instances.size(), 4u);
    const Assets::InstRecord& cam = world.instances[0];
    EXPECT_EQ(cam.position, (std::array<float, 3>{7, 8, 9}));
    EXPECT_EQ(cam.rotation, (std::array<float, 4>{0, 0, 0, 1})); // fewer than four values
    EXPECT_EQ(cam.params, (std::vector<int32_t>{20, 11, 22, 23}));

    const Assets::InstRecord& light = world.instances[1];
    // Saved values (a, b, c, d) become (a, c, -b, d), the same Y/Z swap as instanceRotation. The
    // fifth value is ignored.
    EXPECT_EQ(light.rotation, (std::array<float, 4>{0.1f, 0.3f, -0.2f, 0.4f}));
    // Words 1 and 6 to 12 keep the level file's values; every other word comes from the save,
    // which also extends the list from 13 to 15 words.
    std::vector<int32_t> expected = {200, 101, 202, 203, 204, 205, 106, 107,
                                     108, 109, 110, 111, 112, 213, 214};
    EXPECT_EQ(light.params, expected);

    EXPECT_EQ(world.instances[2].name, "crate");
    EXPECT_EQ(world.instances[2].params, (std::vector<int32_t>{77}));
    // Although third in the list, the crate keeps id 4, and the dangling byte after its one word
    // is ignored.
    EXPECT_EQ(world.instances[2].id, 4);
    // Beyond the records: as the level file has it, with its own id.
    EXPECT_EQ(world.instances[3].position, (std::array<float, 3>{4, 4, 4}));
    EXPECT_EQ(world.instances[3].id, 9);

    // The kept words of the hunter and the door.
    Game::LevelWorld kept;
    kept.instances = {instance("hunter", "h", "Hunter_Inst", {}, {0, 0, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
                      instance("door", "d", "Door_Inst", {}, {0, 0, 0, 1}, {1, 2, 3})};
    kept.instances[0].id = 0;
    kept.instances[1].id = 1;
    kept.applyCheckpoint({saveRecord("Hunter_Inst", "h", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0}),
                          saveRecord("Door_Inst", "d", {}, {0, 0, 0})});
    EXPECT_EQ(kept.instances[0].params, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 9}));
    EXPECT_EQ(kept.instances[1].params, (std::vector<int32_t>{0, 0, 3}));
}

// Each case starts from a fresh folder, changes it, and then edits the complete log to the lines
// that change should produce. So the cases also fix the order in which the load steps run.
TEST(LevelWorld, LoadPrintsEveryStepInOrder) {
    // The lines of a complete load; each case changes the folder and the lines it changes.
    const auto complete = [] {
        return std::vector<std::string>{
            "level: pak/modelspc.txd textures=1",
            "level: pak/scene1pc.txd textures=2",
            "level: world rw=0x36003 leaves=2 layoutOk=2 verts=8 tris=4 droppedTris=0 materials=2",
            "level: light lamp01 type 1 flags 1 at (2, 0, 2)",
            "level: props placed=4 skippedNoModel=0 meshes=8 untextured=6 prelitAtomics=6",
            "level: lights=1 (4, 4)",
            "level: world meshes=1 tris=2 textured=1 hiddenInvTris=2 duplicateTris=0 missingTextures=0 "
            "collisionTris=4 typed=2 scale=1 meanPrelight=(0.784314, 0.784314, 0.784314)",
            "level: decal layer meshes=1 tris=2 textured=0 hiddenInvTris=0 duplicateTris=0 missingTextures=1 "
            "collisionTris=4 typed=2 scale=1 meanPrelight=(0.784314, 0.784314, 0.784314)",
            "level:   [missingtex] blob_shadow",
        };
    };
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void(LevelFolder&)> change;
        std::function<void(Lines&, const std::string& dir)> expect;
        size_t props; // placed
    } cases[] = {
        {"complete", [](LevelFolder&) {}, [](Lines&, const std::string&) {}, 4},
        {"no entity2.inst", [](LevelFolder& f) { std::filesystem::remove(f.dir + "entity2.inst"); },
         [](Lines& l, const std::string& dir) {
             // A missing entity2.inst is reported after both dictionaries and before the world;
             // crate02 is then absent, leaving three props and seven meshes.
             l.insert(l.begin() + 2, "level: entity2.inst: cannot open " + dir + "entity2.inst");
             l[5] = "level: props placed=3 skippedNoModel=0 meshes=7 untextured=6 prelitAtomics=6";
         },
         3},
        {"no mat.bin",
         [](LevelFolder& f) { std::filesystem::remove(f.root.str() + "levels/GLOBAL/DATA/mat.bin"); },
         [](Lines& l, const std::string&) {
             // Without mat.bin, the load reports it before the world and every typed count falls
             // to 0.
             l.insert(l.begin() + 2, "level: no material types (levels/GLOBAL/DATA/mat.bin)");
             for (std::string& line : l)
                 if (auto at = line.find("typed=2"); at != std::string::npos)
                     line.replace(at, 7, "typed=0");
         },
         4},
        {"no modelspc.dff", [](LevelFolder& f) { std::filesystem::remove(f.dir + "pak/modelspc.dff"); },
         [](Lines& l, const std::string& dir) {
             // Without the model file, the lamp light, props and lights lines all give way to one
             // skip line, so not even lamp01's parameter light is made.
             l.erase(l.begin() + 3, l.begin() + 6);
             l.insert(l.begin() + 3, "level: props skipped: failed to open dff " + dir + "pak/modelspc.dff");
         },
         0},
        {"scene1.bsp not a world", [](LevelFolder& f) { writeFile(f.dir + "scene1.bsp", Bytes(40, 7)); },
         [](Lines& l, const std::string&) {
             // No centre: props stay where the files put them, at their own size.
             l[2] = "level: world load failed: bsp: expected a WORLD chunk";
             // Uncentred, lamp01's stored (12, -2, 1.5) becomes (12, 1.5, 2) after the axis swap.
             // With the centre (10, 1.5, 0) subtracted, it would be (2, 0, 2).
             l[3] = "level: light lamp01 type 1 flags 1 at (12, 1.5, 2)";
             l[5] = "level: lights=1 (14, 4)";
             l.erase(l.begin() + 6);
             l[6] = "level: decal layer meshes=1 tris=2 textured=0 hiddenInvTris=0 duplicateTris=0 "
                    "missingTextures=1 collisionTris=0 typed=0 scale=1 meanPrelight=(0.1, 0.1, 0.1)";
         },
         4},
        {"no textures, no decals",
         [](LevelFolder& f) {
             std::filesystem::remove(f.dir + "pak/modelspc.txd");
             std::filesystem::remove(f.dir + "scene2.bsp");
         },
         [](Lines& l, const std::string& dir) {
             // Without modelspc.txd, the crate meshes lose their texture, so untextured rises from
             // 6 to 8. Removing scene2.bsp drops both decal lines.
             l[0] = "level: failed to open txd " + dir + "pak/modelspc.txd";
             l[4] = "level: props placed=4 skippedNoModel=0 meshes=8 untextured=8 prelitAtomics=6";
             l.erase(l.begin() + 7, l.begin() + 9);
         },
         4},
    };
    // Every case also checks that scale stays 1, that entityIds tracks each scene entity, and the
    // number of instances with placed atomics.
    for (const Case& c : cases) {
        LevelFolder folder;
        c.change(folder);
        Lines lines = complete();
        c.expect(lines, folder.dir);
        std::string expected;
        for (const std::string& line : lines)
            expected += line + "\n";

        Game::LevelWorld world;
        Renderer::Scene scene;
        EXPECT_EQ(loadLog(world, scene, folder.dir), expected) << c.what;
        EXPECT_EQ(world.scale, 1.0f) << c.what;
        EXPECT_EQ(world.entityIds.size(), scene.entities.size()) << c.what;
        size_t placed = 0;
        for (const auto& instance : world.instances)
            placed += world.atomicsOfInstance(instance).empty() ? 0 : 1;
        EXPECT_EQ(placed, c.props) << c.what;
    }
}

TEST(LevelWorld, LoadSetsTheCentreAndTheLevelLighting) {
    LevelFolder folder;
    Game::LevelWorld world;
    Renderer::Scene scene;
    loadLog(world, scene, folder.dir);
    // The centre is the middle of the world bounds: x from -10 to 30 and y from 0 to 3.
    EXPECT_EQ(world.centre, Math::Vector3(10, 1.5f, 0));
    // crate01 is stored at (13, -5, 1.5): 3 right of the centre, 5 to the south.
    const auto& crate = world.atomicsOfInstance(world.instances[1]);
    ASSERT_EQ(crate.size(), 1u);
    EXPECT_EQ(crate[0]->boundsMin, Math::Vector3(3, 0, 5));
    // World geometry is only shifted by the centre, with no axis swap: the floor corner (-10, 0,
    // -10) minus (10, 1.5, 0) gives (-20, -1.5, -10).
    EXPECT_EQ(world.collisionTriangles.front().a, Math::Vector3(-20, -1.5f, -10));
    EXPECT_EQ(world.textures.levelNames, (std::unordered_set<std::string>{"zt_plating2"}));

    EXPECT_EQ(scene.lightingMode, 0u);
    EXPECT_EQ(scene.sunDirection, Math::Vector3(-0.2f, -1.0f, -0.4f));
    EXPECT_EQ(scene.sunColour, Math::Vector3(1.0f, 0.95f, 0.8f));
    EXPECT_EQ(scene.sunIntensity, 4.0f);
    EXPECT_TRUE(scene.sunShadows);
    // The ambient grey is 200/255, the same 0.784314 the load log prints as meanPrelight for the
    // 200-valued sector colours.
    const float grey = 200.0f / 255.0f;
    EXPECT_FLOAT_EQ(scene.ambientColour[0], grey);
    EXPECT_FLOAT_EQ(scene.ambientColour[1], grey);
    EXPECT_FLOAT_EQ(scene.ambientColour[2], grey);
    EXPECT_EQ(scene.ambientColour[3], 1.0f);
    EXPECT_EQ(scene.shadeParams, (std::array<float, 2>{1.0f, 0.35f}));
    EXPECT_EQ(scene.fogColour, Math::Vector3(0.008f, 0.01f, 0.02f));
    EXPECT_FALSE(scene.fogEnabled);
    EXPECT_EQ(scene.fogNear, 100.0f);
    EXPECT_EQ(scene.fogFar, 120.0f);
}

// The second record is NUL, so crate01, the second instance, is dropped and only three props are
// placed. The two lamps and crate02 lie past the records and stay, giving four of the five
// instances.
TEST(LevelWorld, CheckpointRemovesAProp) {
    LevelFolder folder;
    // Records for the player and the crate; the lamps and crate02 lie beyond them.
    std::vector<Game::SaveRecord> records = {saveRecord("player", "player", {0, 0, 0, 1}),
                                             saveRecord("NUL", "")};
    records[0].position = {10, 0, 1.5f};
    Game::LevelWorld world;
    Renderer::Scene scene;
    const std::string log = loadLog(world, scene, folder.dir, &records);
    EXPECT_NE(log.find("level: props placed=3 "), std::string::npos) << log;
    EXPECT_EQ(world.instances.size(), 4u);
    for (const auto& instance : world.instances)
        EXPECT_NE(instance.name, "crate01");
    EXPECT_EQ(world.instances[1].id, 2); // the lamps keep their ids
}
