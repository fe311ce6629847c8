/*
 * Tests how a Character is placed and dressed. `setTransform` combines yaw, `liftY` and `modelFix`
 * into `world`. `update` turns the skeleton into world-space bone positions. `attach` picks a bone
 * and a space for a prop clump taken from a `DffLibrary`, and `detach` and `swapModelTextures`
 * undo or retarget what was added. The helpers build a five-bone skinned figure, one-triangle
 * props and an in-memory library whose name index is filled by hand, so nothing is read from disk.
 * Log lines are compared through `stderrOf`, which captures what each call writes to stderr.
 */
#include "Game/Characters/dff_library.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "tests/Game/Characters/character_rig.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Game::Character;
using namespace TestSupport;

namespace {

// Takes rows 0–2 of column 3, which these tests treat as the translation of a placement matrix.
Math::Vector3 translationOf(const Math::Matrix4& m) {
    return {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
}

// Compares each component within 1e-5; `what` labels the failing check in the test output.
void expectNear(const Math::Vector3& a, const Math::Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// A standing figure: pelvis, spine, head (highest), and two hand bones of id 1075 at chest height.
std::unique_ptr<Character> figure() {
    // The parent values are indices into this list, not ids. Rest heights add up: index 0 sits at
    // y 1, index 1 at 1.5 and the head (index 2) at 1.9. Both 1075 hands hang from index 1 at x
    // ∓0.3, y 1.5.
    return makeSkinnedCharacter({{1, -1, {0, 1, 0}},
                                 {2, 0, {0, 0.5f, 0}},
                                 {3, 1, {0, 0.4f, 0}},
                                 {1075, 1, {-0.3f, 0, 0}},
                                 {1075, 1, {0.3f, 0, 0}}});
}

// A one-triangle prop clump whose vertices are centred at `centre`, without a skeleton.
Assets::DffClump prop(Math::Vector3 centre, const std::string& texture = "bag") {
    // Four vertices at ±0.1 around the centre, but the triangle uses only the first three.
    auto g = std::make_shared<Assets::DffGeometry>();
    for (Math::Vector3 d : {Math::Vector3{-0.1f, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0, -0.1f, 0}}) {
        Assets::DffVertex v;
        v.px = centre.x + d.x;
        v.py = centre.y + d.y;
        v.pz = centre.z + d.z;
        g->vertices.push_back(v);
    }
    // The fourth value is the material index, here the single material below.
    g->triangles = {{0, 1, 2, 0}};
    g->materials.push_back({{1, 1, 1, 1}, texture});
    Assets::DffClump clump;
    clump.atomics.push_back({g, "prop"});
    return clump;
}

// Fills `clumpIndexByName` directly, so `findClump` answers from its memo without a file. The path
// only shows up in log messages.
Game::DffLibrary library(std::vector<std::pair<std::string, Assets::DffClump>> named) {
    Game::DffLibrary lib;
    lib.path = "props.dff";
    for (auto& [name, clump] : named) {
        // The index is taken before the push, so it is the clump's position in `clumps`.
        lib.clumpIndexByName[name] = int32_t(lib.clumps.size());
        lib.clumps.push_back(std::move(clump));
    }
    return lib;
}

using TestSupport::stderrOf;

} // namespace

// With a quarter turn of yaw, -Z maps to -X. The lift is added to y only while `rootParentIndex`
// is left unset: (1, 2, 3) becomes (1, 2.9, 3).
TEST(CharacterPlacement, YawAndLift) {
    const float quarter = std::numbers::pi_v<float> / 2;
    auto c = figure();
    c->liftY = 0.9f;
    c->setTransform({1, 2, 3}, quarter);
    expectNear(c->world.transformDirection({0, 0, -1}), {-1, 0, 0}, "-Z turns to -X");
    expectNear(translationOf(c->world), {1, 2.9f, 3}, "lifted without a root parent");

    c->rootParentIndex = 0;
    c->setTransform({1, 2, 3}, 0);
    expectNear(translationOf(c->world), {1, 2, 3}, "no lift with a root parent");

    // At the origin with zero yaw the world matrix equals `modelFix` exactly, so `modelFix` is
    // part of the placement.
    c->modelFix = Math::Matrix4::scale({2, 2, 2});
    c->setTransform({0, 0, 0}, 0);
    EXPECT_EQ(c->world, c->modelFix);

    // A character that was never loaded keeps its default matrix, whatever is passed in.
    Character unloaded;
    unloaded.setTransform({5, 5, 5}, 1);
    EXPECT_EQ(unloaded.world, Math::Matrix4{}) << "ignored before a load";
}

// `bonePosition` takes a bone id. Head id 3 ends up at (10, 1 + 0.5 + 0.4, 0) = (10, 1.9, 0). An
// id not in the skeleton gives false.
TEST(CharacterPlacement, BonesInTheWorld) {
    auto c = figure();
    c->world = Math::Matrix4::translation({10, 0, 0});
    c->update(0);
    Math::Matrix4 head;
    ASSERT_TRUE(c->bonePosition(3, head));
    expectNear(translationOf(head), {10, 1.9f, 0}, "head");
    EXPECT_FALSE(c->bonePosition(99, head));
    // There is one record per bone. `parentId` holds the parent's id, not its index: index 4's
    // parent is index 1, whose id is 2. The root reports -1.
    const auto records = c->bonePositions();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].parentId, -1);
    EXPECT_EQ(records[4].id, 1075);
    EXPECT_EQ(records[4].parentId, 2);
    expectNear({records[4].x, records[4].y, records[4].z}, {10.3f, 1.5f, 0}, "hand");

