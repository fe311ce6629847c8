// The player's shot: the capsule search of one ray against a body beside a closed-form
// segment-capsule test of the same rays; one shotgun shot (8 pellets) down a row of 20 hunters
// (budget 0.5 ms); a hunter's spawn beside the load of its body clump alone.
#include "bench/side_by_side.h"

#include "Game/Characters/character.h"
#include "Game/Characters/dff_library.h"
#include "Game/Objects/hit_zones.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "tests/support/capsule_entry.h"
#include "tests/support/rw_writer.h"
#include "tests/support/test_level.h"

#include <cmath>
#include <iostream>
#include <random>
#include <sstream>

namespace {

using Math::Vector3;

struct Ray {
    Vector3 origin;
    Vector3 direction;
};

// The bones the hit capsules hang on, of a body standing at the origin facing -z.
const std::pair<int16_t, Vector3> kStandingBones[] = {
    {1045, {0, 1.0f, 0}},        {1096, {0, 1.25f, 0}},      {1040, {0, 1.5f, 0}},
    {1001, {0, 1.65f, 0}},       {1039, {-0.2f, 1.45f, 0}},  {1093, {0.2f, 1.45f, 0}},
    {1020, {-0.45f, 1.2f, 0}},   {1074, {0.45f, 1.2f, 0}},   {1021, {-0.6f, 1.0f, 0}},
    {1075, {0.6f, 1.0f, 0}},     {1006, {-0.65f, 0.9f, 0}},  {1060, {0.65f, 0.9f, 0}},
    {1023, {-0.1f, 0.95f, 0}},   {1077, {0.1f, 0.95f, 0}},   {1002, {-0.12f, 0.5f, 0}},
    {1056, {0.12f, 0.5f, 0}},    {1019, {-0.12f, 0.08f, 0}}, {1073, {0.12f, 0.08f, 0}},
    {1024, {-0.12f, 0, -0.15f}}, {1078, {0.12f, 0, -0.15f}}};

// A standing body of the 17 capsules and 256 rays from 6 m away aimed around its chest.
struct Body {
    std::vector<Game::HitVolume> volumes;
    std::vector<Ray> rays;

    Body() {
        std::unordered_map<int16_t, Vector3> bones;
        for (const auto& [id, at] : kStandingBones)
            bones[id] = at;
        volumes = Game::buildHitVolumes(bones);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int i = 0; i < 256; ++i) {
            const Vector3 origin{unit(rng) * 6.0f, 1.3f + unit(rng), -6.0f};
            const Vector3 aim{unit(rng) * 0.5f, 1.2f + unit(rng) * 0.6f, 0};
            rays.push_back({origin, Math::normalize(aim - origin)});
        }
    }
};

// Nearest entry into a capsule in closed form, within reach, or -1.
float closedFormEntry(const Game::HitVolume& v, const Ray& ray, float maxDistance) {
    const float t = TestSupport::capsuleEntry<float>(v.a, v.b, v.radius, ray.origin, ray.direction);
    return t >= 0 && t <= maxDistance ? t : -1;
}

void BM_ShotHitTest(benchmark::State& state) {
    const Body body;
    int hits = 0;
    for (auto _ : state)
        for (const Ray& ray : body.rays)
            hits += Game::shotHitTest(body.volumes, {}, 0, ray.origin, ray.direction, 16).zone != 0;
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * int64_t(body.rays.size()));
}
BENCHMARK(BM_ShotHitTest)->Unit(benchmark::kMicrosecond);

void BM_ShotHitTest_ClosedForm(benchmark::State& state) {
    const Body body;
    int hits = 0;
    for (auto _ : state)
        for (const Ray& ray : body.rays) {
            float best = 16;
            int zone = 0;
            for (const Game::HitVolume& v : body.volumes) {
                const float t = closedFormEntry(v, ray, best);
                if (t >= 0) {
                    best = t;
                    zone = v.zone;
                }
            }
            hits += zone != 0;
        }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * int64_t(body.rays.size()));
}
BENCHMARK(BM_ShotHitTest_ClosedForm)->Unit(benchmark::kMicrosecond);

