/*
 * Builds the headless test level. addCoreFiles fills a TestLevelFiles with the core instances,
 * floor world, AI graph, scripts and tuning records. testLevelFiles then runs each part's
 * add...Files in a fixed order, so later parts can append to or replace what earlier ones wrote.
 * TestLevel::writeFiles puts those files into the temporary root. load writes them, loads the
 * level world and collision world with their std::cerr lines dropped, then loads the runtime while
 * capturing what it writes. start and update capture the same way, and setup points the runtime at
 * the root's folders, the pack and the TestLevel's own world, collision and scene.
 */
#include "tests/support/test_level.h"

#include "Game/Script/value.h"
#include "tests/support/call_native.h"
#include "tests/support/grf_writer.h"
#include "tests/support/rw_writer.h"
#include "tests/support/sample_level_parts.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace TestSupport {

namespace {

using namespace RwWriter;

// Reinterprets the float's bits as an int32 so it fits an instance's integer parameter list;
// word(2.0f) holds the bit pattern of 2.0, not the integer 2.
int32_t word(float value) {
    return std::bit_cast<int32_t>(value);
}

// A floor quad at y 0, every corner of one prelit grey, drawn with material `material`.
WorldSector floorQuad(const FloorPatch& patch, uint8_t grey, uint16_t material) {
    WorldSector s;
    // Corners run (x0,z0), (x0,z1), (x1,z1), (x1,z0), so triangles 0-1-2 and 0-2-3 cover the quad
    // and share the diagonal from corner 0 to corner 2.
    s.positions = {
        {patch.x0, 0, patch.z0}, {patch.x0, 0, patch.z1}, {patch.x1, 0, patch.z1}, {patch.x1, 0, patch.z0}};
    s.normals.assign(4, {0, 127, 0});
    s.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    s.colours.assign(4, {grey, grey, grey, 255});
    s.triangles = {{0, 1, 2, material}, {0, 2, 3, material}};
    return s;
}

// Node indices follow vector order (0 d0, 1 d1, 2 l0, 3 l1), and the area numbers 0 and 1 pick
// "area_dark" and "area_lit" from the name list given to writeGrf.
std::vector<uint8_t> graphFile() {
    const auto node = [](const char* name, int32_t area, float x, float y) {
        GrfNodeRecord record;
        record.name = name;
        record.area = area;
        record.x = x;
        record.y = y;
        record.radius = 2.0f;
        return record;
    };
    std::vector<GrfNodeRecord> nodes = {node("d0", 0, -10, 0), node("d1", 0, -10, 10), node("l0", 1, 10, 0),
                                        node("l1", 1, 10, -10)};
    // The chain d1 - d0 - l0 - l1, both ways.
    const auto link = [&](int32_t a, int32_t b) {
        // Each link goes into both nodes' lists, so the chain can be walked either way; a and b
        // index nodes and must be below the node count of 4.
        nodes[size_t(a)].links.push_back({b, 1, {}});
        nodes[size_t(b)].links.push_back({a, 1, {}});
    };
    link(1, 0);
    link(0, 2);
    link(2, 3);
    return writeGrf(nodes, {}, {"area_dark", "area_lit"});
}

// Copies the characters byte for byte, with no terminator, for writeBytes.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Collects what is written to std::cerr while it lives (the runtime's own lines; the script engine's
// C-stdio lines still reach the console).
class ErrorStreamCapture {
public:
    // m_text is declared before m_old, so it exists before the initialiser swaps std::cerr onto
    // its buffer; rdbuf returns the previous buffer, which the destructor puts back.
    ErrorStreamCapture() : m_old(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~ErrorStreamCapture() { std::cerr.rdbuf(m_old); }
    ErrorStreamCapture(const ErrorStreamCapture&) = delete;
    ErrorStreamCapture& operator=(const ErrorStreamCapture&) = delete;
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_old;
};

} // namespace

// The dark half (grey 10, x -20..0) is the base sector, and the lit half (grey 255, x 0..20) and
// each patch are appended to it. Each patch's material index is materials.size() before its name
// is added, so patch k uses material k+1.
Bytes testLevelWorld(const std::vector<FloorPatch>& patches) {
    WorldSector floor = floorQuad({-20, 0, -20, 20, "floor"}, 10, 0);
    std::vector<std::string> materials = {"floor"};
    std::vector<WorldSector> parts = {floorQuad({0, 20, -20, 20, "floor"}, 255, 0)};
    for (const FloorPatch& patch : patches) {
        parts.push_back(floorQuad(patch, 255, uint16_t(materials.size())));
        materials.push_back(patch.material);
    }
    // Bounds start at the core floor's extent and grow per axis over every appended part; for
    // example, the audio patch at z 40..60 raises boundsMax z from 20 to 60.
    floor.boundsMin = {-20, 0, -20};
    floor.boundsMax = {20, 0, 20};
    for (const WorldSector& part : parts) {
        appendSectorPart(floor, part);
        for (size_t k = 0; k < 3; ++k)
            for (const auto& p : part.positions) {
                floor.boundsMin[k] = std::min(floor.boundsMin[k], p[k]);
                floor.boundsMax[k] = std::max(floor.boundsMax[k], p[k]);
            }
    }
    // One -1 entry per material name keeps both vectors the same length.
    return world({materialList(std::vector<int32_t>(materials.size(), -1), materials), atomicSector(floor)});
}

void addCoreFiles(TestLevelFiles& files) {
    // The trigger and save point carry their radius as a float bit pattern in the second
    // parameter, hence word().
    files.instances = {
        {"player", "player_start", {0, 0, 0}, {0, 0, 0, 1}, "Player_Inst", {}},
        {"Test_BodM1", "hunter01", {6, 0, 0}, {0, 0, 0, 1}, "Hunter_Inst", {100, 0, 0, 0, 6, 7}},
        {"Gen_Trigger", "trig_a", {0, -5, 0}, {0, 0, 0, 1}, "Trigger_Inst", {0, word(2.0f)}},
        {"Gen_Save_Point", "save01", {0, 5, 0}, {0, 0, 0, 1}, "Trigger_Inst", {0, word(1.5f)}},
        {"Gen_Switch", "switch01", {3, 3, 0}, {0, 0, 0, 1}, "Base_Inst", {}},
        {"crate", "crate01", {-3, 3, 0}, {0, 0, 0, 1}, "Base_Inst", {}},
    };
    // No patches here; addAudioFiles later replaces this entry with a world that has two.
    files.levelFiles["scene1.bsp"] = testLevelWorld({});
    files.levelFiles["mapAI.grf"] = graphFile();

    // The script names its program and entity in lower case, while the chunk is keyed by kName as
    // given.
    const std::string level = Game::Script::toLower(TestLevel::kName);
    // The level's OnCreate sets stage to 1 and OnTimerEnded sets it to 9; player and hunter01
    // count their events in level_var integers.
    files.scripts = {
        entityScript(TestLevel::kName, "scriptmain " + level + ";\nentity " + level +
                                           " : et_level;\n"
                                           "var stage : integer; pick : integer;\n"
                                           "script OnCreate;\nbegin stage := 1; end;\n"
                                           "script OnTimerEnded;\nbegin stage := 9; end;\n"
                                           "end\n"),
        entityScript("player", "scriptmain player;\nentity player : et_player;\n"
                               "var entered : level_var integer; left : level_var integer;\n"
                               "script OnEnteredSafeZone;\nbegin entered := entered + 1; end;\n"
                               "script OnLeftSafeZone;\nbegin left := left + 1; end;\n"
                               "end\n"),
        entityScript("hunter01", "scriptmain hunter01;\nentity hunter01 : et_hunter;\n"
                                 "var deaths : level_var integer;\n"
                                 "script OnDeath;\nbegin deaths := deaths + 1; end;\n"
                                 "end\n"),
        entityScript("ghost", "scriptmain ghost;\nentity ghost : et_hunter;\n"
                              "script OnCreate;\nbegin end;\n"
                              "end\n"),
    };

    files.aiTypes = {
        {"vision_data", {{"SAFE_ZONE_%", "20"}}},
        {"search_parameters", {{"DARKNODE_%", "10"}}},
        {"VOLUME_DISTANCES",
         {{"very_low", "4"}, {"low", "12"}, {"medium", "25"}, {"high", "50"}, {"very_high", "150"}}},
    };
    files.entityTypes = {
        {"Test_BodM1", {{"CLASS", "EC_HUNTER"}, {"HIT_POINTS", "100"}}},
    };
}

// Order matters. addHunterFiles appends its clumps to the pak/modelspc.dff that addEffectFiles
// created, and addAudioFiles replaces scene1.bsp.
TestLevelFiles testLevelFiles() {
    TestLevelFiles files;
    addCoreFiles(files);
    addViewFiles(files);
    addEffectFiles(files);
    addHunterFiles(files);
    addTriggerFiles(files);
    addObjectFiles(files);
    addAudioFiles(files);
    addGunFxFiles(files);
    return files;
}

// Instances are serialised one record at a time and joined into entity.inst, and all scripts go
// into one .qls named after kName. constants.txt is written even when empty.
void TestLevel::writeFiles() const {
    const std::filesystem::path folder = root.path() / "levels" / kName;
    std::vector<std::vector<uint8_t>> records;
    for (const InstRecordDesc& instance : files.instances)
        records.push_back(instRecord(instance));
    writeBytes(folder / "entity.inst", instFile(records));
    writeBytes(folder / "scripts" / (std::string(kName) + ".qls"), qlsFile(files.scripts));
    for (const auto& [path, bytes] : files.levelFiles)
        writeBytes(folder / path, bytes);
    for (const auto& [path, bytes] : files.rootFiles)
        writeBytes(root.path() / path, bytes);
    writeBytes(root.path() / "constants.txt", bytesOf(files.constants));
    // The pack is written only when extraPackFiles holds a value. Building it from a copy leaves
    // files unchanged, so writeFiles can run again. The aiTypes and entityTypes records are always
    // the pack's last two entries.
    if (files.extraPackFiles) {
        std::vector<PackedFile> pack = *files.extraPackFiles;
        pack.push_back({"levels\\global\\data\\aiTypeData.ini", writeRecordText(files.aiTypes)});
        pack.push_back(
            {std::string("levels\\") + kName + "\\entityTypeData.ini", writeRecordText(files.entityTypes)});
        writeBytes(packPath(), writeQvpk(pack));
    }
}

// The const_casts hand out this TestLevel's own world, collision and scene, so the Setup must not
// outlive it.
Game::LevelRuntime::Setup TestLevel::setup() const {
    Game::LevelRuntime::Setup s;
    s.levelName = kName;
    s.levelFolder = levelFolder();
    s.packPath = packPath();
    s.gameRoot = root.str();
    s.constantsPath = root.str() + "constants.txt";
    s.world = const_cast<Game::LevelWorld*>(&world);
    s.collision = const_cast<Game::CollisionWorld*>(&collision);
    s.scene = const_cast<Renderer::Scene*>(&scene);
    // The speech path is set only when a part such as addAudioFiles put the table among rootFiles.
    if (files.rootFiles.count(kHunterSpeech))
        s.hunterSpeechPath = root.str() + kHunterSpeech;
    return s;
}

std::string TestLevel::load() {
    return load(setup());
}

// writeFiles runs first so a test's edits to files reach the disk. The inner scope ends the first
// capture, restoring std::cerr, before the second starts, so the returned text holds only the
// runtime's load lines.
std::string TestLevel::load(const Game::LevelRuntime::Setup& runtimeSetup) {
    writeFiles();
    {
        ErrorStreamCapture dropped;
        world.load(scene, levelFolder(), nullptr);
        collision.build(levelFolder(), world);
    }
    ErrorStreamCapture log;
    runtime->load(runtimeSetup);
    return log.text();
}

std::string TestLevel::start() {
    ErrorStreamCapture log;
    runtime->start();
    return log.text();
}

std::string TestLevel::update(float dt, const Game::PlayerSnapshot& snapshot) {
    ErrorStreamCapture log;
    runtime->update(dt, snapshot);
    return log.text();
}

Game::Hunter& TestLevel::addHunter(const std::string& name, const Math::Vector3& feet, float heading) {
    return addFakeHunter(*runtime, name, feet, heading);
}

// Any body passed in has its clips replaced by the locomotion clips. The hunter gets a default
// HunterType and that type's hitPoints.
Game::Hunter& addFakeHunter(Game::LevelRuntime& runtime, const std::string& name, const Math::Vector3& feet,
                            float heading, std::unique_ptr<FakeBody> body) {
    if (!body)
        body = std::make_unique<FakeBody>();
    body->clips = FakeBody::locomotionClips();
    Game::HunterType type;
    auto hunter = std::make_unique<Game::Hunter>(name, std::move(body), feet, heading, type, type.hitPoints,
                                                 'M', Game::HunterBodySize{});
    // The reference is taken before the move, since hunter is empty after push_back; the Hunter
    // itself stays at the same address, so the entity's pointer stays valid.
    Game::Hunter& added = *hunter;
    runtime.hunters.push_back(std::move(hunter));
    const uint32_t handle = runtime.addEntity(name, Game::LevelRuntime::EntityKind::Hunter, feet);
    runtime.entity(handle)->hunter = &added;
    return added;
}

Game::PlayerSnapshot TestLevel::playerAt(const Math::Vector3& feet, float light) {
    Game::PlayerSnapshot snapshot;
    snapshot.position = feet;
    snapshot.light = light;
    return snapshot;
}

int64_t TestLevel::levelInteger(const std::string& variable) const {
    return runtime->scripts.getLevelVar(variable).integer;
}

Game::Script::Value TestLevel::callNative(const std::string& name, std::vector<Game::Script::Value> args) {
    return TestSupport::callNative(*runtime, name, std::move(args));
}

} // namespace TestSupport
