// The player's shot: the capsule search of one ray against a body beside a closed-form
// segment-capsule test of the same rays.
#include "bench/side_by_side.h"

#include "Game/Objects/hit_zones.h"

#include <cmath>
#include <random>

namespace {

using Math::Vector3;

struct Ray {
    Vector3 origin;
    Vector3 direction;
};

// A standing body of the 17 capsules and 256 rays from 6 m away aimed around its chest.
struct Body {
    std::vector<Game::HitVolume> volumes;
    std::vector<Ray> rays;

    Body() {
        const std::unordered_map<int16_t, Vector3> bones{
            {1045, {0, 1.0f, 0}},        {1096, {0, 1.25f, 0}},      {1040, {0, 1.5f, 0}},
            {1001, {0, 1.65f, 0}},       {1039, {-0.2f, 1.45f, 0}},  {1093, {0.2f, 1.45f, 0}},
            {1020, {-0.45f, 1.2f, 0}},   {1074, {0.45f, 1.2f, 0}},   {1021, {-0.6f, 1.0f, 0}},
            {1075, {0.6f, 1.0f, 0}},     {1006, {-0.65f, 0.9f, 0}},  {1060, {0.65f, 0.9f, 0}},
            {1023, {-0.1f, 0.95f, 0}},   {1077, {0.1f, 0.95f, 0}},   {1002, {-0.12f, 0.5f, 0}},
            {1056, {0.12f, 0.5f, 0}},    {1019, {-0.12f, 0.08f, 0}}, {1073, {0.12f, 0.08f, 0}},
            {1024, {-0.12f, 0, -0.15f}}, {1078, {0.12f, 0, -0.15f}}};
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

// Nearest entry into a capsule in closed form (infinite cylinder, then the end spheres), or -1.
float closedFormEntry(const Game::HitVolume& v, const Ray& ray, float maxDistance) {
    const Vector3 ba = v.b - v.a, oa = ray.origin - v.a;
    const float baba = Math::dot(ba, ba), bard = Math::dot(ba, ray.direction), baoa = Math::dot(ba, oa);
    const float rdoa = Math::dot(ray.direction, oa), oaoa = Math::dot(oa, oa), r = v.radius;
    const float a = baba - bard * bard, b = baba * rdoa - baoa * bard,
                c = baba * oaoa - baoa * baoa - r * r * baba;
    float y = baoa;
    if (a > 1e-9f) {
        const float h = b * b - a * c;
        if (h < 0)
            return -1;
        const float t = (-b - std::sqrt(h)) / a;
        y = baoa + t * bard;
        if (y > 0 && y < baba)
            return t >= 0 && t <= maxDistance ? t : -1;
    }
    const Vector3 oc = y <= 0 ? oa : ray.origin - v.b;
    const float bb = Math::dot(ray.direction, oc), h = bb * bb - (Math::dot(oc, oc) - r * r);
    if (h <= 0)
        return -1;
    const float t = -bb - std::sqrt(h);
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

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_ShotHitTest", "BM_ShotHitTest_ClosedForm"}});
}
