/*
 * Drives FrameBuilder::build on small hand-made scenes and checks its output lists: lamp shadow
 * slots and matrices, shared bone palettes, the lamp shadow hash, bounding spheres, the byte
 * layout of push blocks and light records, material flag routing and skipped meshes. It also
 * checks the Frustum sphere test and the shadow caster predicates directly. FakeResources answers
 * the DrawResources calls from CPU data, so build runs without a device. Each test builds a Scene
 * through the add helpers, calls build, then reads fields of builder.
 */
#include "Renderer/frame_builder.h"
#include "Renderer/light.h"
#include "Renderer/material_cache.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/shadow_pass.h"
#include "tests/support/math_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace {

using Renderer::DrawItem;
using Renderer::FrameBuilder;
using Renderer::GpuMatrix;
using Renderer::Light;
using Renderer::Mesh;
using Renderer::Scene;

using TestSupport::kIdentity;

// Buffers made on the CPU only: the skinned flag follows the mesh, as the material cache's does.
class FakeResources : public Renderer::DrawResources {
public:
    // Entries are keyed by mesh address, so repeated calls for one mesh return the same entry with
    // its fields rewritten; indexCount is three per triangle, so one triangle gives 3.
    const Renderer::MeshBuffers& meshBuffers(const Mesh& mesh) override {
        Renderer::MeshBuffers& buffers = meshes[&mesh];
        buffers.skinned = mesh.skinned;
        buffers.indexCount = uint32_t(mesh.triangles.size() * 3);
        buffers.entityId = mesh.id;
        return buffers;
    }
    VkDescriptorSet materialSet(const Renderer::RgbaImage* image) override {
        // Any image maps to one fixed handle and a null image maps to kFallbackSet, so tests can
        // tell from the handle whether a material image was used.
        return image ? reinterpret_cast<VkDescriptorSet>(uintptr_t(0x2000)) : kFallbackSet;
    }

    static inline const VkDescriptorSet kFallbackSet = reinterpret_cast<VkDescriptorSet>(uintptr_t(0x1000));
    std::map<const Mesh*, Renderer::MeshBuffers> meshes;
};

// A single triangle keeps the mesh from being skipped; the painted-shadow test shows that a mesh
// with its triangles cleared produces no draw item.
Mesh* addMesh(Scene& scene) {
    auto mesh = std::make_unique<Mesh>();
    mesh->vertices.resize(3);
    mesh->triangles.push_back({{0, 1, 2}});
    return static_cast<Mesh*>(scene.add(std::move(mesh)));
}

// Returns the scene-held pointer so a test can change the lamp after adding it; intensity 1 and
// range 10 make it a shining lamp by default.
Light* addSpot(Scene& scene, Math::Vector3 position, Math::Vector3 direction, bool castsShadow = true) {
    auto light = std::make_unique<Light>();
    light->lightType = Light::kSpot;
    light->position = position;
    light->direction = direction;
    light->innerAngle = 0.3f;
    light->outerAngle = 0.5f;
    light->intensity = 1.0f;
    light->range = 10.0f;
    light->castsShadow = castsShadow;
    return static_cast<Light*>(scene.add(std::move(light)));
}

// Clip position of a world point through a column-major matrix.
std::array<float, 4> project(const GpuMatrix& m, Math::Vector3 p) {
    // Row r of the result sums column entries m[4*c + r], and the fourth component is w, so
    // callers divide by out[3] to get normalised coordinates.
    std::array<float, 4> out{};
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
    return out;
}

struct Built {
    FakeResources resources;
    FrameBuilder builder;
    void build(const Scene& scene) { builder.build(scene, resources); }
};

