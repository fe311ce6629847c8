/*
 * Tests how a character is built from a model clump. It covers bone parents read from hierarchy
 * flags, bind and rest matrices, the up axis, scale and placement, rigid and skinned meshes,
 * material groups with their textures, failure messages, and loading from files with a texture
 * dictionary beside the model. Most tests put a clump made in memory into a library and call load,
 * which captures the log. The test checks the bone tables, matrices and meshes the character keeps
 * and the exact text it prints. The last part writes real model and dictionary files and loads
 * them by path.
 */
#include "Game/Characters/character.h"
#include "Game/Characters/dff_library.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "tests/support/rw_writer.h"
#include "tests/support/temp_dir.h"

#include "tests/Game/Characters/dff_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Assets::DffBone;
using Assets::DffClump;
using Assets::DffGeometry;
using Game::Character;

// The hierarchy flag bits of a bone: push keeps the bone as a parent for later siblings, pop
// returns to a parent kept earlier.
constexpr int32_t kPush = 2;
constexpr int32_t kPop = 1;

// Stored order: right, up, at, position columns with their fourth components.
Assets::RwMatrix storedTranslation(float x, float y, float z) {
    // The translation sits in the last four stored values, which are the position column.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// All three matrices are built from one position, and the inverse bind is the opposite
// translation, so each bone's bind pose agrees with its model matrix.
DffBone bone(int32_t id, int32_t flags, Math::Vector3 at = {}) {
    DffBone b;
    b.nodeId = id;
    b.nodeFlags = flags;
    b.localMatrix = storedTranslation(at.x, at.y, at.z);
    b.modelMatrix = storedTranslation(at.x, at.y, at.z);
    b.inverseBindMatrix = storedTranslation(-at.x, -at.y, -at.z);
    return b;
}

using TestFixture::vertex;

// A clump of one atomic over the given geometry.
DffClump clumpOf(DffGeometry geometry, std::vector<DffBone> bones = {}) {
    // The atomic's geometry is shared and const, so several clumps could use the same geometry.
    DffClump c;
    c.atomics.push_back({std::make_shared<const DffGeometry>(std::move(geometry)), "body"});
    c.bones = std::move(bones);
    return c;
}

// A two-triangle quad from (0, 0, 0) to (w, h, 0), one material.
DffGeometry quad(float w, float h, std::string texture = "") {
    DffGeometry g;
    g.vertices = {vertex(0, 0, 0), vertex(w, 0, 0), vertex(w, h, 0), vertex(0, h, 0)};
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    g.materials = {{{1, 1, 1, 1}, std::move(texture)}};
    return g;
}

// A library held in memory: the first clump answers the empty name.
struct Loaded {
    // The scene and library live beside the character, so the meshes the load puts into the scene
    // outlive the call to load.
    std::shared_ptr<Character> character = std::make_shared<Character>();
    Renderer::Scene scene;
    Game::DffLibrary library;
    std::string log;
    bool ok = false;
};

// The clump is moved into the library, and an empty clump name picks it. A default modelPath of
// "mem.dff" gives the log lines a fixed name.
std::unique_ptr<Loaded> load(DffClump clump, Character::LoadOptions options = {},
                             Renderer::TextureStore* store = nullptr) {
    auto out = std::make_unique<Loaded>();
    out->library.path = "mem.dff";
    out->library.clumps.push_back(std::move(clump));
    if (options.modelPath.empty())
        options.modelPath = "mem.dff";
    options.library = &out->library;
    // One empty store serves every call that passes none, so its address stays valid for the
    // characters that keep it.
    static Renderer::TextureStore empty;
    options.textures = store ? store : &empty;
    testing::internal::CaptureStderr();
    out->ok = out->character->load(options, out->scene);
    out->log = testing::internal::GetCapturedStderr();
    return out;
}

Math::Vector3 apply(const Math::Matrix4& m, Math::Vector3 p) {
    return m.transformPoint(p);
}

void expectNear(Math::Vector3 got, Math::Vector3 want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(CharacterLoad, DefaultState) {
    Character c;
    EXPECT_FALSE(c.hasMeshes);
    EXPECT_FALSE(c.skinned);
    EXPECT_EQ(c.boneCount, 0u);
    EXPECT_EQ(c.world, Math::Matrix4::identity());
    EXPECT_EQ(c.modelFix, Math::Matrix4::identity());
    EXPECT_EQ(c.loadInverse, Math::Matrix4::identity());
    EXPECT_EQ(c.scale, 1.0f);
    EXPECT_EQ(c.rootIndex, -1);
    EXPECT_EQ(c.rootParentIndex, -1);
    EXPECT_EQ(c.upAxis, 1);
    ASSERT_NE(c.skinPose, nullptr);
    EXPECT_TRUE(c.skinPose->bones.empty());
    EXPECT_TRUE(c.textures.entries.empty());
}

TEST(CharacterLoad, ParentsFromHierarchyFlags) {
    struct Case {
        const char* name;
        std::vector<int32_t> flags;
        std::vector<int32_t> parents;
    } cases[] = {
        {"0, push, pop, 0: bones 1 and 3 are siblings under 0", {0, kPush, kPop, 0}, {-1, 0, 1, 0}},
        {"no hierarchy: a chain", {0, 0, 0}, {-1, 0, 1}},
        {"push and pop on one bone", {0, kPush | kPop, 0}, {-1, 0, 0}},
        {"pops past the stack keep the chain", {kPop, kPop, 0}, {-1, 0, 1}},
    };
    // Case one traced: bone 0 has no parent; bone 1 pushes, so bone 2 hangs under it; bone 2 pops,
    // so bone 3 goes back under bone 0. Without flags each bone takes the one before it as parent.
    // Pops with nothing pushed keep the chain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DffBone> bones;
        for (size_t i = 0; i < c.flags.size(); ++i)
            bones.push_back(bone(static_cast<int32_t>(i + 1), c.flags[i]));
        auto l = load(clumpOf(quad(1, 1), bones));
        EXPECT_EQ(l->character->parent, c.parents);
        EXPECT_EQ(l->character->boneCount, c.flags.size());
    }
}

TEST(CharacterLoad, BindAndRestTransforms) {
    // Bone 1 at (1, 2, 3) under bone 0 at (0, 1, 0): its rest transform is the difference.
    std::vector<DffBone> bones = {bone(5, kPush, {0, 1, 0}), bone(0x12345, 0, {1, 2, 3})};
    // Bone 1's local matrix is set to (7, 8, 9), a value no model difference gives, so the
    // frame-local option can be told apart.
    bones[1].localMatrix = storedTranslation(7, 8, 9);
    auto l = load(clumpOf(quad(1, 1), bones));
    const Character& c = *l->character;
    // Ids keep only their low 16 bits: 0x12345 becomes 0x2345.
    EXPECT_EQ(c.boneId, (std::vector<int16_t>{5, 0x2345})); // the low 16 bits
    // Stored column c, component r is element (r, c): the translation lands in 3, 7, 11.
    EXPECT_EQ(c.inverseBind[1][3], -1.0f);
    EXPECT_EQ(c.inverseBind[1][7], -2.0f);
    EXPECT_EQ(c.inverseBind[1][11], -3.0f);
    expectNear(apply(c.restLocal[0], {}), {0, 1, 0});
    // By default rest is derived from model matrices: (1, 2, 3) - (0, 1, 0) = (1, 1, 3).
    expectNear(apply(c.restLocal[1], {}), {1, 1, 3});

    Character::LoadOptions frameLocal;
    frameLocal.frameLocalRest = true;
    auto f = load(clumpOf(quad(1, 1), bones), frameLocal);
    // With frameLocalRest the file's local matrix is used as it stands.
    expectNear(apply(f->character->restLocal[1], {}), {7, 8, 9});
}

TEST(CharacterLoad, RootBoneUnderATopLevelBoneUsesThePlainScale) {
    // A Z-up model: automatic up axis would turn and lift it, the root bone's rule keeps only the scale.
    DffGeometry tall;
    // The geometry is 1 × 1 across and 4 tall in z, so z is the up axis, and a target height of 8
    // gives a scale of 2.
    tall.vertices = {vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 4)};
    tall.triangles = {{0, 1, 2, 0}};
    Character::LoadOptions options;
    options.autoUpAxis = true;
    options.centre = true;
    options.targetHeight = 8;
    options.offset = {10, 20, 30};
    // Bone id 1000 at index 1, under the top-level bone at index 0, is taken as the root, so
    // modelFix is a plain scale and world is only the offset: (1, 1, 1) × 2 + (10, 20, 30) = (12,
    // 22, 32).
    auto l = load(clumpOf(tall, {bone(1, kPush), bone(1000, 0), bone(3, 0)}), options);
    const Character& c = *l->character;
    EXPECT_EQ(c.rootIndex, 1);
    EXPECT_EQ(c.rootParentIndex, 0);
    EXPECT_EQ(c.upAxis, 2);
    EXPECT_FLOAT_EQ(c.scale, 2.0f);
    // liftY is half the scaled height: 8 / 2 = 4.
    EXPECT_FLOAT_EQ(c.liftY, 4.0f); // kept, though the plain placement does not use it
    EXPECT_EQ(c.modelFix, Math::Matrix4::scale({2, 2, 2}));
    expectNear(apply(c.world, {1, 1, 1}), {12, 22, 32});

    // A root bone whose parent has a parent keeps the turned, lifted placement.
    auto deep = load(clumpOf(tall, {bone(1, 0), bone(2, 0), bone(1000, 0)}), options);
    EXPECT_EQ(deep->character->rootIndex, 2);
    EXPECT_EQ(deep->character->rootParentIndex, -1);
    // The centre of the top face, (0.5, 0.5, 4), ends up straight above the offset at the target
    // height: y = 20 + 8.
    expectNear(apply(deep->character->world, {0.5f, 0.5f, 4}), {10, 20 + 8, 30});
}