// ---- The shot into a row of hunters and the spawn.

constexpr int kRow = 20;
constexpr const char* kBody = "Row_BodM1";

// A skinned clump with every bone of the hit capsules (flat under a root bone at the feet), so a
// hunter of it is shot through its capsules; one upright quad bound to the root gives it a mesh.
std::vector<uint8_t> standingRig(const char* name) {
    using namespace TestSupport::RwWriter;
    ClumpDesc c;
    c.frames[0].nodeName = name;
    FrameDesc root;
    root.parent = 0;
    root.hAnim = true;
    root.hAnimId = 1000;
    root.hierarchy.push_back({1000, 0, 0});
    c.frames.push_back(root);
    GeometryDesc g;
    g.hasSkin = true;
    g.skin.boneCount = uint8_t(1 + std::size(kStandingBones));
    g.skin.usedBones.push_back(0);
    g.skin.inverseMatrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    int32_t index = 1;
    for (const auto& [id, at] : kStandingBones) {
        FrameDesc bone;
        bone.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, at.x, at.y, at.z};
        bone.parent = 1;
        bone.hAnim = true;
        bone.hAnimId = id;
        c.frames.push_back(bone);
        const bool last = index == int32_t(std::size(kStandingBones));
        c.frames[1].hierarchy.push_back({id, index, last ? 1u : 3u}); // leaves; all but the last push
        g.skin.usedBones.push_back(uint8_t(index));
        g.skin.inverseMatrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -at.x, -at.y, -at.z, 1});
        ++index;
    }
    g.positions = {{-0.3f, 0, 0}, {0.3f, 0, 0}, {0.3f, 1.8f, 0}, {-0.3f, 1.8f, 0}};
    g.normals.assign(4, {0, 0, -1});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    g.skin.indices.assign(4, {0, 0, 0, 0});
    g.skin.weights.assign(4, {1, 0, 0, 0});
    g.materials = {{{255, 255, 255, 255}, "skin"}};
    c.geometries = {g};
    c.atomics = {{1, 0}};
    return clump(c);
}

// The test level with the figure and its head in the model file, started; every runtime line is
// dropped while it exists.
struct Range {
    std::ostringstream quiet;
    std::streambuf* log = std::cerr.rdbuf(quiet.rdbuf());
    TestSupport::TestLevel level;
    Game::LevelRuntime& runtime = *level.runtime;

    Range() {
        std::vector<uint8_t>& models = level.files.levelFiles["pak/modelspc.dff"];
        for (const auto& clump :
             {standingRig(kBody), TestSupport::boxClump("Row_HedM1", 0.3f, 0.35f, "head")})
            models.insert(models.end(), clump.begin(), clump.end());
        level.load();
        level.start();
    }
    ~Range() { std::cerr.rdbuf(log); }

    static Assets::InstRecord instance(const std::string& name, float rawX) {
        return {kBody, name, "Hunter_Inst", {rawX, 20, 0}, {0, 0, 0, 1}, {100}, 500};
    }
    Math::Vector3 feet(int i) const { return runtime.hunters[size_t(i)]->feet(); }
};

// Twenty hunters 1.2 m apart along +x, posed by one update; the player 4 m before the first one
// holding the shotgun and aiming along the row at chest height.
struct ShotRow : Range {
    const Game::Firearm* shotgun = nullptr;
    Vector3 origin;
    Vector3 direction;
    Vector3 player;

    ShotRow() {
        const size_t first = runtime.hunters.size();
        for (int i = 0; i < kRow; ++i)
            runtime.spawnHunter(instance("row" + std::to_string(i), 10.0f + 1.2f * float(i)));
        level.update(1.0f / 60.0f, TestSupport::TestLevel::playerAt({0, 0, -30}, 0.05f));
        for (size_t i = first; i < runtime.hunters.size(); ++i)
            runtime.hunters[i]->health = 1e9f; // nobody falls during the run
        player = feet(int(first)) - Vector3{4, 0, 0};
        origin = player + Vector3{0, 1.4f, 0};
        direction = Math::normalize(feet(int(first) + kRow - 1) + Vector3{0, 1.3f, 0} - origin);
        runtime.giveItem("Shotgun_(CT)");
        runtime.heldItem = runtime.entityTypes.find("Shotgun_(CT)");
        shotgun = runtime.heldFirearm();
    }

