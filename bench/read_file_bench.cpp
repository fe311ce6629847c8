#include "Assets/read_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

// Whole-file reading of a 16 MiB file: one allocation and one read call.
static void BM_ReadFile16MiB(benchmark::State& state) {
    const auto path = (std::filesystem::temp_directory_path() / "tavomire-bench-read.bin").string();
    {
        std::vector<char> data(16 << 20, 'x');
        std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    for (auto _ : state) {
        auto result = Assets::readFile(path);
        benchmark::DoNotOptimize(result.value().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (16 << 20));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadFile16MiB);