TEST(CharacterLoad, UpAxisAndScale) {
    struct Case {
        const char* name;
        std::vector<Assets::DffVertex> vertices;
        float targetHeight;
        int32_t upAxis;
        float scale;
        Math::Vector3 probe;      // a file point
        Math::Vector3 probeFixed; // where modelFix puts it
    } cases[] = {
        {"Z largest stands up",
         {vertex(-0.25f, -0.25f, -1), vertex(0.25f, 0.25f, 1)},
         0,
         2,
         1,
         {0, 0, 1},
         {0, 1, 0}},
        {"equal extents choose X", {vertex(0, 0, 0), vertex(2, 2, 2)}, 0, 0, 1, {2, 1, 1}, {0, 1, 0}},
        {"Y largest stays", {vertex(0, 0, 0), vertex(1, 3, 1)}, 6, 1, 2, {1, 3, 1}, {1, 3, 1}},
        {"tiny extents take 1 as the largest",
         {vertex(0, 0, 0), vertex(1e-7f, 0, 0)},
         5,
         0,
         5,
         {0, 0, 0},
         {0, 0, 0}},
    };
    // In the cases, z with extents 0.5, 0.5 and 2 becomes the up axis; equal extents favour x; y
    // at 3 tall with target 6 gives scale 2; and a largest extent of 1e-7 is treated as 1, so the
    // scale becomes the target height, 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DffGeometry g;
        g.vertices = c.vertices;
        g.triangles = {{0, 1, 0, 0}};
        Character::LoadOptions options;
        options.autoUpAxis = true;
        options.centre = true;
        options.targetHeight = c.targetHeight;
        options.scale = 1.0f;
        auto l = load(clumpOf(g), options);
        EXPECT_EQ(l->character->upAxis, c.upAxis);
        EXPECT_FLOAT_EQ(l->character->scale, c.scale);
        expectNear(apply(l->character->modelFix, c.probe), c.probeFixed);
    }
}

