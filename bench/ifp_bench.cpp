// Animation file parsing against whole-file reading of the same file (a large generated one and the
// sample level's small one), and a character model load against the plain clump-to-mesh builder on
// the same clump.
#include "Assets/ifp_file.h"
#include "Assets/read_file.h"
#include "Game/Characters/character.h"
#include "Game/Characters/dff_library.h"
#include "Renderer/clump_meshes.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"
#include "tests/support/ifp_writer.h"
#include "tests/support/sample_character.h"
#include "tests/support/temp_dir.h"

#include "side_by_side.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using namespace TestSupport::IfpWriter;

// About 10 MB: clips of 40 channels with 60 keys each, in every key layout.
std::vector<uint8_t> generatedFile() {
    // Runs until eight blocks exist, each of 60 clips with 40 channels of 60 keys, so the file
    // holds 8 × 60 × 40 × 60 = 1,152,000 keys.
    std::vector<Block> blocks;
    for (int b = 0; blocks.size() < 8; ++b) {
        Block block{"Block" + std::to_string(b), std::nullopt, {}};
        for (int c = 0; c < 60; ++c) {
            Clip clip{"Clip_" + std::to_string(c), std::nullopt, 2.0f, {}, 0, 0};
            for (int k = 0; k < 40; ++k) {
                Channel channel;
                channel.boneId = static_cast<uint16_t>(1000 + k);
                // The kind cycles through the values 0 to 4 from one channel to the next, while
                // the step alternates between 68 for even channels and 0 for odd ones.
                channel.kind = static_cast<uint8_t>(k % 5);
                channel.step = k % 2 ? 0 : 68;
                for (int i = 0; i < 60; ++i) {
                    // The key phase runs from 0 to 5.9 in steps of 0.1, so the rotation and
                    // translation values differ from key to key.
                    const float a = static_cast<float>(i) * 0.1f;
                    channel.keys.push_back(
                        Key{68,
                            {rotationValue(std::sin(a) * 0.5f), 0, 0, rotationValue(std::cos(a))},
                            {translationValue(a), 0, translationValue(-a)}});
                }
                clip.channels.push_back(std::move(channel));
            }
            block.clips.push_back(std::move(clip));
        }
        blocks.push_back(std::move(block));
    }
    return file(blocks);
}

const std::vector<uint8_t>& fileBytes() {
    // Generated once, on the first call, and then shared by the parse benchmark, the file written
    // for the read benchmark and the size printed in main.
    static const std::vector<uint8_t> bytes = generatedFile();
    return bytes;
}

const std::string& benchFile() {
    static const std::string path = [] {
        // Written to the system temporary directory on the first call, so the read benchmark reads
        // exactly the bytes the parse benchmark parses.
        const auto p = (std::filesystem::temp_directory_path() / "tavomire-bench-anims.ifp").string();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(fileBytes().data()),
                   static_cast<std::streamsize>(fileBytes().size()));
        // Registers removal of the written file when the program exits normally.
        std::atexit([] { std::remove(benchFile().c_str()); });
        return p;
    }();
    return path;
}

void BM_ParseIfp(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = fileBytes();
    // The first parse grows the heap; the loop times the parses after it. With glibc's default
    // thresholds each freed result is trimmed back to the system and the next parse grows the heap
    // again, which on virtual machines costs far more than the parse (GLIBC_TUNABLES=
    // glibc.malloc.trim_threshold=2000000000 shows the parse alone).
    benchmark::DoNotOptimize(Assets::parseIfp(bytes.data(), bytes.size()));
    for (auto _ : state) {
        auto result = Assets::parseIfp(bytes.data(), bytes.size());
        // A failed parse marks the run as an error rather than timing a parser that returned
        // early.
        if (!result)
            state.SkipWithError("the generated file does not parse");
        benchmark::DoNotOptimize(result);
    }
    // Counting the whole file's bytes per iteration reports a throughput that can be set beside
    // the read benchmark's.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ReadFileOfTheSameSize(benchmark::State& state) {
    const std::string& path = benchFile();
    for (auto _ : state) {
        auto result = Assets::readFile(path);
        // Reaching into the read data keeps the read from being optimised away.
        benchmark::DoNotOptimize(result.value().data());
    }
    // Uses the generated size rather than the size read back, so both rates are measured against
    // the same byte count.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fileBytes().size()));
}