TEST(FrameBuilder, LampShadowSlotsGoToTheFirstSixteenShiningShadowedSpots) {
    for (bool sunShadows : {true, false}) {
        SCOPED_TRACE(sunShadows);
        Scene scene;
        scene.sunShadows = sunShadows;
        // The zero-intensity lamp yields no light record, so the records start with the 17
        // shadowed spots and end with the unshadowed one, 18 in all.
        addSpot(scene, {}, {0, -1, 0})->intensity = 0.0f; // no record, no slot
        for (int i = 0; i < 17; ++i)
            addSpot(scene, {float(i), 5, 0}, {0, -1, 0});
        addSpot(scene, {0, 5, 0}, {0, -1, 0}, false);
        Built frame;
        frame.build(scene);

        ASSERT_EQ(frame.builder.lights.size(), 18u);
        for (size_t i = 0; i < 18; ++i) {
            SCOPED_TRACE(i);
            const Renderer::LightRecord& light = frame.builder.lights[i];
            // With sun shadows on, records 0 to 15 get slots equal to their index; the seventeenth
            // shadowed spot and the final lamp get -1 and an identity matrix. With sun shadows
            // off, no lamp is slotted.
            bool slotted = sunShadows && i < 16;
            EXPECT_EQ(light.shadowSlot, slotted ? float(i) : -1.0f);
            EXPECT_EQ(light.shadowMatrix == kIdentity, !slotted);
        }
        EXPECT_EQ(frame.builder.shadowedLampCount, sunShadows ? 16u : 0u);
    }
}

TEST(FrameBuilder, LampShadowProjectionClampsTheConeAndFarPlane) {
    struct Case {
        float outerAngle;
        float range;
        float angle;
        float farPlane;
    };
    // The expected full cone is twice outerAngle plus 0.1, so 0.5 gives 1.1; 1.6 would give 3.3
    // and is capped at 170 degrees. The far plane is the range, but never below 0.2.
    const Case cases[] = {
        {1.6f, 0.1f, 2.9670596f, 0.2f}, // 3.3 rad clamped to 170 degrees; far plane at least 0.2
        {0.5f, 10.0f, 1.1f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outerAngle);
        Scene scene;
        // Looking down -Z from the origin the view is the identity, leaving the projection alone.
        Light* light = addSpot(scene, {}, {0, 0, -3});
        light->outerAngle = c.outerAngle;
        light->range = c.range;
        Built frame;
        frame.build(scene);
        const GpuMatrix& m = frame.builder.lights[0].shadowMatrix;
        // f is the cotangent of the half angle, the usual perspective scale, so the 1.1 rad case
        // expects about 1.6.
        float f = 1.0f / std::tan(c.angle / 2.0f);
        EXPECT_NEAR(m[0], f, 1e-4f);
        EXPECT_NEAR(m[5], f, 1e-4f); // Y not flipped
        // These terms map the near plane at 0.1 to depth 0 and the far plane to depth 1, which the
        // projected points below then confirm.
        EXPECT_NEAR(m[10], c.farPlane / (0.1f - c.farPlane), 1e-4f);
        EXPECT_NEAR(m[11], -1.0f, 1e-6f);
        EXPECT_NEAR(m[14], -(c.farPlane * 0.1f) / (c.farPlane - 0.1f), 1e-4f);
        auto nearPoint = project(m, {0, 0, -0.1f});
        auto farPoint = project(m, {0, 0, -c.farPlane});
        EXPECT_NEAR(nearPoint[2] / nearPoint[3], 0.0f, 1e-4f);
        EXPECT_NEAR(farPoint[2] / farPoint[3], 1.0f, 1e-4f);
    }
}

