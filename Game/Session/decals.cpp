/*
 * Projects textured squares onto the level's collision triangles as scene meshes. `add` draws a
 * size and an angle when asked, builds an orthonormal frame (n, u, v) at the point, keeps the
 * triangles that reach the square's bounding cube and face the normal closely enough, clips each
 * to the square with `clipPolygon`, and emits one fan-triangulated mesh placed by a translation to
 * the centre. Records sit in a deque, oldest first, and the 131st decal evicts the oldest through
 * `removeMesh`. `setScale` rebuilds a record's transform from its saved centre and axes. `reset`
 * has to come first: without a scene, world or textures `add` returns 0.
 */
#include "Game/Session/decals.h"

#include "Game/Session/session_random.h"
#include "Game/World/level_world.h"
#include "Math/angles.h"
#include "Renderer/clump_meshes.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"
#include "Renderer/vulkan_renderer.h"

#include <cmath>
#include <memory>

namespace Game {

namespace {

constexpr uint32_t kDecalMaterialFlags = 0x105809;

bool finite(const Math::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// True when the three values all lie below `low` or all above `high`.
bool outside(float a, float b, float c, float low, float high) {
    // A triangle lies wholly outside the square's cube when, on any one axis, all three of its
    // corners sit on the same side; `add` tests the x, y and z axes with this.
    return (a < low && b < low && c < low) || (a > high && b > high && c > high);
}

} // namespace

// Indexed by the `kind` passed to `add`. Kinds 0 to 7 have a zero size range, so a negative size
// draws 0 and `add` returns 0; they need an explicit positive size. An opacity of 200 becomes a
// tint alpha of 200/255, about 0.78.
const std::array<Decals::Kind, Decals::kKindCount> Decals::kKinds{{
    {"test", 0.0f, 0.0f, 255},       {"blood", 0.0f, 0.0f, 255},      {"blood2", 0.0f, 0.0f, 255},
    {"blood3", 0.0f, 0.0f, 255},     {"blood_dead", 0.0f, 0.0f, 255}, {"melee", 0.0f, 0.0f, 255},
    {"explos", 0.0f, 0.0f, 255},     {"fluid", 0.0f, 0.0f, 255},      {"test", 0.06f, 0.1f, 200},
    {"bh_metal", 0.06f, 0.1f, 200},  {"bh_stone", 0.03f, 0.07f, 200}, {"bh_wood", 0.06f, 0.1f, 200},
    {"bh_metal", 0.06f, 0.1f, 200},  {"bh_stone", 0.06f, 0.1f, 200},  {"bh_metal", 0.06f, 0.1f, 200},
    {"bh_glass", 0.2f, 0.26f, 128},  {"bh_stone", 0.03f, 0.07f, 200}, {"bh_metal", 0.06f, 0.1f, 200},
    {"bh_wood", 0.06f, 0.1f, 200},   {"bh_fabric", 0.06f, 0.1f, 200}, {"bh_stone", 0.06f, 0.1f, 200},
    {"bh_fabric", 0.06f, 0.1f, 200}, {"bh_fabric", 0.06f, 0.1f, 200}, {"bh_fabric", 0.06f, 0.1f, 200},
    {"bh_fabric", 0.06f, 0.1f, 200}, {"bh_fabric", 0.06f, 0.1f, 200},
}};

void Decals::reset(Renderer::Scene* newScene, Renderer::VulkanRenderer* newRenderer,
                   const LevelWorld* newWorld, const Renderer::TextureStore* newTextures) {
    scene = newScene;
    renderer = newRenderer;
    world = newWorld;
    textures = newTextures;
    decals.clear();
}

uint32_t Decals::add(uint32_t kind, const Math::Vector3& position, const Math::Vector3& normal, float size,
                     float angle, std::mt19937& random) {
    // These checks return before any draw, so a rejected call leaves the generator untouched.
    // Otherwise the size is drawn before the angle, and that order fixes which outputs each one
    // takes.
    if (!scene || !world || kind >= kKindCount || !textures)
        return 0;
    const Kind& entry = kKinds[kind];
    const Renderer::RgbaImage* texture = textures->find(entry.texture);
    if (!texture)
        return 0;
    // For kind 15, a fraction of 0.5 gives 0.2 + 0.5 * 0.06 = 0.23 m.
    if (size < 0.0f)
        size = entry.smallest + elevenBitFraction(random) * (entry.largest - entry.smallest);
    if (angle < 0.0f)
        angle = elevenBitFraction(random) * 359.0f;
    // Non-finite input would spread NaNs into the clipping and the mesh: nothing is placed.
    if (!(size > 0.0f) || !std::isfinite(size) || !std::isfinite(angle) || !finite(position) ||
        !finite(normal))
        return 0;

    Math::Vector3 n =
        Math::length(normal) > 1e-5f ? Math::normalize(normal) : Math::Vector3{0.0f, 1.0f, 0.0f};
    // Crossing with the up axis degenerates for a near-vertical normal, so when |n.y| is 0.9 or
    // more the x axis is used instead; either way t is a unit vector lying in the decal plane.
    const Math::Vector3 t = Math::normalize(std::fabs(n.y) < 0.9f ? Math::cross({0.0f, 1.0f, 0.0f}, n)
                                                                  : Math::cross({1.0f, 0.0f, 0.0f}, n));
    const float radians = angle * Math::kRadiansPerDegree;
    // Turns t about n by the angle. With v = n × u, (u, v, n) is a right-handed orthonormal frame,
    // and the square's corners lie at c ± k u ± k v.
    const Math::Vector3 u = t * std::cos(radians) + Math::cross(n, t) * std::sin(radians);
    const Math::Vector3 v = Math::cross(n, u);
    const float k = size * 0.5f;
    const Math::Vector3& c = position;

    auto mesh = std::make_unique<Renderer::Mesh>();
    const std::vector<CollisionTriangle>& triangles = world->collisionTriangles;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const CollisionTriangle& tri = triangles[i];
        // Separating-axis rejection against the cube of side `size` centred at c, done before the
        // costlier normal and clipping work.
        if (outside(tri.a.x, tri.b.x, tri.c.x, c.x - k, c.x + k) ||
            outside(tri.a.y, tri.b.y, tri.c.y, c.y - k, c.y + k) ||
            outside(tri.a.z, tri.b.z, tri.c.z, c.z - k, c.z + k))
            continue;
        // Degenerate triangles have no usable normal and are skipped.
        Math::Vector3 m = Math::cross(tri.b - tri.a, tri.c - tri.a);
        if (Math::length(m) < 1e-8f)
            continue;
        m = Math::normalize(m);
        float f = Math::dot(n, m);
        if (f < 0.0f) { // a triangle facing away still takes the decal, turned towards it
            m = m * -1.0f;
            f = -f;
        }
        // f is the cosine between the two normals, so triangles more than about 75.5 degrees off
        // the decal normal take no part.
        if (f < 0.25f)
            continue;
        Polygon polygon(3);
        polygon[0].position = tri.a;
        polygon[1].position = tri.b;
        polygon[2].position = tri.c;
        // Only triangles that have a floor colour entry are tinted; the rest keep the default
        // white of `Point`.
        if (i < world->floorColours.size()) {
            const std::array<float, 12>& colours = world->floorColours[i];
            for (size_t corner = 0; corner < 3; ++corner)
                for (size_t channel = 0; channel < 4; ++channel)
                    polygon[corner].colour[channel] = colours[corner * 4 + channel];
        }
        // The four planes at distance k along +u, -u, +v and -v cut away everything outside the
        // square's footprint, which extends without limit along n. Fewer than 3 corners means
        // nothing is left, so the remaining planes are skipped.
        for (const Math::Vector3& plane : {u, u * -1.0f, v, v * -1.0f}) {
            polygon = clipPolygon(polygon, c, plane, k);
            if (polygon.size() < 3)
                break;
        }
        if (polygon.size() < 3)
            continue;
        const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        for (const Point& point : polygon) {
            // Vertices are kept relative to c because the transform is a translation to c; this is
            // what lets `setScale` scale about the centre.
            const Math::Vector3 local = point.position - c;
            Renderer::MeshVertex vertex;
            vertex.position = local + m * kLift;
            vertex.normal = m;
            // A point at c + k u maps to k/size + 0.5 = 1. V is flipped, so c + k v maps to
            // texture v = 0.
            vertex.u = Math::dot(u, local) / size + 0.5f;
            vertex.v = 0.5f - Math::dot(v, local) / size;
            vertex.colour = {point.colour[0], point.colour[1], point.colour[2], 1.0f};
            mesh->vertices.push_back(vertex);
        }
        // A triangle clipped by half-planes stays convex, so a fan from the first corner covers it
        // exactly.
        for (uint32_t j = 2; j < polygon.size(); ++j)
            mesh->triangles.push_back({{base, base + j - 1, base + j}});
    }
    // When no triangle is covered, no record is made and no id is used up.
    if (mesh->triangles.empty())
        return 0;

