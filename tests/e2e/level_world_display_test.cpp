#include "Assets/bsp_world.h"
#include "Assets/collision_file.h"
#include "Assets/instance_file.h"
#include "Assets/txd_reader.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/save_file_writer.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

using TestSupport::TempDir;

// The sample root with its level folder and the lines its level's load must print, worked out from
// the sample's own files.
struct LevelWorldSample {
    TempDir out;
    std::string root;
    std::string level = TestSupport::sampleLevelName();
    std::string folder;
    std::vector<std::string> levelLines;
    std::vector<std::string> collisionLines;
    size_t propCount = 0;

    LevelWorldSample() {
        EXPECT_TRUE(TestSupport::generateSampleRoot(out));
        root = TestSupport::sampleRootFolder(out);
        folder = root + "levels/" + level + "/";
        workOutLines();
    }

    static std::string number(float value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    // The collision world's lines: every placement whose model (or name) has an entry, the sample's
    // entries being unrotated, but for the player's own, which only measures the body; the player
    // spawned over the floor and resting on it, the body's centre its measured height above it.
    template <typename Placed>
    void workOutCollisionLines(const Assets::BspWorld& w, const std::vector<Assets::InstRecord>& instances,
                               Placed placed) {
        const auto col = Assets::parseCol(folder + "collisions.col");
        ASSERT_TRUE(col);
        const Assets::CollisionEntry* player = nullptr;
        size_t spheres = 0, triangles = 0, matched = 0;
        for (const auto& entry : col.value().entries)
            if (entry.name == "player")
                player = &entry;
        ASSERT_TRUE(player && player->spheres.size() == 1 && player->lines.size() == 1);
        for (const auto& r : instances) {
            if (r.className == "Door_Inst" || r.className == "Player_Inst")
                continue;
            for (const auto& entry : col.value().entries) {
                if (entry.name != r.typeName)
                    continue;
                ++matched;
                const bool movable = r.typeName.find("_(M)") != std::string::npos;
                spheres += movable ? 0 : entry.spheres.size();
                triangles += movable ? 0 : entry.faces.size();
                break;
            }
        }
        const float radius = player->spheres[0].radius, height = player->spheres[0].centre[1];
        const float leg = std::max(player->lines[0].start[1], player->lines[0].end[1]);
        collisionLines.push_back(
            "collision: world triangles=" + std::to_string(w.triangleCount) +
            " prop triangles=" + std::to_string(triangles) + " prop spheres=" + std::to_string(spheres) +
            " matchedPlacements=" + std::to_string(matched) + " player body r=" + number(radius) + " at " +
            number(height) + " leg=" + number(leg));
        for (const auto& r : instances) {
            if (r.className != "Player_Inst")
                continue;
            const auto p = placed(r); // standing on the floor, which lies at the world's lowest Y
            const float spawnY = p[1] + height + 0.05f;
            collisionLines.push_back("collision: spawn Player_Inst at (" + number(p[0]) + ", " +
                                     number(spawnY) + ", " + number(p[2]) + ") heading 3.14159 rad");
            const float restY = p[1] + height;
            collisionLines.push_back("collision: player startY=" + number(spawnY) +
                                     " restY=" + number(restY) + " firstContactFrame=0 grounded=1");
            break;
        }
    }

    void workOutLines() {
        const auto modelTextures = Assets::loadTxd(folder + "pak/modelspc.txd");
        const auto levelTextures = Assets::loadTxd(folder + "pak/scene1pc.txd");
        const auto world = Assets::readBspWorld(folder + "scene1.bsp");
        ASSERT_TRUE(modelTextures && levelTextures && world);
        const Assets::BspWorld& w = world.value();
        std::vector<Assets::InstRecord> instances;
        for (const char* file : {"entity.inst", "entity2.inst"}) {
            auto records = Assets::parseInst(folder + file);
            ASSERT_TRUE(records) << file;
            instances.insert(instances.end(), records.value().begin(), records.value().end());
        }
        // The world's centre: the middle of its sectors' bounds.
        std::array<float, 3> low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
        for (const auto& sector : w.sectors)
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], sector.boundsMin[k]);
                high[k] = std::max(high[k], sector.boundsMax[k]);
            }
        const std::array<float, 3> centre{(low[0] + high[0]) / 2, (low[1] + high[1]) / 2,
                                          (low[2] + high[2]) / 2};
        const auto placed = [&centre](const Assets::InstRecord& r) {
            return std::array<float, 3>{r.position[0] - centre[0], r.position[2] - centre[1],
                                        -r.position[1] - centre[2]};
        };

        std::ostringstream worldLine;
        worldLine << "level: world rw=0x" << std::hex << w.version << std::dec << " leaves=" << w.sectorCount
                  << " layoutOk=" << w.layoutMatches << " verts=" << w.vertexCount
                  << " tris=" << w.triangleCount << " droppedTris=0 materials=" << w.materials.size();
        levelLines = {"level: pak/modelspc.txd textures=" + std::to_string(modelTextures.value().size()),
                      "level: pak/scene1pc.txd textures=" + std::to_string(levelTextures.value().size()),
                      worldLine.str()};
        std::string lamps;
        size_t lampCount = 0;
        for (const auto& r : instances) {
            if (r.className == "Base_Inst" || r.className == "Door_Inst" || r.className == "Light_Inst")
                ++propCount;
            if (r.className != "Light_Inst")
                continue;
            const auto p = placed(r);
            if (r.params.size() >= 7) { // the spot lamp's own light
                levelLines.push_back("level: light " + r.name + " type 1 flags 1 at (" + number(p[0]) + ", " +
                                     number(p[1]) + ", " + number(p[2]) + ")");
            } else { // a standard lamp light
                ++lampCount;
                lamps += " (" + number(p[0]) + ", " + number(p[2]) + ")";
            }
        }
        // Props: one mesh per door, barrel, switch, item (the brick among them) and the radio, two damage
        // atomics per crate and lamp; all of them textured.
        levelLines.push_back("level: props placed=" + std::to_string(propCount) +
                             " skippedNoModel=0 meshes=17 untextured=0 prelitAtomics=0");
        levelLines.push_back("level: lights=" + std::to_string(lampCount) + lamps);
        // Four drawn sectors of one material each, the barrier's two triangles hidden; no class in
        // mat.bin names the sample's textures; the mean prelight is over every world vertex.
        double prelight = 0.0;
        size_t vertices = 0;
        for (const auto& sector : w.sectors) {
            for (const auto& colour : sector.colours)
                prelight += colour[0];
            vertices += sector.colours.size();
        }
        const std::string mean = number(float(prelight / double(vertices)));
        const std::string rest = " collisionTris=" + std::to_string(w.triangleCount) +
                                 " typed=0 scale=1 meanPrelight=(" + mean + ", " + mean + ", " + mean + ")";
        levelLines.push_back("level: world meshes=4 tris=" + std::to_string(w.triangleCount - 2) +
                             " textured=4 hiddenInvTris=2 duplicateTris=0 missingTextures=0" + rest);
        workOutCollisionLines(w, instances, placed);
        // The decal layer: the painted shadow, the sky box's six faces and the exit's square, a sector
        // each.
        levelLines.push_back("level: decal layer meshes=8 tris=16 textured=8 hiddenInvTris=0 duplicateTris=0 "
                             "missingTextures=0" +
                             rest);
        // The level's weather names the crate as a shadow caster: its two damage meshes per placed
        // crate; the decal layer's one mesh is the painted shadow.
        const auto crates =
            std::count_if(instances.begin(), instances.end(), [](const Assets::InstRecord& r) {
                return r.className == "Base_Inst" && r.typeName == "crate";
            });
        levelLines.push_back("level: shadow-casting prop meshes=" + std::to_string(2 * crates) +
                             " painted shadow meshes=1");
    }
};