TEST(FrameBuilder, LampShadowViewLooksAlongTheLampForEveryDirection) {
    struct Case {
        Math::Vector3 direction;
        Math::Vector3 upInImage; // a world direction that must come out as +Y on the map
    };
    const Case cases[] = {
        {{0, -1, 0}, {0, 0, 1}}, // straight down: (0, 0, 1) is up
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}}, // no direction: straight down
    };
    for (const Case& c : cases) {
        // x + 10y gives each case its own trace value.
        SCOPED_TRACE(c.direction.x + 10 * c.direction.y);
        Scene scene;
        Math::Vector3 position{2, 5, -1};
        addSpot(scene, position, c.direction);
        Built frame;
        frame.build(scene);
        const Renderer::LightRecord& light = frame.builder.lights[0];
        Math::Vector3 forward =
            Math::length(c.direction) > 0 ? Math::normalize(c.direction) : Math::Vector3{0, -1, 0};
        // The record holds the normalised direction exactly, so {1, 0, 0} and the fallback compare
        // equal without tolerance.
        EXPECT_EQ(light.direction[0], forward.x);
        EXPECT_EQ(light.direction[1], forward.y);
        // A point four metres along the lamp lands at the centre of the map, with a depth inside
        // (0, 1) because the range is 10.
        auto ahead = project(light.shadowMatrix, position + forward * 4.0f);
        EXPECT_NEAR(ahead[0] / ahead[3], 0.0f, 1e-4f);
        EXPECT_NEAR(ahead[1] / ahead[3], 0.0f, 1e-4f);
        EXPECT_GT(ahead[2] / ahead[3], 0.0f);
        EXPECT_LT(ahead[2] / ahead[3], 1.0f);
        // Adding upInImage must move the point only towards +Y on the map, which pins the view's
        // roll; for a lamp pointing straight down, world +Z comes out as image up.
        auto above = project(light.shadowMatrix, position + forward * 4.0f + c.upInImage);
        EXPECT_GT(above[1] / above[3], 0.1f);
        EXPECT_NEAR(above[0] / above[3], 0.0f, 1e-4f);
    }
}

// The palette layout: first and second share one pose, so both start at bone 0. The mesh with no
// pose and the one whose pose has no bones each get their own block of 256 identity matrices, at 3
// and at 3 + 256, for a total of 3 + 256 + 256.
TEST(FrameBuilder, SkinPalettesAreSharedPerPoseAndIdentityWithoutOne) {
    Scene scene;
    auto pose = std::make_shared<Renderer::SkinPose>();
    pose->bones.resize(3);
    pose->bones[1] = Math::Matrix4::translation({1, 2, 3});
    auto emptyPose = std::make_shared<Renderer::SkinPose>();
    Mesh* first = addMesh(scene);
    Mesh* noPose = addMesh(scene);
    Mesh* second = addMesh(scene);
    Mesh* empty = addMesh(scene);
    for (Mesh* mesh : {first, noPose, second, empty})
        mesh->skinned = true;
    first->skinPose = pose;
    second->skinPose = pose;
    empty->skinPose = emptyPose;
    first->transform = Math::Matrix4::translation({5, 0, 0}); // ignored when skinned
    first->hasBounds = true;

    Built frame;
    for (int round = 0; round < 2; ++round) { // the lists are rebuilt, not appended to
        frame.build(scene);
        const auto& items = frame.builder.drawItems;
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0].push.firstBone, 0);
        EXPECT_EQ(items[1].push.firstBone, 3);
        EXPECT_EQ(items[2].push.firstBone, 0);
        EXPECT_EQ(items[3].push.firstBone, 3 + 256);
        ASSERT_EQ(frame.builder.boneMatrices.size(), 3u + 256u + 256u);
        EXPECT_EQ(frame.builder.boneMatrices[1], pose->bones[1].m); // copied unchanged
        for (size_t i = 3; i < frame.builder.boneMatrices.size(); ++i)
            ASSERT_EQ(frame.builder.boneMatrices[i], kIdentity) << i;
        for (const DrawItem& item : items) {
            EXPECT_EQ(item.skinned, 1);
            // Skinned items are marked as dynamic casters; they get no sphere even with hasBounds
            // set, and an identity model even with a transform.
            EXPECT_EQ(item.dynamicCaster, 1);
            EXPECT_EQ(item.sphereRadius, -1.0f);
            EXPECT_EQ(item.push.model, kIdentity);
        }
    }
}

