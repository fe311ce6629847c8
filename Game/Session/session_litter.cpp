// Blown litter: the pieces' simulation on the level and their 32 quads in the scene.
#include "Game/Session/game_session.h"
#include "Game/Session/same_bits.h"
#include "Renderer/camera.h"
#include "Renderer/clump_meshes.h"
#include "Renderer/mesh.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <string>

namespace Game {

namespace {

// Flag word given unchanged to the material of each litter quad that litterQuad builds.
constexpr uint32_t kLitterMaterialFlags = 0x105809;

// Half-extents of one piece; updateLitter scales x into the transform's first column and z into
// its third.
struct HalfSize {
    float x;
    float z;
};
// Per picture: the four newspapers' base half-sizes in metres.
constexpr std::array<HalfSize, 4> kHalfSizes{
    {{0.15f, 0.07f}, {0.23f, 0.17f}, {0.15f, 0.15f}, {0.15f, 0.15f}}};

using Palette = std::array<std::array<uint8_t, 8>, 3>; // red, green, blue of eight pieces
// Indexed by palette, then colour channel, then a slot's index within its group of eight.
// updateLitter clamps the picture index to 2, so pictures 2 and 3 share the third palette.
constexpr std::array<Palette, 3> kPalettes{{
    {{{132, 102, 120, 96, 120, 94, 79, 120},
      {120, 120, 120, 96, 96, 105, 121, 98},
      {120, 102, 102, 120, 103, 120, 105, 98}}},
    {{{89, 89, 89, 89, 89, 89, 89, 89}, {89, 89, 89, 89, 89, 89, 89, 89}, {89, 89, 89, 89, 89, 89, 89, 89}}},
    {{{89, 124, 61, 22, 53, 19, 83, 89}, {90, 99, 47, 38, 71, 48, 82, 90}, {31, 29, 8, 24, 53, 19, 38, 31}}},
}};

// The palettes as tint components, worked out once.
using PaletteTints = std::array<std::array<float, 8>, 3>;
// Runs at compile time, dividing each byte by 255; for example 132 becomes about 0.518.
constexpr std::array<PaletteTints, 3> kPaletteTints = [] {
    std::array<PaletteTints, 3> tints{};
    for (size_t p = 0; p < kPalettes.size(); ++p)
        for (size_t c = 0; c < 3; ++c)
            for (size_t e = 0; e < 8; ++e)
                tints[p][c][e] = float(kPalettes[p][c][e]) / 255.0f;
    return tints;
}();

// A unit square in the ground plane, facing up.
std::unique_ptr<Renderer::Mesh> litterQuad(const Renderer::RgbaImage* texture) {
    // The corners lie at ±1 in x and z, so the transform's scaled columns become the piece's
    // half-sizes directly. The mesh starts hidden until updateLitter shows it.
    auto mesh = std::make_unique<Renderer::Mesh>();
    const struct {
        Math::Vector3 position;
        float u, v;
    } corners[] = {{{1, 0, 1}, 0, 0}, {{1, 0, -1}, 1, 0}, {{-1, 0, 1}, 0, 1}, {{-1, 0, -1}, 1, 1}};
    for (const auto& corner : corners) {
        Renderer::MeshVertex vertex;
        vertex.position = corner.position;
        vertex.normal = {0.0f, 1.0f, 0.0f};
        vertex.u = corner.u;
        vertex.v = corner.v;
        mesh->vertices.push_back(vertex);
    }
    // Corners 0-2-1 and 1-2-3 split the square along the diagonal from (1,0,-1) to (-1,0,1).
    mesh->triangles = {{{0, 2, 1}}, {{1, 2, 3}}};
    // Bounds are fitted after all four vertices are in, so they cover the whole ±1 square.
    Renderer::fitBounds(*mesh);
    mesh->material.flags = kLitterMaterialFlags;
    mesh->material.extraColours = {{{0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}}};
    mesh->material.texture = texture;
    mesh->tint = {1.0f, 1.0f, 1.0f, 1.0f};
    mesh->shadeMode = 2;
    mesh->castsShadow = false;
    // updateLitter turns each quad on only while its slot's fade is above zero.
    mesh->visible = false;
    return mesh;
}

} // namespace

// Collects what Litter::advance reads from the session: a ray test against level collision, the
// camera's position and view direction, the script-camera flag, the wind and the clock.
LitterWorld GameSession::litterWorld() const {
    LitterWorld world;
    world.rayTest = [this](const Math::Vector3& from, const Math::Vector3& to) {
        // A miss returns a default LitterRayHit. A hit becomes a point by stepping the fraction t
        // of the way from `from` to `to`.
        const CollisionWorld::RayHit hit = collision.raycastDetailed(from, to);
        if (!hit.hit)
            return LitterRayHit{};
        return LitterRayHit{from + (to - from) * hit.t, hit.normal, true};
    };
    world.centre = camera->position;
    // Unit view direction from yaw and pitch; yaw 0 and pitch 0 give (0,0,-1), looking down -z.
    world.forward = {-std::sin(camera->yaw) * std::cos(camera->pitch), std::sin(camera->pitch),
                     -std::cos(camera->yaw) * std::cos(camera->pitch)};
    world.cutsceneCamera = runtime->scriptCameraActive;
    world.wind = runtime->weatherWind();
    // Seconds become whole milliseconds, truncated through int64 and then narrowed to int32;
    // 12.3456 s gives 12345.
    world.clock = static_cast<int32_t>(static_cast<int64_t>(clock * 1000.0));
    return world;
}

// Steps the simulation, then copies each slot's state onto its quad. Nothing runs without a
// runtime or camera, or while a video plays.
void GameSession::updateLitter(float dt) {
    if (!runtime || !camera || videoPlaying())
        return;
    litter.enabled = runtime->litter;
    litter.advance(dt, litterWorld(), litterRandom);

    // The quads are made on the first update that passes the guard, and slot 0's pointer stands
    // for all of them. Slot i takes texture "newspaper0" followed by i/8+1, so each group of eight
    // slots shares one picture.
    if (!litterQuads[0]) {
        for (size_t i = 0; i < Litter::kSlots; ++i) {
            const Renderer::RgbaImage* texture = hud.art.find("newspaper0" + std::to_string(i / 8 + 1));
            litterQuads[i] = static_cast<Renderer::Mesh*>(scene.add(litterQuad(texture)));
        }
        // Clearing the cache makes every quad build its transform on first use.
        litterPlacements = {};
        std::cerr << "session: litter quads " << Litter::kSlots << "\n";
    }
    for (size_t i = 0; i < Litter::kSlots; ++i) {
        Renderer::Mesh& quad = *litterQuads[i];
        // A fade of 0 hides the quad. Otherwise fade/255 becomes the tint's alpha below.
        const int32_t fade = litter.fadeLevel(i, camera->position);
        quad.visible = fade > 0;
        if (!quad.visible)
            continue;
        const size_t picture = i / 8;
        const float spin = litter.items[i].spin;
        const Math::Vector3 origin = litter.shownPosition(i);
        std::optional<LitterPlacement>& placement = litterPlacements[i];
        // The transform is rebuilt only on first use, or when the spin or the shown position
        // differs bit for bit from the values it was last built from.
        if (!placement || !sameBits(placement->spin, spin) || !sameBits(placement->origin, origin)) {
            const HalfSize base = kHalfSizes[picture];
            // Each slot scales its picture's base size by 0.7 to 1.0 in steps of 0.1: x by i mod 4
            // and z by (i/2) mod 4. Slot 13 is picture 1 (0.23, 0.17). Its x factor is 0.8, giving
            // 0.184, and since 6 mod 4 = 2 its z factor is 0.9, giving 0.153.
            const float halfX = base.x * (0.7f + 0.1f * float(i % 4));
            const float halfZ = base.z * (0.7f + 0.1f * float((i / 2) % 4));
            Math::Matrix4 transform;
            // Column 0 is the quad's x axis turned by spin and scaled by halfX. Column 2 is the
            // perpendicular axis scaled by halfZ. Column 1 is the unscaled up axis and column 3
            // the translation. At spin 0, x maps to (0,0,halfX) and z to (halfZ,0,0).
            const Math::Vector3 columns[] = {
                Math::Vector3{std::sin(spin), 0.0f, std::cos(spin)} * halfX, Math::Vector3{0.0f, 1.0f, 0.0f},
                Math::Vector3{std::cos(spin), 0.0f, -std::sin(spin)} * halfZ, origin};
            // Only the top three rows are written; the bottom row stays as the Matrix4 was
            // constructed.
            for (int column = 0; column < 4; ++column) {
                transform.at(0, column) = columns[column].x;
                transform.at(1, column) = columns[column].y;
                transform.at(2, column) = columns[column].z;
            }
            quad.transform = transform;
            placement = LitterPlacement{spin, origin};
        }
        // Pictures 2 and 3 both use palette 2. The entry is the slot's position within its group
        // of eight.
        const PaletteTints& tints = kPaletteTints[std::min<size_t>(picture, 2)];
        const size_t entry = i % 8;
        quad.tint = {tints[0][entry], tints[1][entry], tints[2][entry], float(fade) / 255.0f};
    }
}

} // namespace Game