    void shoot() {
        runtime.ammo.setTotal(*shotgun, "shotgun", 6);
        runtime.playerShot(origin, direction, player);
        runtime.gunfire.clear();
        runtime.soundQueue.clear();
        runtime.fx.instances.clear();
        runtime.fx.particles.clear();
        runtime.decalRequests.clear();
    }

    // The run measures what it should: a shotgun, twenty hunters with their capsules, and a first
    // shot that hits one of them.
    const char* unfit() {
        if (!shotgun || runtime.hunters.size() < size_t(kRow))
            return "the range has no shotgun or too few hunters";
        std::unordered_map<int16_t, Vector3> bones;
        for (const Game::Character::BoneRecord& bone :
             runtime.hunters.back()->character->character()->bonePositions())
            bones[bone.id] = {bone.x, bone.y, bone.z};
        if (Game::buildHitVolumes(bones).empty())
            return "the hunters have no hit capsules";
        shoot();
        for (const auto& hunter : runtime.hunters)
            if (hunter->health < 1e9f)
                return nullptr;
        return "the shot hit nobody";
    }
};

ShotRow& shotRow() {
    static ShotRow row;
    return row;
}

void BM_PlayerShotShotgunInto20Hunters(benchmark::State& state) {
    ShotRow& row = shotRow();
    if (const char* problem = row.unfit()) {
        state.SkipWithError(problem);
        return;
    }
    for (auto _ : state)
        row.shoot();
    state.counters["budget_us"] = 500;
}
BENCHMARK(BM_PlayerShotShotgunInto20Hunters)->Unit(benchmark::kMicrosecond);

// Takes a character's meshes back out of the scene, so a long run does not grow it.
void dropMeshes(Renderer::Scene& scene, const Game::Character& character) {
    std::vector<uint32_t> ids;
    for (const Renderer::Mesh* mesh : character.meshes)
        ids.push_back(mesh->id);
    scene.removeIds(ids);
}

void BM_SpawnHunter(benchmark::State& state) {
    static Range range;
    Game::LevelRuntime& runtime = range.runtime;
    const Assets::InstRecord spawned = Range::instance("spawned", 12.0f);
    for (auto _ : state) {
        const uint32_t handle = runtime.spawnHunter(spawned);
        state.PauseTiming();
        if (handle == 0) {
            state.SkipWithError("the spawn failed");
            break;
        }
        // Undo the spawn: the entity of the name stays and is reused by the next one.
        Game::Hunter* hunter = runtime.hunters.back().get();
        dropMeshes(range.level.scene, *hunter->character->character());
        runtime.entity(handle)->hunter = nullptr;
        runtime.hunterModels.erase(hunter);
        runtime.hunterWeapons.erase(hunter);
        runtime.hunters.pop_back();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpawnHunter)->Unit(benchmark::kMicrosecond);

void BM_SpawnHunter_CharacterLoad(benchmark::State& state) {
    static Range range;
    Game::LevelRuntime& runtime = range.runtime;
    if (!runtime.modelLibrary)
        runtime.spawnHunter(Range::instance("first", 12.0f)); // reads the model file, as the spawn has
    Game::Character::LoadOptions options;
    options.modelPath = runtime.modelLibrary->path;
    options.library = runtime.modelLibrary.get();
    options.clumpName = kBody;
    options.textures = &range.level.world.textures;
    for (auto _ : state) {
        Game::Character character;
        if (!character.load(options, range.level.scene)) {
            state.SkipWithError("the load failed");
            break;
        }
        state.PauseTiming();
        dropMeshes(range.level.scene, character);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpawnHunter_CharacterLoad)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv,
                                {{"BM_ShotHitTest", "BM_ShotHitTest_ClosedForm"},
                                 {"BM_SpawnHunter", "BM_SpawnHunter_CharacterLoad"}});
}
