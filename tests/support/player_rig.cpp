/*
 * Builds the player rig's test assets: a box skinned to one bone, its small texture dictionary,
 * and an animation file whose clips move only the root-motion bone. playerRigModel fills one
 * geometry description and passes it, with the bone list, through skinnedClump and clump.
 * playerRigAnimations turns each RigClip into a clip with a single two-key channel.
 * writePlayerRigModel writes the model and then the dictionary under the same stem, so tests that
 * load the model find the texture its material names.
 */
#include "tests/support/player_rig.h"

#include "tests/support/ifp_writer.h"
#include "tests/support/rw_writer.h"
#include "tests/support/skinned_clump.h"
#include "tests/support/temp_dir.h"

#include <array>
#include <cmath>

namespace TestSupport {

namespace {

// Bone ids with the index of their parent in this list: top, then 1000, then 1001, with both hands
// hanging from entry 2. Positions are in model space, as the header describes.
const std::vector<SkinnedBone> kBones = {
    {0, -1, 0, {0, 0, 0}},          {1000, 0, 0, {0, 0, 0}},       {1001, 1, 0, {0, 0.95f, 0}},
    {1075, 2, 3, {-0.3f, 1.0f, 0}}, {1095, 2, 1, {0.3f, 1.0f, 0}},
};
// Index 2 of kBones, the bone 1001; every vertex's skin index uses it.
constexpr uint8_t kPelvis = 2;

} // namespace

std::vector<uint8_t> playerRigModel() {
    using namespace RwWriter;
    GeometryDesc g;
    // The three low bits of corner pick one extent per axis: bit 0 gives x ±0.2, bit 1 gives y 0
    // or 1.8, bit 2 gives z ±0.15. For example, corner 5 is (0.2, 0, 0.15). The UVs follow the x
    // and y bits.
    for (int corner = 0; corner < 8; ++corner) {
        g.positions.push_back(
            {corner & 1 ? 0.2f : -0.2f, corner & 2 ? 1.8f : 0.0f, corner & 4 ? 0.15f : -0.15f});
        g.normals.push_back({0, 1, 0});
        g.uvs.push_back({corner & 1 ? 1.0f : 0.0f, corner & 2 ? 1.0f : 0.0f});
        // Each vertex is weighted fully to the pelvis, so the whole box moves rigidly with that
        // one bone.
        g.skin.indices.push_back({kPelvis, 0, 0, 0});
        g.skin.weights.push_back({1, 0, 0, 0});
    }
    // Each face lists its four corners in winding order. It is split along its first-to-third
    // diagonal into two triangles that use material 0.
    const uint16_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        g.triangles.push_back({f[0], f[1], f[2], 0});
        g.triangles.push_back({f[0], f[2], f[3], 0});
    }
    g.materials = {{{255, 255, 255, 255}, "rig_body"}};
    g.materialEntries = {-1};
    return clump(skinnedClump("player", kBones, std::move(g)));
}

std::vector<uint8_t> playerRigAnimations(const std::vector<RigClip>& clips) {
    using namespace IfpWriter;
    Block block{"PlayerAnims", std::nullopt, {}};
    for (const RigClip& rig : clips) {
        Channel root;
        root.boneId = 1000;
        root.kind = 4;
        // Key times count 1/2048 s: 1.2 s gives lround(2457.6) = 2458. The cast to uint16_t wraps
        // for clips of 32 s or longer. The root goes from the origin to (0, rise, travel), so y
        // carries the rise and z carries the travel.
        root.keys = {Key{0, {}, {0, 0, 0}},
                     Key{static_cast<uint16_t>(std::lround(rig.duration * 2048.0f)),
                         {},
                         {0, translationValue(rig.rise), translationValue(rig.travel)}}};
        block.clips.push_back({rig.name, std::nullopt, rig.duration, {root}, 0, 0});
    }
    return file({block});
}

void writePlayerRigModel(const std::filesystem::path& path) {
    writeBytes(path, playerRigModel());
    RwWriter::NativeTexture body;
    body.name = "rig_body";
    body.width = body.height = 2;
    RwWriter::Bytes pixels;
    // Four identical texels of B 90, G 80, R 70 and opaque alpha make a uniform colour of red 70,
    // green 80, blue 90.
    for (int i = 0; i < 4; ++i) // stored as B, G, R, A
        pixels.insert(pixels.end(), {90, 80, 70, 255});
    body.levels = {pixels};
    std::filesystem::path dictionary = path;
    // replace_extension swaps only the last extension: "rig/player.dff" becomes "rig/player.txd".
    // A path without an extension gets ".txd" added.
    dictionary.replace_extension(".txd");
    writeBytes(dictionary, RwWriter::texDictionary({body}));
}

std::vector<RigClip> grappleAndKnockDownClips() {
    // Durations are in seconds. Travel and rise stay at zero, so none of these clips moves the
    // root.
    return {{"Fist_Grab", 1.0f},
            {"Fist_Grab_Fail", 0.8f},
            {"Fist_Grapple_Attack1", 1.0f},
            {"Fist_Grapple_Attack2", 1.0f},
            {"Fist_Grapple_Attack3", 1.0f},
            {"Fist_Grapple_Break_Attack1", 0.6f},
            {"Fist_Grappled_Damage1", 1.0f},
            {"Fist_Grappled_Break_Attack1", 0.6f},
            {"Fall_Launch_Melee_Bkw_Fist", 0.5f},
            {"Fall_Land_Melee_Bkw_Fist", 0.7f},
            {"Fall_Launch_Melee_Fwd", 0.4f},
            {"Fall_Land_Melee_Fwd", 0.4f},
            {"Firearm_Lying_Cycle_Bkw", 1.0f},
            {"Damage_Lying_Bkw", 0.3f},
            {"Getup_Bkw", 1.2f},
            {"Getup_Fwd", 1.2f}};
}

} // namespace TestSupport
