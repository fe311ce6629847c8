/*
 * Generates a world file once in the temp folder, reads it back to check its triangle count, and
 * keeps both the path and the parsed world in one function-local static that both benchmarks
 * share. BM_BuildLayerMeshes builds the layer meshes from the parsed world into a fresh level and
 * scene on each iteration. BM_ReadBspWorld parses the file again on each iteration. Both report
 * triangles per second from the same count, and main hands them to runSideBySide as one pair.
 */
#include "Assets/bsp_world.h"
#include "Game/World/level_world.h"
#include "Renderer/scene.h"
#include "bench/side_by_side.h"
#include "tests/support/rw_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

// Building the world layer's meshes (grouping, duplicate keys, shared vertices, per-triangle lists)
// for a generated world of 200,000 triangles in 1,000 sectors, a fifth of them repeats, against
// reading the same world from its file.
namespace {

using namespace TestSupport::RwWriter;

constexpr int kSectors = 1000;
constexpr int kGrid = 10; // 10 x 10 cells of two triangles: 160 drawn, 40 repeated per sector

// A sector of 10 x 10 one-metre cells; the last fifth of its triangles repeat earlier ones with the
// other winding.
Bytes sectorChunk(int index) {
    WorldSector s;
    // Sectors tile a grid 40 sectors wide, so index 41 sits at x 10, z 10, and 1,000 sectors fill
    // 25 rows.
    const float ox = float(index % 40) * kGrid, oz = float(index / 40) * kGrid;
    for (int z = 0; z <= kGrid; ++z)
        for (int x = 0; x <= kGrid; ++x) {
            // Heights step through 0 to 0.4 m, which stays inside the 0.5 m upper bound set below.
            s.positions.push_back({ox + float(x), float((x * 7 + z * 3) % 5) * 0.1f, oz + float(z)});
            s.normals.push_back({0, 127, 0});
            s.uvs.push_back({float(x), float(z)});
            s.colours.push_back({uint8_t(100 + x), uint8_t(100 + z), 120, 255});
        }
    std::vector<std::array<uint16_t, 4>> unique;
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x) {
            // Corners are numbered row by row, 11 to a row. The largest, v(10, 10), is 120 and
            // fits in 16 bits.
            const auto v = [](int cx, int cz) { return uint16_t(cz * (kGrid + 1) + cx); };
            // Each 3 x 3 block of cells shares a material in 0 to 7, matching the eight names in
            // the material list.
            const uint16_t material = uint16_t((x / 3 + z / 3) % 8);
            unique.push_back({v(x, z), v(x + 1, z), v(x + 1, z + 1), material});
            unique.push_back({v(x, z), v(x + 1, z + 1), v(x, z + 1), material});
        }
    // 200 triangles * 4 / 5 gives 160 drawn ones.
    const size_t drawn = unique.size() * 4 / 5;
    s.triangles.assign(unique.begin(), unique.begin() + long(drawn));
    // Re-adds unique[0] to unique[39] with their second and third corners swapped, until the
    // sector again holds 200 triangles.
    for (size_t i = 0; s.triangles.size() < unique.size(); ++i) {
        const auto& t = unique[i];
        s.triangles.push_back({t[0], t[2], t[1], t[3]});
    }
    s.boundsMin = {ox, 0, oz};
    s.boundsMax = {ox + kGrid, 0.5f, oz + kGrid};
    return atomicSector(s);
}

struct GeneratedWorld {
    std::string path;
    Assets::BspWorld bsp;

    GeneratedWorld() {
        std::vector<Bytes> sectors;
        for (int i = 0; i < kSectors; ++i)
            sectors.push_back(sectorChunk(i));
        std::vector<std::string> materials;
        for (int i = 0; i < 8; ++i)
            materials.push_back("mat" + std::to_string(i));
        const Bytes file = TestSupport::RwWriter::world(
            {materialList(std::vector<int32_t>(8, -1), materials), planeSector(sectors)});
        path = (std::filesystem::temp_directory_path() / "tavomire-bench-world.bsp").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        auto read = Assets::readBspWorld(path);
        // The expected 200,000 counts the repeats. On a mismatch the process exits, so no
        // benchmark ever times a world that failed to read.
        if (!read || read.value().triangleCount != kSectors * kGrid * kGrid * 2) {
            std::cerr << "level_world_bench: the generated world does not read back\n";
            std::exit(1);
        }
        bsp = std::move(read.value());
    }
    // Runs at static destruction and deletes the file once both benchmarks are done.
    ~GeneratedWorld() { std::remove(path.c_str()); }
};

// Built on the first call, which each benchmark makes before its timed loop, so generating the
// world is never timed.
GeneratedWorld& generated() {
    static GeneratedWorld instance;
    return instance;
}

void buildOnce(const Assets::BspWorld& bsp) {
    Game::LevelWorld level;
    level.scale = 1;
    Renderer::Scene scene;
    level.buildLayerMeshes(scene, bsp, 0);
    // Marks the build's collision output as used, so the build cannot be optimised away.
    benchmark::DoNotOptimize(level.collisionTriangles.data());
}

void BM_BuildLayerMeshes(benchmark::State& state) {
    const Assets::BspWorld& bsp = generated().bsp;
    // The build writes summary lines to std::cerr. These are captured here and dropped, so
    // printing stays out of the timing.
    std::ostringstream sink; // the summary lines
    std::streambuf* saved = std::cerr.rdbuf(sink.rdbuf());
    buildOnce(bsp); // the first run pays for the heap's first touch of its pages
    for (auto _ : state) {
        buildOnce(bsp);
        // Empties the sink on every iteration, so its buffer does not grow with the iteration
        // count.
        sink.str("");
    }
    std::cerr.rdbuf(saved);
    // The iteration-invariant rate multiplies the count by the iterations and divides by the
    // elapsed time, which gives triangles per second.
    state.counters["triangles_per_second"] =
        benchmark::Counter(double(bsp.triangleCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildLayerMeshes)->Unit(benchmark::kMillisecond);

// The reference: reading the same world from its file.
void BM_ReadBspWorld(benchmark::State& state) {
    const std::string& path = generated().path;
    // One untimed read before the loop, matching the untimed warm-up build of the other benchmark.
    benchmark::DoNotOptimize(Assets::readBspWorld(path).has_value());
    for (auto _ : state) {
        auto world = Assets::readBspWorld(path);
        benchmark::DoNotOptimize(world.value().sectors.data());
    }
    state.counters["triangles_per_second"] = benchmark::Counter(
        double(generated().bsp.triangleCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadBspWorld)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_BuildLayerMeshes", "BM_ReadBspWorld"}});
}
