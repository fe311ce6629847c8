/*
 * Times whole-file reading of one 16 MiB temporary file through Assets::readFile, beside a bare
 * fopen, malloc and fread of the same file as the floor, and prints the two side by side. The file
 * is written on first use and removed when the program exits.
 */
#include "Assets/read_file.h"

#include "side_by_side.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// 16 << 20 is 16,777,216 bytes.
constexpr size_t kSize = 16 << 20;

const std::string& benchFile() {
    // Written once, on the first call from either benchmark; later calls return the stored path.
    static const std::string path = [] {
        const auto p = (std::filesystem::temp_directory_path() / "tavomire-bench-read.bin").string();
        std::vector<char> data(kSize, 'x');
        std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        // Runs at exit, after the static is set, so benchFile only returns the path here.
        std::atexit([] { std::remove(benchFile().c_str()); });
        return p;
    }();
    return path;
}

// Whole-file reading of a 16 MiB file.
void BM_ReadFile16MiB(benchmark::State& state) {
    for (auto _ : state) {
        auto result = Assets::readFile(benchFile());
        benchmark::DoNotOptimize(result.value().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

// The floor: one fread into fresh, unfilled memory.
void BM_FreadIntoMalloc16MiB(benchmark::State& state) {
    for (auto _ : state) {
        std::FILE* file = std::fopen(benchFile().c_str(), "rb");
        void* bytes = std::malloc(kSize);
        // A failed open, allocation or short read marks the run as an error, but the memory and
        // the file are still released below.
        if (!file || !bytes || std::fread(bytes, 1, kSize, file) != kSize)
            state.SkipWithError("cannot read the file");
        benchmark::DoNotOptimize(bytes);
        std::free(bytes);
        if (file)
            std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

BENCHMARK(BM_ReadFile16MiB)->UseRealTime();
BENCHMARK(BM_FreadIntoMalloc16MiB)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_ReadFile16MiB", "BM_FreadIntoMalloc16MiB"}});
}
