#pragma once

// A generated level of about 200,000 triangles: a 600 m terrain grid of 2 m quads with gentle hills
// and random boxes on it. The collision benchmarks share it.
#include "Game/World/triangle_grid.h"

#include <cmath>
#include <random>
#include <vector>

namespace Bench {

inline std::vector<Game::TriangleGrid::Triangle> generatedLevel() {
    using Math::Vector3;
    std::vector<Game::TriangleGrid::Triangle> out;
    const int n = 300; // 300 x 300 quads of 2 m: 180,000 triangles
    const auto height = [](int x, int z) { return 2.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f); };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const Vector3 a{x * 2.0f, height(x, z), z * 2.0f}, b{a.x + 2, height(x + 1, z), a.z},
                c{a.x + 2, height(x + 1, z + 1), a.z + 2}, d{a.x, height(x, z + 1), a.z + 2};
            out.push_back({a, b, c});
            out.push_back({a, c, d});
        }
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> at(10, 590), size(1, 6);
    while (out.size() < 200000) { // boxes: four upright sides and a top
        const float x = at(rng), z = at(rng), w = size(rng), h = size(rng);
        const Vector3 p[8] = {{x, 0, z}, {x + w, 0, z}, {x + w, 0, z + w}, {x, 0, z + w},
                              {x, h, z}, {x + w, h, z}, {x + w, h, z + w}, {x, h, z + w}};
        const int faces[5][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
        for (const auto& f : faces) {
            out.push_back({p[f[0]], p[f[1]], p[f[2]]});
            out.push_back({p[f[0]], p[f[2]], p[f[3]]});
        }
    }
    return out;
}

} // namespace Bench