TEST(CharacterLoad, RigidMeshesAreBakedWithTheWorldTransform) {
    // The quad is 2 wide and 4 tall, and its normals are set to +z so the normal check below is
    // exact.
    DffGeometry g = quad(2, 4);
    for (auto& v : g.vertices) {
        v.nx = 0;
        v.ny = 0;
        v.nz = 1;
    }
    Character::LoadOptions options;
    options.scale = 0.5f;
    options.offset = {1, 0, 0};
    auto l = load(clumpOf(g), options);
    ASSERT_TRUE(l->ok);
    const Character& c = *l->character;
    ASSERT_EQ(c.meshes.size(), 1u);
    const Renderer::Mesh& mesh = *c.meshes[0];
    EXPECT_FALSE(mesh.skinned);
    // The expected flags are the material value used for rigid meshes.
    EXPECT_EQ(mesh.material.flags, 0x101809u);
    // World: scale 0.5, then up by half the scaled height (1) and across by the offset.
    expectNear(mesh.vertices[2].position, {2, 3, 0});
    expectNear(mesh.vertices[0].normal, {0, 0, 1});
    expectNear(mesh.boundsMin, {1, 1, 0});
    expectNear(mesh.boundsMax, {2, 3, 0});
    EXPECT_FLOAT_EQ(c.liftY, 1.0f);
    // loadInverse must undo world exactly, because update multiplies them to place rigid meshes.
    const Math::Matrix4 product = Math::multiply(c.world, c.loadInverse);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], Math::Matrix4::identity()[i], 1e-6f) << "element " << i;
}

