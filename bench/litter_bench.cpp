// One simulated second (30 steps) of the blown litter's 32 pieces in a strong wind (a gust every step
// and a whirlwind) on an analytic level, beside the same ray tests alone; and one second of the
// hand-held camera's wobble beside the same generator draws alone.
#include "Game/Session/camera_shake.h"
#include "Game/Session/litter.h"
#include "bench/side_by_side.h"

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

using Math::Vector3;

constexpr int kStepsPerSecond = 30;
constexpr int32_t kStepMs = 33;

// A floor at height 0 and a wall along x = 12.
Game::LitterRayHit analyticRay(const Vector3& from, const Vector3& to) {
    const Vector3 d = to - from;
    if (from.x < 12.0f && to.x >= 12.0f) {
        const float t = (12.0f - from.x) / d.x;
        return {from + d * t, {-1.0f, 0.0f, 0.0f}, true};
    }
    if (from.y >= 0.0f && to.y <= 0.0f && d.y != 0.0f) {
        const float t = from.y / (from.y - to.y);
        return {from + d * t, {0.0f, 1.0f, 0.0f}, true};
    }
    return {};
}

struct Windy {
    Game::LitterWorld world;
    Game::Litter start;
    std::vector<std::pair<Vector3, Vector3>> rays; // the second's ray tests, in order

    Windy() {
        world.rayTest = analyticRay;
        world.centre = {0.0f, 1.6f, 0.0f};
        world.forward = {0.0f, 0.0f, -1.0f};
        world.wind = 1.0f;
        for (size_t i = 0; i < Game::Litter::kSlots; ++i) {
            Game::LitterItem& item = start.items[i];
            item.state = Game::LitterItem::Resting;
            item.rest = {std::sin(float(i)) * float(i % 15), 0.1f, -std::cos(float(i)) * float(i % 15)};
        }
        start.stepCounter = 60; // the whirlwind comes at step 76
        Game::LitterWorld recording = world;
        recording.rayTest = [this](const Vector3& from, const Vector3& to) {
            rays.push_back({from, to});
            return analyticRay(from, to);
        };
        Game::Litter litter = start;
        std::mt19937 random(0x4C495454);
        second(litter, recording, random);
    }

    static void second(Game::Litter& litter, Game::LitterWorld& world, std::mt19937& random) {
        for (int i = 0; i < kStepsPerSecond; ++i) {
            world.clock += kStepMs;
            litter.step(Game::Litter::kStep, world, random);
        }
    }
};

const Windy& windy() {
    static const Windy instance;
    return instance;
}

void BM_LitterOneSecond(benchmark::State& state) {
    const Windy& w = windy();
    for (auto _ : state) {
        Game::Litter litter = w.start;
        Game::LitterWorld world = w.world;
        std::mt19937 random(0x4C495454);
        Windy::second(litter, world, random);
        benchmark::DoNotOptimize(litter.items.data());
    }
    state.counters["rays"] = double(w.rays.size());
}

// The reference: the same ray tests alone, through the same kind of callable.
void BM_LitterRaysAlone(benchmark::State& state) {
    const Windy& w = windy();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& [from, to] : w.rays)
            sum += w.world.rayTest(from, to).point.y;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rays"] = double(w.rays.size());
}

constexpr Game::HandCamShake kShake{5, 5.0f, 0.0004f, 0.038f};

// Generator outputs one second of wobble takes.
size_t shakeDraws() {
    static const size_t draws = [] {
        Game::CameraShake shake;
        std::mt19937 random(0x48434D53), reference(0x48434D53);
        for (int i = 0; i < kStepsPerSecond; ++i)
            shake.step(10.0f, -5.0f, kShake, kShake, random);
        size_t n = 0;
        for (; !(reference == random); ++n)
            reference();
        return n;
    }();
    return draws;
}

void BM_CameraShakeOneSecond(benchmark::State& state) {
    std::mt19937 random(0x48434D53);
    for (auto _ : state) {
        Game::CameraShake shake;
        for (int i = 0; i < kStepsPerSecond; ++i)
            shake.step(10.0f + float(i) * 0.1f, -5.0f, kShake, kShake, random);
        benchmark::DoNotOptimize(shake.yawOffsetDegrees);
    }
    state.counters["draws"] = double(shakeDraws());
}

// The reference: the same number of generator outputs, each cut to 15 bits.
void BM_ShakeDrawsAlone(benchmark::State& state) {
    std::mt19937 random(0x48434D53);
    const size_t draws = shakeDraws();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (size_t i = 0; i < draws; ++i)
            sum += random() >> 17;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["draws"] = double(draws);
}

BENCHMARK(BM_LitterOneSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LitterRaysAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraShakeOneSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShakeDrawsAlone)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(
        argc, argv,
        {{"BM_LitterOneSecond", "BM_LitterRaysAlone"}, {"BM_CameraShakeOneSecond", "BM_ShakeDrawsAlone"}});
}