// The sample level's animation file, as the level session reads it for the player.
struct SampleAnimations {
    // Declared first, so the folder exists before the constructor body writes into it, and it is
    // destroyed only after the path and bytes.
    TestSupport::TempDir folder;
    std::string path;
    std::vector<uint8_t> bytes;
    SampleAnimations() {
        TestSupport::writeSampleAnimations(folder.path());
        path = folder.file("allanims.ifp");
        bytes = TestSupport::readBytes(path);
    }
};

const SampleAnimations& sampleAnimations() {
    // Built on the first call, so the sample file is written and read once and stays in place
    // until the program exits.
    static const SampleAnimations sample;
    return sample;
}

// Sets no byte count, so the result is the time per parse of the small file, in microseconds.
void BM_ParseSampleIfp(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = sampleAnimations().bytes;
    for (auto _ : state) {
        auto result = Assets::parseIfp(bytes.data(), bytes.size());
        if (!result)
            state.SkipWithError("the sample animation file does not parse");
        benchmark::DoNotOptimize(result);
    }
}

void BM_ReadSampleIfpFile(benchmark::State& state) {
    const std::string& path = sampleAnimations().path;
    for (auto _ : state) {
        auto result = Assets::readFile(path);
        benchmark::DoNotOptimize(result.value().data());
    }
}

// A 60-bone skinned figure: one ring of 12 vertices per bone and step, two materials.
Game::DffLibrary& figure() {
    static Game::DffLibrary library = [] {
        // Gives 60 × 8 × 12 = 5,760 vertices.
        constexpr int kBones = 60, kRings = 8, kSides = 12;
        auto g = std::make_shared<Assets::DffGeometry>();
        g->skinned = true;
        g->boneCount = kBones;
        g->materials = {{{1, 1, 1, 1}, "body"}, {{1, 1, 1, 1}, "man_head"}};
        for (int b = 0; b < kBones; ++b) {
            for (int r = 0; r < kRings; ++r) {
                for (int s = 0; s < kSides; ++s) {
                    // Angle of the side around the ring: 12 steps of 30 degrees.
                    const float a = static_cast<float>(s) * 6.2831853f / kSides;
                    Assets::DffVertex v;
                    v.px = 0.1f * std::cos(a) + 0.01f * static_cast<float>(b);
                    // Rings are stacked 0.03 apart in y, so bone b's first ring sits at 0.03 × 8b,
                    // the same y used for its inverse bind matrix.
                    v.py = 0.03f * static_cast<float>(b * kRings + r);
                    v.pz = 0.1f * std::sin(a);
                    v.nx = std::cos(a);
                    v.ny = 0;
                    v.nz = std::sin(a);
                    g->vertices.push_back(v);
                    // The low byte holds the vertex's own bone and the next byte holds the bone
                    // before it, with bone 0 pointing at itself twice; combined with the weights
                    // this gives 75% own bone and 25% previous bone.
                    g->boneIndices.push_back(static_cast<uint32_t>(b) |
                                             static_cast<uint32_t>(b > 0 ? b - 1 : 0) << 8);
                    g->boneWeights.push_back({0.75f, 0.25f, 0, 0});
                }
            }
            // Index of this bone's first vertex; for example, bone 2 starts at 2 × 96 = 192.
            const uint32_t base = static_cast<uint32_t>(b * kRings * kSides);
            // Joins 7 ring gaps per bone with 12 quads each, two triangles per quad: 168 triangles
            // per bone and 10,080 in all. Rings that belong to different bones are never joined.
            for (uint32_t r = 0; r + 1 < kRings; ++r)
                for (uint32_t s = 0; s < kSides; ++s) {
                    // The modulo closes each ring: for s = 11 the neighbour c wraps back to side 0
                    // of the same ring.
                    const uint32_t a = base + r * kSides + s, c = base + r * kSides + (s + 1) % kSides;
                    const uint32_t material = b >= kBones - 3 ? 1 : 0;
                    g->triangles.push_back({a, c, a + kSides, material});
                    g->triangles.push_back({c, c + kSides, a + kSides, material});
                }
        }
        Game::DffLibrary lib;
        lib.path = "figure.dff";
        Assets::DffClump clump;
        clump.atomics.push_back({g, "figure"});
        for (int b = 0; b < kBones; ++b) {
            Assets::DffBone bone;
            // Every bone uses its index as its node id, except bone 1, which gets 1000.
            bone.nodeId = b == 1 ? 1000 : b;
            const float y = 0.03f * static_cast<float>(b * kRings);
            // The matrix is the identity apart from -y in the fourteenth element, where y is the
            // height of the bone's first ring.
            bone.inverseBindMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -y, 0, 1};
            clump.bones.push_back(bone);
        }
        lib.clumps.push_back(std::move(clump));
        return lib;
    }();
    return library;
}