    // A character with meshes but no skin has no bones to report.
    Character rigid;
    rigid.hasMeshes = true;
    EXPECT_TRUE(rigid.bonePositions().empty());
    EXPECT_FALSE(rigid.bonePosition(0, head));
}

// Bone -1 resolves to index 2, the head with id 3. For id 1075, which two bones share, index 4
// (the later one) is used. In bone space the offset is identity; in character space it is the
// chosen bone's inverse bind, as checked below.
TEST(CharacterPlacement, AttachPicksTheBoneAndTheSpace) {
    const struct {
        int16_t bone;
        Math::Vector3 centre;
        size_t boneIndex;
        const char* line;
    } cases[] = {
        {-1, {0, 0, 0}, 2, "[model] attached Bag to bone 3 (bone space)\n"},
        {1075, {0, 0.3f, 0}, 4, "[model] attached Bag to bone 1075 (bone space)\n"},
        {1075, {0, 1.2f, 0}, 4, "[model] attached Bag to bone 1075 (character space)\n"},
        {2, {0.3f, 0, 0.45f}, 1, "[model] attached Bag to bone 2 (character space)\n"},
    };
    for (const auto& k : cases) {
        auto c = figure();
        Renderer::Scene scene;
        auto lib = library({{"Bag", prop(k.centre)}});
        EXPECT_EQ(stderrOf([&] { EXPECT_TRUE(c->attach(lib, "Bag", k.bone, scene, nullptr, nullptr)); }),
                  k.line);
        ASSERT_EQ(c->attachments.size(), 1u);
        const Character::Attachment& group = c->attachments[0];
        EXPECT_EQ(group.boneIndex, int32_t(k.boneIndex)) << k.line;
        // The expected space is read back from the expected log line.
        const bool characterSpace = std::string(k.line).find("character") != std::string::npos;
        EXPECT_EQ(group.offset, characterSpace ? c->inverseBind[k.boneIndex] : Math::Matrix4{}) << k.line;
        EXPECT_EQ(c->meshes.size(), 1u);
        EXPECT_EQ(c->meshTextureNames, std::vector<std::string>{"bag"});

        // A prop modelled in the character's space sits where it was modelled once the pose is applied.
        c->world = Math::Matrix4::translation({0, 0, 5});
        c->update(0);
        // Only character-space props are checked. With the world moved by (0, 0, 5), the centre
        // (0, 1.2, 0) must land at (0, 1.2, 5).
        const Math::Vector3 placed = group.meshes[0]->transform.transformPoint(k.centre);
        if (characterSpace)
            expectNear(placed, k.centre + Math::Vector3{0, 0, 5}, k.line);
    }
}

// The clump carries its own two-frame skeleton, so the offset comes from the rest matrix of the
// frame most vertices weight highest, combined with the extra matrix.
TEST(CharacterPlacement, AttachWithTheClumpsOwnSkeletonAndAnExtraOffset) {
    auto c = figure();
    Renderer::Scene scene;
    Assets::DffClump clump = prop({0, 0, 0});
    auto g = std::make_shared<Assets::DffGeometry>(*clump.atomics[0].geometry);
    g->boneIndices = {0x0100, 0x0100, 0x0100, 0x0100}; // bytes: frame 0 in slot 0, frame 1 in slot 1
    g->boneWeights = {{0.2f, 0.8f, 0, 0}, {0.1f, 0.9f, 0, 0}, {0.3f, 0.7f, 0, 0}, {0.5f, 0.5f, 0, 0}};
    clump.atomics[0].geometry = g;
    clump.bones.resize(2);
    for (auto& bone : clump.bones)
        bone.modelMatrix = bone.inverseBindMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    clump.bones[1].modelMatrix[13] = 2.0f; // rest world of frame 1 at y = 2 (stored row-vector order)
    // Frame 0 is moved to x 9 so that a wrong vote would show up in the offset.
    clump.bones[0].modelMatrix[12] = 9.0f;
    // This adds z 1: the frame-1 rest (0, 2, 0) plus the extra gives the expected (0, 2, 1).
    const Math::Matrix4 extra = Math::Matrix4::translation({0, 0, 1});
    auto lib = library({{"Gun", std::move(clump)}});
    stderrOf([&] { ASSERT_TRUE(c->attach(lib, "Gun", 2, scene, nullptr, &extra)); });
    // Vertex 3 votes for frame 0 (equal weights: the first), the other three for frame 1.
    EXPECT_EQ(c->attachments[0].offset, Math::Matrix4::translation({0, 2, 1}));
}