TEST(CharacterLoad, SkinnedMeshesKeepFileSpaceAndCheckBoneIndices) {
    DffGeometry g = quad(1, 1);
    g.skinned = true;
    // Each index word holds four bytes, low byte first: 0x0300C802 reads as 2, 200, 0, 3. Index
    // 200 is past the ten bones, so it becomes 0 with weight 0; vertex 2's lone 200 loses its 0.75
    // the same way.
    g.boneIndices = {0x00000001, 0x00000009, 0x000000C8, 0x0300C802}; // 200 in a 10-bone skin
    g.boneWeights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.75f, 0, 0, 0}, {0.5f, 0.25f, 0, 0.25f}};
    std::vector<DffBone> bones;
    for (int i = 0; i < 10; ++i)
        bones.push_back(bone(i, 0));
    Character::LoadOptions options;
    options.targetHeight = 8;
    auto l = load(clumpOf(g, bones), options);
    ASSERT_TRUE(l->ok);
    const Character& c = *l->character;
    EXPECT_TRUE(c.skinned);
    ASSERT_EQ(c.meshes.size(), 1u);
    const Renderer::Mesh& mesh = *c.meshes[0];
    EXPECT_TRUE(mesh.skinned);
    EXPECT_EQ(mesh.skinPose, c.skinPose);
    // Skinned meshes keep file-space vertices and an identity transform; the target height shows
    // only in the logged scale of 8.
    EXPECT_EQ(mesh.transform, Math::Matrix4::identity());
    EXPECT_EQ(mesh.vertices[2].position, (Math::Vector3{1, 1, 0}));
    using Indices = std::vector<std::array<uint8_t, 4>>;
    using Weights = std::vector<std::array<float, 4>>;
    EXPECT_EQ(mesh.boneIndices, (Indices{{1, 0, 0, 0}, {9, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 3}}));
    EXPECT_EQ(mesh.boneWeights, (Weights{{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 0, 0, 0.25f}}));
    // Pose and palette are sized once; the palette starts as zero matrices.
    EXPECT_EQ(c.pose.size(), 10u);
    ASSERT_EQ(c.skinPose->bones.size(), 10u);
    for (float v : c.skinPose->bones[3].m)
        EXPECT_EQ(v, 0.0f);
    EXPECT_NE(l->log.find("skinned=1 bones=10 scale=8 "), std::string::npos) << l->log;
}