TEST(FrameBuilder, LampShadowHashFollowsLampsAndStaticCasters) {
    Scene scene;
    Light* lamp = addSpot(scene, {0, 5, 0}, {0, -1, 0});
    Mesh* caster = addMesh(scene);
    Mesh* mover = addMesh(scene);
    mover->dynamicShadow = true;
    addMesh(scene)->castsShadow = false;

    Built frame;
    frame.build(scene);
    // A second build of an unchanged scene must give the same hash.
    const uint64_t steady = frame.builder.lampShadowHash;
    frame.build(scene);
    EXPECT_EQ(frame.builder.lampShadowHash, steady);

    struct Change {
        const char* what;
        std::function<void()> apply, undo;
        bool changes;
    };
    // Moving, turning, widening or unslotting the lamp, and hiding a static caster, must change
    // the hash; hiding a dynamic caster or recolouring the lamp must not.
    const Change changes[] = {
        {"lamp moves", [&] { lamp->position.x = 0.5f; }, [&] { lamp->position.x = 0.0f; }, true},
        {"lamp turns",
         [&] {
             lamp->direction = {0, -1, 0.5f};
         },
         [&] {
             lamp->direction = {0, -1, 0};
         },
         true},
        {"cone widens", [&] { lamp->outerAngle = 0.7f; }, [&] { lamp->outerAngle = 0.5f; }, true},
        {"slot lost", [&] { lamp->castsShadow = false; }, [&] { lamp->castsShadow = true; }, true},
        {"static caster hidden", [&] { caster->visible = false; }, [&] { caster->visible = true; }, true},
        {"dynamic caster hidden", [&] { mover->visible = false; }, [&] { mover->visible = true; }, false},
        {"lamp colour",
         [&] {
             lamp->colour = {1, 0, 0, 1};
         },
         [&] { lamp->colour = {}; }, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        frame.build(scene);
        EXPECT_EQ(frame.builder.lampShadowHash != steady, change.changes);
        change.undo();
        frame.build(scene);
        // Undoing a change must restore the exact value, so the hash depends only on the current
        // scene and not on what came before.
        EXPECT_EQ(frame.builder.lampShadowHash, steady);
    }

    // Without lamps or casters the hash is the seed with eight zero bytes folded in.
    Scene empty;
    frame.build(empty);
    uint64_t expected = Renderer::kLampShadowHashSeed;
    for (int i = 0; i < 8; ++i)
        expected = expected * 0x100000001b3ull;
    EXPECT_EQ(frame.builder.lampShadowHash, expected);
}

TEST(Frustum, SpheresJustInsideAndJustOutsideEachPlane) {
    // A camera at the origin looking down -Z with a 90-degree square view: the side planes are
    // x = +-(-z) and y = +-(-z); the near plane is z = -1, the far plane z = -11.
    Math::Matrix4 projection;
    projection.m.fill(0.0f);
    float n = 1.0f, f = 11.0f;
    projection.at(0, 0) = 1.0f;
    // The -1 flips Y, and the two depth terms below map z = -1 to depth 0 and z = -11 to depth 1.
    projection.at(1, 1) = -1.0f;
    projection.at(2, 2) = f / (n - f);
    projection.at(2, 3) = -(f * n) / (f - n);
    projection.at(3, 2) = -1.0f;
    // fromViewProjection takes the transposed (GPU) layout, the same form FrameBuilder passes it.
    Renderer::Frustum frustum = Renderer::Frustum::fromViewProjection(projection.transposed().m);

    // The side plane x = -z has unit normal (1, 0, 1)/sqrt(2), so the centre (6, 0, -5) sits one
    // unit past x = 5 and (6 - 5) * s from the plane. A radius of 0.99s is outside it and 1.01s
    // reaches in.
    const float s = std::sqrt(0.5f); // distance from a side plane per unit of offset
    struct Case {
        std::array<float, 3> centre;
        float radius;
        bool visible;
    };
    const Case cases[] = {
        {{0, 0, -5}, 1.0f, true},          {{6.0f, 0, -5}, 0.99f * s, false}, // right of x = 5 by one unit
        {{6.0f, 0, -5}, 1.01f * s, true},  {{-6.0f, 0, -5}, 0.99f * s, false},
        {{0, 6.0f, -5}, 0.99f * s, false}, {{0, -6.0f, -5}, 1.01f * s, true},
        {{0, 0, 0.5f}, 1.4f, false},                                      // behind the near plane by 1.5
        {{0, 0, 0.5f}, 1.6f, true},        {{0, 0, -13.0f}, 1.9f, false}, // beyond the far plane by 2
        {{0, 0, -13.0f}, 2.1f, true},      {{0, 0, 500.0f}, -1.0f, true}, // no sphere: never culled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre[0] + 10 * c.centre[1] + 100 * c.centre[2] + c.radius);
        DrawItem item;
        item.sphereCentre = c.centre;
        item.sphereRadius = c.radius;
        // A negative radius means no sphere, and such an item is visible wherever it is, even at z
        // = 500.
        EXPECT_EQ(Renderer::Frustum::sphereVisible(frustum, item), c.visible);
    }
}

TEST(FrameBuilder, BoundingSpheresFollowTheTransform) {
    Scene scene;
    Mesh* scaled = addMesh(scene);
    scaled->hasBounds = true;
    scaled->boundsMin = {-1, -2, -2};
    // The box's half-diagonal is sqrt(1 + 4 + 4) = 3.
    scaled->boundsMax = {1, 2, 2}; // half-diagonal 3
    scaled->transform = Math::Matrix4::translation({10, 0, 0}) * Math::Matrix4::scale({1, 2, 1});
    Mesh* unbounded = addMesh(scene);
    unbounded->transform = Math::Matrix4::translation({4, 0, 0});

    Built frame;
    frame.build(scene);
    const DrawItem& item = frame.builder.drawItems[0];
    // The local radius 3 is multiplied by the transform's scale; the largest axis scale here is 2,
    // giving 6. The box centre (0, 0, 0) moves to (10, 0, 0).
    EXPECT_FLOAT_EQ(item.sphereRadius, 6.0f);
    EXPECT_EQ(item.sphereCentre, (std::array<float, 3>{10, 0, 0}));
    EXPECT_EQ(item.push.model, scaled->transform.transposed().m);
    EXPECT_EQ(item.push.model[12], 10.0f); // translation in the fourth column
    // Without hasBounds the item gets no sphere, whatever its transform.
    EXPECT_EQ(frame.builder.drawItems[1].sphereRadius, -1.0f);
}

TEST(FrameRecords, PushBlockAndLightRecordBytes) {
    Scene scene;
    Mesh* mesh = addMesh(scene);
    mesh->material.flags = 0x8000;
    mesh->material.colour = {0.1f, 0.2f, 0.3f, 0.4f};
    mesh->tint = {0.5f, 0.6f, 0.7f, 0.8f};
    mesh->shadeMode = 2;
    mesh->transform = Math::Matrix4::translation({7, 8, 9});
    auto point = std::make_unique<Light>();
    point->position = {1, 2, 3};
    point->range = 4;
    point->colour = {0.25f, 0.5f, 0.75f, 9.0f};
    point->intensity = 2;
    point->direction = {0, 0, 3};
    point->mask = 3;
    scene.add(std::move(point));

    Built frame;
    frame.build(scene);

    // Reading through memcpy at byte offsets checks the layout the shaders see, independent of
    // field names and without aliasing casts.
    auto floatAt = [](const void* record, size_t offset) {
        float value;
        std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, 4);
        return value;
    };
    auto intAt = [](const void* record, size_t offset) {
        int32_t value;
        std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, 4);
        return value;
    };
    const Renderer::DrawPushBlock& push = frame.builder.drawItems[0].push;
    // The model matrix is in bytes 0 to 63, so the translation 7, 8, 9 is at 48, 52, 56. shadeMode
    // 2 reads back as 2.0 at 76, material colour is at 80 to 92, tint at 96 to 108, and the last
    // four words are zero integers.
    const std::pair<size_t, float> pushFloats[] = {
        {0, 1.0f},  {48, 7.0f}, {52, 8.0f}, {56, 9.0f}, {60, 1.0f}, {64, 0.0f},  {68, 0.85f},
        {72, 1.0f}, {76, 2.0f}, {80, 0.1f}, {92, 0.4f}, {96, 0.5f}, {108, 0.8f},
    };
    for (auto [offset, value] : pushFloats)
        EXPECT_EQ(floatAt(&push, offset), value) << offset;
    EXPECT_EQ(intAt(&push, 112), 0);
    EXPECT_EQ(intAt(&push, 116), 0);
    EXPECT_EQ(intAt(&push, 120), 0);
    EXPECT_EQ(intAt(&push, 124), 0);

    const Renderer::LightRecord& light = frame.builder.lights[0];
    // Position and range fill bytes 0 to 12. Byte 28 carries the intensity 2 rather than the
    // colour's alpha of 9. The direction (0, 0, 3) is stored normalised at 32 to 40, the mask 3
    // appears as a float at 56, and the shadow matrix at 64 to 127 is identity for this non-spot
    // light.
    const std::pair<size_t, float> lightFloats[] = {
        {0, 1.0f},  {4, 2.0f},  {8, 3.0f},  {12, 4.0f},  {16, 0.25f}, {24, 0.75f},
        {28, 2.0f}, {32, 0.0f}, {40, 1.0f}, {44, -2.0f}, {48, 1.0f},  {52, -1.0f},
        {56, 3.0f}, {60, 0.0f}, {64, 1.0f}, {84, 1.0f},  {124, 1.0f}, {68, 0.0f},
    };
    for (auto [offset, value] : lightFloats)
        EXPECT_EQ(floatAt(&light, offset), value) << offset;
}