    Renderer::fitBounds(*mesh);
    mesh->material.flags = kDecalMaterialFlags;
    mesh->material.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    mesh->material.texture = texture;
    mesh->tint = {1.0f, 1.0f, 1.0f, static_cast<float>(entry.opacity) / 255.0f};
    mesh->transform = Math::Matrix4::translation(c);
    mesh->shadeMode = 1;
    mesh->castsShadow = false;
    mesh->visible = true;

    // Eviction happens before the new mesh is added, so the deque never holds more than
    // kMaxDecals.
    if (decals.size() >= kMaxDecals) {
        removeMesh(decals.front());
        decals.pop_front();
    }
    // Ids start at 1 and only grow, which keeps 0 free to mean failure.
    const uint32_t id = nextId++;
    auto* added = static_cast<Renderer::Mesh*>(scene->add(std::move(mesh)));
    decals.push_back({id, added, c, u, v});
    return id;
}

bool Decals::setScale(uint32_t id, float factor) {
    for (Record& record : decals) {
        if (record.id != id)
            continue;
        const Math::Vector3& u = record.firstAxis;
        const Math::Vector3& v = record.secondAxis;
        const std::array<float, 3> a{u.x, u.y, u.z};
        const std::array<float, 3> b{v.x, v.y, v.z};
        // Builds I + (factor - 1)(a aᵀ + b bᵀ): components along u and v scale by `factor`, and
        // the normal component is unchanged. With factor 2, u maps to 2u while n stays n.
        Math::Matrix4 inPlane;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                inPlane.at(row, column) =
                    (row == column ? 1.0f : 0.0f) + (factor - 1.0f) * (a[size_t(row)] * a[size_t(column)] +
                                                                       b[size_t(row)] * b[size_t(column)]);
        // The transform is replaced, not multiplied, so calling with factor 2 twice leaves the
        // decal at 2.
        record.mesh->transform = Math::Matrix4::translation(record.centre) * inPlane;
        return true;
    }
    return false;
}

void Decals::removeMesh(const Record& record) {
    // A record without a mesh has nothing to release.
    if (!record.mesh)
        return;
    // The release does not wait for the GPU: it is safe because decals change only in the session's
    // update, between frames, after the previous frame's fence.
    if (renderer)
        renderer->releaseMesh(*record.mesh);
    if (scene)
        scene->remove(record.mesh->id);
}

Decals::Polygon Decals::clipPolygon(const Polygon& polygon, const Math::Vector3& point,
                                    const Math::Vector3& normal, float offset) {
    // Sutherland–Hodgman clipping against one plane. A corner is inside when its signed distance
    // past the offset is at most 0.
    Polygon out;
    out.reserve(polygon.size() + 2);
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& s = polygon[i];
        const Point& e = polygon[(i + 1) % polygon.size()];
        const float ds = Math::dot(s.position - point, normal) - offset;
        const float de = Math::dot(e.position - point, normal) - offset;
        const auto intersection = [&] {
            // With ds = -1 and de = 3 the crossing lies at t = 0.25 along the edge. RGB is
            // interpolated, and alpha is reset to 1.
            const float t = ds / (ds - de);
            Point p;
            p.position = s.position + (e.position - s.position) * t;
            for (size_t channel = 0; channel < 3; ++channel)
                p.colour[channel] = s.colour[channel] + (e.colour[channel] - s.colour[channel]) * t;
            p.colour[3] = 1.0f;
            return p;
        };
        if (ds <= 0.0f) {
            out.push_back(s);
            // A corner lying exactly on the plane is kept and adds no crossing. The test ds != de
            // keeps the division in `intersection` nonzero.
            if ((ds < 0.0f) != (de < 0.0f) && ds != de)
                out.push_back(intersection());
        } else if (de < 0.0f) {
            out.push_back(intersection());
        }
    }
    return out;
}

} // namespace Game