Renderer::TextureStore& figureTextures() {
    static Renderer::TextureStore store;
    // The two images are added only on the first call and are named after the figure's two
    // materials.
    if (store.entries.empty())
        store.add({Assets::TxdImage{"body", 1, 1, 1, 0, {9, 9, 9, 255}},
                   Assets::TxdImage{"man_head", 1, 1, 1, 0, {9, 9, 9, 255}}});
    return store;
}

void BM_CharacterLoad60Bones(benchmark::State& state) {
    Game::Character::LoadOptions options;
    options.modelPath = "figure.dff";
    options.library = &figure();
    options.textures = &figureTextures();
    options.targetHeight = 8;
    std::streambuf* log = std::cerr.rdbuf(nullptr); // the summary line per load
    for (auto _ : state) {
        // A fresh scene and character in every iteration mean each load starts empty, and their
        // destruction is part of the time.
        Renderer::Scene scene;
        Game::Character character;
        if (!character.load(options, scene))
            state.SkipWithError("the figure does not load");
        benchmark::DoNotOptimize(character.meshes.data());
    }
    // Restoring the buffer through rdbuf also clears the error state left by the writes discarded
    // during the loop.
    std::cerr.rdbuf(log);
}

void BM_PlainClumpMeshesOfTheFigure(benchmark::State& state) {
    for (auto _ : state) {
        Renderer::Scene scene;
        auto meshes =
            Renderer::buildMeshesFromClump(*figure().findClump(""), scene, figureTextures(), nullptr);
        benchmark::DoNotOptimize(meshes.data());
    }
}

// Real time is used, so time spent waiting on file reads counts toward the result.
BENCHMARK(BM_ParseIfp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFileOfTheSameSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseSampleIfp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReadSampleIfpFile)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CharacterLoad60Bones)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainClumpMeshesOfTheFigure)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // These calls create both files before any benchmark runs, so their generation cost stays out
    // of every timing.
    std::printf("generated animation file: %zu bytes\n", fileBytes().size());
    std::printf("sample animation file: %zu bytes\n", sampleAnimations().bytes.size());
    // Each pair is reported side by side: the first benchmark in each pair against its reference.
    return Bench::runSideBySide(argc, argv,
                                {{"BM_ParseIfp", "BM_ReadFileOfTheSameSize"},
                                 {"BM_ParseSampleIfp", "BM_ReadSampleIfpFile"},
                                 {"BM_CharacterLoad60Bones", "BM_PlainClumpMeshesOfTheFigure"}});
}