// Only a missing clump name is logged; the message names the clump and the library path. An
// unknown bone id (42), an unskinned character and an unreadable model file all fail silently.
// None of the refusals adds an attachment or a scene entity.
TEST(CharacterPlacement, AttachRefusals) {
    auto c = figure();
    Renderer::Scene scene;
    auto lib = library({{"Bag", prop({})}});
    EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(c->attach(lib, "Hat", 3, scene, nullptr, nullptr)); }),
              "[model] attach: no clump 'Hat' in props.dff\n");
    EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(c->attach(lib, "Bag", 42, scene, nullptr, nullptr)); }), "");
    Character rigid;
    rigid.hasMeshes = true;
    EXPECT_FALSE(rigid.attach(lib, "Bag", -1, scene, nullptr, nullptr));
    Character::LoadOptions missing;
    missing.modelPath = "/nonexistent/props.dff";
    EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(c->attachFromFile(missing, "Bag", 3, scene, nullptr)); }), "");
    EXPECT_TRUE(c->attachments.empty());
    EXPECT_TRUE(scene.entities.empty());
}

// The knife goes on id 1075 and the bag on the head (id 3). Matching is by exact, case-sensitive
// name. Bone -1 matches any bone, and a wrong bone leaves the attachment in place.
TEST(CharacterPlacement, DetachHidesAndForgets) {
    auto c = figure();
    Renderer::Scene scene;
    auto lib = library({{"Bag_Head", prop({})}, {"Knife", prop({}, "knife")}});
    stderrOf([&] {
        c->attach(lib, "Knife", 1075, scene, nullptr, nullptr);
        c->attach(lib, "Bag_Head", 3, scene, nullptr, nullptr);
    });
    // The mesh is read again after `detach`, so detaching hides it rather than freeing it.
    Renderer::Mesh* bag = c->attachments[1].meshes[0];
    EXPECT_TRUE(c->hasAttachment("Bag_Head", -1));
    EXPECT_TRUE(c->hasAttachment("Bag_Head", 3));
    EXPECT_FALSE(c->hasAttachment("Bag_Head", 2));
    EXPECT_FALSE(c->hasAttachment("bag_head", -1));
    EXPECT_FALSE(c->detach("Bag_Head", 1075));
    EXPECT_TRUE(c->detach("Bag_Head", -1));
    EXPECT_FALSE(bag->visible);
    EXPECT_FALSE(c->detach("Bag_Head", -1));
    // Detaching also drops the mesh and its texture name from the character's lists, leaving only
    // the knife.
    EXPECT_EQ(c->meshes.size(), 1u);
    EXPECT_EQ(c->meshTextureNames, std::vector<std::string>{"knife"});

    const Math::Matrix4 before = bag->transform;
    c->world = Math::Matrix4::translation({3, 0, 0});
    c->update(0);
    // A detached mesh no longer follows the character, and `setVisible` does not show it again.
    EXPECT_EQ(bag->transform, before) << "no longer moved";
    c->setVisible(true);
    EXPECT_FALSE(bag->visible);
    EXPECT_TRUE(c->meshes[0]->visible);
    c->setTint({0.1f, 0.2f, 0.3f, 1});
    EXPECT_EQ(c->meshes[0]->tint, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1}));
}

// The mesh objects are owned by `owned`; the character only holds raw pointers to them, as it
// would to scene meshes.
TEST(CharacterPlacement, SwapModelTextures) {
    Character c;
    Renderer::Scene scene;
    std::vector<std::unique_ptr<Renderer::Mesh>> owned;
    for (const char* name : {"Hunter_BODY_a", "hunter_head", "", "other"}) {
        owned.push_back(std::make_unique<Renderer::Mesh>());
        c.meshes.push_back(owned.back().get());
        c.meshTextureNames.push_back(name);
    }
    Renderer::TextureStore store;
    const std::vector<uint8_t> pixel(4, 255);
    store.addPicture("hunter_skin_a", 1, 1, pixel, 0);
    store.addPicture("new_hunter_head", 1, 1, pixel, 0);
    // The rules chain in order, and an empty search text acts as a prefix. "Hunter_BODY_a" goes to
    // "hunter_skin_a" and then to "new_hunter_skin_a", which is absent, so the texture is cleared.
    Game::swapModelTextures(c, store, {{"BODY", "SKIN"}, {"", "new_"}});
    EXPECT_EQ(c.meshes[0]->material.texture, nullptr) << "body_a became new_hunter_skin_a: no such texture";
    EXPECT_EQ(c.meshes[1]->material.texture, store.find("new_hunter_head"));
    // The lower-case rule still matches "BODY" in the name. An empty name, or a result with no
    // texture, leaves the texture null.
    Game::swapModelTextures(c, store, {{"body", "skin"}});
    EXPECT_EQ(c.meshes[0]->material.texture, store.find("hunter_skin_a"));
    EXPECT_EQ(c.meshes[2]->material.texture, nullptr);
    EXPECT_EQ(c.meshes[3]->material.texture, nullptr);
    EXPECT_EQ(c.meshTextureNames[0], "Hunter_BODY_a") << "the names stay";
}