TEST(FrameBuilder, MaterialFlagsRouteTranslucencyAndAlpha) {
    struct Case {
        uint32_t flags;
        uint8_t translucent;
        uint8_t additive;
        float alphaFlag;
    };
    const Case cases[] = {
        {0x101829, 0, 0, 0.0f}, {0x8000, 0, 0, 1.0f}, {0x4000, 1, 0, 1.0f},
        {0x400, 1, 1, 1.0f},    {0x4400, 1, 1, 1.0f}, {0x200 | 0x800 | 0x2000, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Scene scene;
        addMesh(scene)->material.flags = c.flags;
        Built frame;
        frame.build(scene);
        const DrawItem& item = frame.builder.drawItems[0];
        EXPECT_EQ(item.translucent, c.translucent);
        EXPECT_EQ(item.additive, c.additive);
        EXPECT_EQ(item.push.alphaFlag, c.alphaFlag);
        // No material image is set, so every case binds the fallback set.
        EXPECT_EQ(item.materialSet, FakeResources::kFallbackSet);
    }
}

TEST(FrameBuilder, PaintedShadowsAndSkippedMeshes) {
    struct Case {
        uint32_t lightingMode;
        bool sunShadows;
        bool paintedDrawn;
    };
    const Case cases[] = {
        {0, true, true},  {1, true, false}, {2, true, true},  {3, true, false},
        {0, false, true}, {1, false, true}, {2, false, true}, {3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lightingMode * 10 + c.sunShadows);
        Scene scene;
        scene.lightingMode = c.lightingMode;
        scene.sunShadows = c.sunShadows;
        addMesh(scene)->paintedShadow = true;
        addMesh(scene)->visible = false;
        addMesh(scene)->triangles.clear();
        // The hidden mesh, the mesh with no triangles and the null entity never yield a draw item,
        // so the count is 0 or 1.
        scene.entities.push_back(nullptr);
        Built frame;
        frame.build(scene);
        EXPECT_EQ(frame.builder.drawItems.size(), c.paintedDrawn ? 1u : 0u);
    }
}

TEST(ShadowCasters, RoutingByFlags) {
    struct Case {
        uint8_t castsShadow, translucent, additive, skinned;
        bool depth, tint;
    };
    // A translucent static caster only tints shadows. Additive or skinned translucent casters cast
    // full depth, and with castsShadow at 0 an item is neither kind of caster.
    const Case cases[] = {
        {1, 0, 0, 0, true, false}, // opaque
        {1, 1, 0, 0, false, true}, // translucent static: tint only
        {1, 1, 1, 0, true, false}, // additive: full shadow
        {1, 1, 0, 1, true, false}, // translucent skinned: full shadow
        {0, 0, 0, 0, false, false}, {0, 1, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.castsShadow * 1000 + c.translucent * 100 + c.additive * 10 + c.skinned);
        DrawItem item;
        item.castsShadow = c.castsShadow;
        item.translucent = c.translucent;
        item.additive = c.additive;
        item.skinned = c.skinned;
        EXPECT_EQ(Renderer::isDepthCaster(item), c.depth);
        EXPECT_EQ(Renderer::isTintCaster(item), c.tint);
    }
}

} // namespace