TEST(CharacterLoad, MaterialGroupsAndFallbackTextures) {
    Renderer::TextureStore store;
    auto picture = [](const char* name) { return Assets::TxdImage{name, 1, 1, 1, 0, {200, 100, 50, 255}}; };
    // The "empty" picture has no pixels; the other three hold one pixel each. Lookups ignore case,
    // since "Body_Tex" is found as "body_tex".
    store.add({Assets::TxdImage{"empty", 1, 1, 1, 0, {}}, picture("Body_Tex"), picture("man_hed"),
               picture("belt")});
    const Renderer::RgbaImage* body = store.find("body_tex");
    const Renderer::RgbaImage* head = store.find("man_hed");
    const Renderer::RgbaImage* belt = store.find("belt");

    // Material 2 reaches highest (the head); material 0 names a texture of the store; material 1 has
    // none; material 5 is past the list; a triangle with a corner past the vertices is left out.
    DffGeometry g;
    // The triangles use materials 1, 2, 0 and 5; the last one has a corner at vertex 10, past the
    // five vertices, and is dropped.
    g.vertices = {vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 0), vertex(0, 2, 0), vertex(1, 2, 0)};
    g.triangles = {{0, 1, 2, 1}, {2, 3, 4, 2}, {0, 1, 2, 0}, {0, 1, 2, 5}, {0, 1, 10, 1}};
    g.materials = {{{1, 1, 1, 1}, "BELT.tga"}, {{1, 1, 1, 1}, ""}, {{1, 1, 1, 1}, "missing"}};
    auto l = load(clumpOf(g), {}, &store);
    const Character& c = *l->character;
    // One mesh is built per material used: 0, 1 and 2 in material order, then material 5, which
    // has no material entry and so an empty texture name.
    ASSERT_EQ(c.meshes.size(), 4u);
    EXPECT_EQ(c.meshTextureNames, (std::vector<std::string>{"BELT.tga", "", "missing", ""}));
    // "BELT.tga" finds the picture "belt", ignoring case and the extension.
    EXPECT_EQ(c.meshes[0]->material.texture, belt);
    // The unnamed material and material 5 fall back to the body picture; "missing" matches nothing
    // but its group reaches highest, so it takes the head picture.
    EXPECT_EQ(c.meshes[1]->material.texture, body);
    EXPECT_EQ(c.meshes[2]->material.texture, head);
    EXPECT_EQ(c.meshes[3]->material.texture, body);
    EXPECT_EQ(c.meshes[1]->triangles.size(), 1u);
    // The one triangle left in material 1 uses vertices 0, 1 and 2, each copied into the group
    // once.
    EXPECT_EQ(c.meshes[1]->vertices.size(), 3u); // each file vertex once per group
    // tris=4 counts the five triangles less the dropped one; textures=0 though the supplied store
    // was used.
    EXPECT_EQ(l->log, "[model] mem.dff meshes=4 tris=4 skinned=0 bones=0 scale=1 textures=0\n");

    // No picture with pixels: the fallback colour.
    Renderer::TextureStore bare;
    // The only picture has no pixels, so the mesh gets no texture and the fixed fallback colour.
    bare.add({Assets::TxdImage{"head", 1, 1, 1, 0, {}}});
    auto untextured = load(clumpOf(quad(1, 1)), {}, &bare);
    ASSERT_EQ(untextured->character->meshes.size(), 1u);
    EXPECT_EQ(untextured->character->meshes[0]->material.texture, nullptr);
    EXPECT_EQ(untextured->character->meshes[0]->material.colour,
              (std::array<float, 4>{1.0f, 0.38f, 0.16f, 1.0f}));
}