std::vector<std::string> linesStartingWith(const std::string& log, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

const uint8_t* pixel(const TestSupport::ScreenCapture& capture, uint32_t x, uint32_t y) {
    return &capture.rgb[(size_t(y) * capture.width + x) * 3];
}
bool isGrey(const uint8_t* p) {
    return p[0] >= 30 && std::abs(p[0] - p[1]) <= 12 && std::abs(p[1] - p[2]) <= 12;
}
bool isPlayerLegs(const uint8_t* p) { // dark blue
    return p[2] > p[0] + 12 && p[2] >= 50 && p[2] < 120;
}
using TestSupport::isRed;

// The engine window's box on the screen, as the window system places it.
struct Window {
    bool found = false;
    uint32_t x0 = 0, y0 = 0;
};
// The engine's capture is its window's own picture.
Window findWindow(const TestSupport::ScreenCapture& capture) {
    if (capture.rgb.empty() || capture.width != 320 || capture.height != 240)
        return {};
    return {true, 0, 0};
}

// What differs from the view behind the player, placed at his start facing the north wall (the level's
// program turns him south otherwise): the wall in a band across the middle, nothing above it, the floor
// below with its dark corner on the left (x and z below -2 m) and the player's dark-blue legs at the
// bottom, left of the centre. Empty when it all holds.
std::string viewProblems(const TestSupport::ScreenCapture& capture, const Window& window) {
    std::ostringstream problems;
    const auto rgb = [](const uint8_t* p) {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    const uint8_t* legs = pixel(capture, window.x0 + 140, window.y0 + 230);
    if (!isPlayerLegs(legs))
        problems << "player's legs: " << rgb(legs) << "\n";
    // Column 230 is left out: its bottom rows show the halo of an item lying ahead of the player.
    for (uint32_t x : {30u, 60u, 200u, 260u}) {
        const uint8_t* floor = pixel(capture, window.x0 + x, window.y0 + 236);
        if (x < 160 && !(floor[0] < 30 && floor[1] < 30 && floor[2] < 30))
            problems << "dark floor at column " << x << ": " << rgb(floor) << "\n";
        if (x >= 160 && !isGrey(floor))
            problems << "floor at column " << x << ": " << rgb(floor) << "\n";
        std::vector<uint32_t> redRows;
        for (uint32_t y = 0; y < 240; ++y)
            if (isRed(pixel(capture, window.x0 + x, window.y0 + y)))
                redRows.push_back(y);
        if (redRows.empty()) {
            problems << "no wall at column " << x << "\n";
            continue;
        }
        const uint32_t top = redRows.front(), foot = redRows.back();
        // The 3 m wall spans some 56 rows; the eye rests at the body's measured centre height over the
        // floor, which puts the wall's top near row 118 and its foot near row 173.
        if (top < 107 || top > 129 || foot < 163 || foot > 183 || redRows.size() != foot - top + 1)
            problems << "wall at column " << x << ": rows " << top << "-" << foot << ", " << redRows.size()
                     << " red\n";
        const uint8_t* sky = pixel(capture, window.x0 + x, window.y0 + 60);
        if (isRed(sky) || isGrey(sky))
            problems << "above the wall at column " << x << ": " << rgb(sky) << "\n";
    }
    return problems.str();
}

} // namespace

TEST(LevelWorldRun, SampleLevelLoadsDrawsAndUnloads) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    LevelWorldSample sample;
    ASSERT_FALSE(HasFailure());
    TempDir home;
    // The view at frame 10, once the player camera has settled behind the player.
    const TestSupport::FrameCaptures captures{sample.out.file("frame"), {10}};
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str(), 10);
    environment.push_back(captures.environment());
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE,
        {"--game-root", sample.root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene",
         "--validation", "--player-at", "0,0,0"},
        environment, sample.out.file("engine.log"), [](const std::string&) { return false; });
    const TestSupport::ScreenCapture capture = captures.read(10);
    const Window window = findWindow(capture);
    const std::string& output = run.output;

    ASSERT_TRUE(run.exited) << "no exit after the quit request\n" << output;
    EXPECT_TRUE(run.exitedWithZero()) << "status " << run.status << "\n" << output;
    EXPECT_EQ(output.find("Validation Error"), std::string::npos) << output;
    EXPECT_NE(output.find("session: level " + sample.level + "\n"), std::string::npos) << output;
    EXPECT_EQ(linesStartingWith(output, "level: "), sample.levelLines) << output;
    EXPECT_EQ(linesStartingWith(output, "collision: "), sample.collisionLines) << output;
    // Meshes of the world, decals (the painted shadow, six sky faces and the exit's square) and props, and
    // the three lights (two spot lamps, one standard lamp).
    const size_t entities = 4 + 8 + 17 + 3;
    EXPECT_NE(output.find("[assets] level loaded: " + sample.folder +
                          " entities=" + std::to_string(entities) + "\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("session: lighting mixed\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[assets] level unloaded: freed " + std::to_string(entities) + " entities\n"),
              std::string::npos)
        << output;

    ASSERT_TRUE(window.found) << "no engine window; " << capture.error << output;
    EXPECT_EQ(viewProblems(capture, window), "");
}

TEST(LevelWorldRun, SaveWithoutTheCrateLeavesItOut) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    LevelWorldSample sample;
    ASSERT_FALSE(HasFailure());
    // Record i belongs to instance i: the player stays, the crate (instance 1) is gone.
    TestSupport::SaveFileImage save;
    save.records = {TestSupport::encodeSaveRecord("player", "player", {0, 0, 0}, {0, 0, 0, 1}, {}),
                    TestSupport::encodeNameOnlyRecord("NUL")};
    const std::string savePath = sample.out.write("crate-gone.sav", save.build());
    TempDir home;
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
    environment.push_back("TAVOMIRE_TEST_FRAMES=2");
    auto run = TestSupport::runProcess(TAVOMIRE_EXE,
                                       {"--game-root", sample.root, "--windowed", "--size", "320x240",
                                        "--skip-menu", "--no-cutscene", "--save", savePath},
                                       environment);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("session: level " + sample.level + " from save " + savePath + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("level: props placed=" + std::to_string(sample.propCount - 1) + " "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("[assets] level unloaded: freed 30 entities\n"), std::string::npos) << run.out;
}