TEST(CharacterLoad, FailureMessages) {
    struct Case {
        const char* name;
        DffClump clump;
        std::string clumpName;
        std::vector<std::pair<int32_t, int32_t>> overrides;
        bool ok;
        std::string log;
    };
    std::vector<DffBone> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(bone(i, 0));
    DffClump noVertices;
    noVertices.atomics.push_back({std::make_shared<const DffGeometry>(), "a"});
    DffGeometry noTriangles = quad(1, 1);
    noTriangles.triangles.clear();
    // The 300-bone case warns but loads. In the override case, bone 5 is at index 1 and cannot
    // take bone 8 at the later index 3; bone 42 does not exist; bone 8 may take bone 9 at index 0.
    // A geometry with no triangles yields no mesh, so the load fails after printing its summary.
    Case cases[] = {
        {"no clump of that name",
         clumpOf(quad(1, 1)),
         "Hunter",
         {},
         false,
         "[model] no clump 'Hunter' in mem.dff\n"},
        {"no vertices", noVertices, "", {}, false, "[model] DFF has no vertices: mem.dff\n"},
        {"300 bones",
         clumpOf(quad(1, 1), many),
         "",
         {},
         true,
         "[model] WARNING: 300 bones; skinned vertices can address only 256\n"
         "[model] mem.dff meshes=1 tris=2 skinned=0 bones=300 scale=1 textures=0\n"},
        {"overrides: a later parent, a missing bone, one that holds",
         clumpOf(quad(1, 1), {bone(9, 0), bone(5, 0), bone(7, 0), bone(8, 0)}),
         "",
         {{5, 8}, {5, 42}, {8, 9}},
         true,
         "[model] parent override 5->8 ignored\n[model] parent override 5->42 ignored\n"
         "[model] mem.dff meshes=1 tris=2 skinned=0 bones=4 scale=1 textures=0\n"},
        {"no mesh",
         clumpOf(noTriangles),
         "",
         {},
         false,
         "[model] mem.dff meshes=0 tris=0 skinned=0 bones=0 scale=1 textures=0\n"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character::LoadOptions options;
        options.clumpName = c.clumpName;
        options.parentOverrides = c.overrides;
        auto l = load(c.clump, options);
        EXPECT_EQ(l->ok, c.ok);
        EXPECT_EQ(l->log, c.log);
    }
    Character::LoadOptions holding;
    holding.parentOverrides = {{8, 9}};
    // The accepted override puts bone 8 (index 3) under bone 9 (index 0) and leaves the chain for
    // the others.
    auto l = load(clumpOf(quad(1, 1), {bone(9, 0), bone(5, 0), bone(7, 0), bone(8, 0)}), holding);
    EXPECT_EQ(l->character->parent, (std::vector<int32_t>{-1, 0, 1, 0}));

    // A second load on a character with meshes changes nothing.
    testing::internal::CaptureStderr();
    Character::LoadOptions again;
    again.library = &l->library;
    // The second load is refused at once, leaving the one mesh of the first load in place.
    EXPECT_FALSE(l->character->load(again, l->scene));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[model] load() was already called on this instance\n");
    EXPECT_EQ(l->character->meshes.size(), 1u);
}

TEST(CharacterLoad, PrintsBonesOnRequest) {
    Character::LoadOptions options;
    options.printBones = true;
    // Each bone prints its index, id, parent index, flags and position before the summary line.
    auto l = load(clumpOf(quad(1, 1), {bone(1, kPush, {0, 1.5f, 0}), bone(1000, 0, {2, 0, -1})}), options);
    EXPECT_EQ(l->log, "[model] b0 id=1 parent=-1 flags=2 pos=(0,1.5,0)\n"
                      "[model] b1 id=1000 parent=0 flags=0 pos=(2,0,-1)\n"
                      "[model] mem.dff meshes=1 tris=2 skinned=0 bones=2 scale=1 textures=0\n");
}

// ---- Reading from files ----

using namespace TestSupport::RwWriter;

// The model holds one geometry with a single material of the given texture name and one atomic
// that uses it.
Bytes oneQuadModel(const std::string& texture) {
    ClumpDesc c;
    GeometryDesc g;
    g.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    g.normals.assign(4, {0, 0, 1});
    g.uvs.assign(4, {0, 0});
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    g.materials = {{{255, 255, 255, 255}, texture}};
    c.geometries = {g};
    c.atomics = {{0, 0}};
    return clump(c);
}

TEST(CharacterLoad, FromFilesWithTheDictionaryBesideTheModel) {
    TestSupport::TempDir dir;
    // The model is saved as Guard.DFF and the dictionary as Guard.txd in the same folder, so with
    // no texture path the load finds the dictionary beside the model.
    const std::string model = dir.write("chars/Guard.DFF", oneQuadModel(""));
    NativeTexture head;
    head.name = "guard_hed";
    head.width = head.height = 1;
    head.levels = {Bytes{1, 2, 3, 255}};
    dir.write("chars/Guard.txd", texDictionary({head}));

    Renderer::Scene scene;
    Character c;
    Character::LoadOptions options;
    options.modelPath = model;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(c.load(options, scene));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[model] " + model + " meshes=1 tris=2 skinned=0 bones=0 scale=1 textures=1\n");
    // The only picture is a head: the top group takes it.
    EXPECT_EQ(c.meshes.at(0)->material.texture, c.textures.find("guard_hed"));
    // The load adds each mesh to the scene under its id.
    EXPECT_EQ(scene.find(c.meshes[0]->id), c.meshes[0]);

    struct Case {
        const char* name;
        std::string model;
        std::string texturePath;
        std::string log;
    } cases[] = {
        {"missing model", dir.file("none.dff"), "",
         "[model] DFF load failed: " + dir.file("none.dff") + "\n"},
        {"missing dictionary", model, dir.file("none.txd"),
         "[model] TXD load failed: failed to open txd " + dir.file("none.txd") + "\n[model] " + model +
             " meshes=1 tris=2 skinned=0 bones=0 scale=1 textures=0\n"},
    };
    // A missing model fails with no summary. An explicit dictionary path that cannot be opened is
    // reported, and the load continues without textures.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Character other;
        Character::LoadOptions o;
        o.modelPath = k.model;
        o.texturePath = k.texturePath;
        testing::internal::CaptureStderr();
        other.load(o, scene);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.log);
    }
}

} // namespace
