/*
 * Writes the sample character's files. The model is one skinned geometry of nine boxes, each bound
 * wholly to one bone of kSampleCharacterBones, and its texture dictionary holds two solid 2x2
 * textures. The animation file is built from the table in sampleClips, whose channels come from
 * three helpers (swing, travel, bend). These turn degrees and seconds into stored keys at 2048
 * ticks per second. writeSampleAnimations groups adjacent rows by block name, appends the
 * traversal and cover clips to the first block, and puts the entity block last.
 */
#include "tests/support/sample_character.h"
#include "tests/support/sample_cover.h"
#include "tests/support/sample_traversal.h"

#include "tests/support/ifp_writer.h"
#include "tests/support/rw_writer.h"
#include "tests/support/sample_coronas.h"
#include "tests/support/skinned_clump.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace fs = std::filesystem;

namespace TestSupport {

namespace {

// Depth first, as the hierarchy lists them.
const std::vector<SkinnedBone> kSampleCharacterBones = {
    {0, -1, 0, {0, 0, 0}},            // top
    {1000, 0, 0, {0, 0, 0}},          // root motion
    {1001, 1, 0, {0, 0.95f, 0}},      // pelvis
    {1002, 2, 2, {0, 1.3f, 0}},       // spine
    {1005, 3, 3, {0, 1.65f, 0}},      // head
    {1031, 3, 2, {0.22f, 1.5f, 0}},   // left arm
    {1035, 5, 1, {0.3f, 1.0f, 0}},    // left hand
    {1071, 3, 0, {-0.22f, 1.5f, 0}},  // right arm
    {1075, 7, 1, {-0.3f, 1.0f, 0}},   // right hand
    {1041, 2, 3, {0.1f, 0.9f, 0}},    // left leg
    {1051, 2, 3, {-0.1f, 0.9f, 0}},   // right leg
    {5555, 2, 1, {-0.18f, 0.95f, 0}}, // right belt holster
};

// One axis-aligned box of the figure in model space, in metres.
struct SampleBox {
    std::array<float, 3> min, max;
    // Counts entries of kSampleCharacterBones from zero, so 2 is the pelvis entry and 4 the head
    // entry. Every vertex of the box is bound to it.
    uint8_t bone;
    // Indexes the material list built in figureModel.
    uint16_t material; // 0 body, 1 head
};

// Bones 0, 1 and 11 (top, root motion, holster) get no box, so no vertex is bound to them.
const SampleBox kBoxes[] = {
    {{-0.15f, 0.85f, -0.1f}, {0.15f, 1.05f, 0.1f}, 2, 0},    // hips
    {{-0.2f, 1.05f, -0.12f}, {0.2f, 1.55f, 0.12f}, 3, 0},    // chest
    {{-0.12f, 1.6f, -0.12f}, {0.12f, 2.0f, 0.12f}, 4, 1},    // head
    {{0.2f, 1.1f, -0.05f}, {0.3f, 1.5f, 0.05f}, 5, 0},       // left arm
    {{0.25f, 0.9f, -0.05f}, {0.35f, 1.1f, 0.05f}, 6, 0},     // left hand
    {{-0.3f, 1.1f, -0.05f}, {-0.2f, 1.5f, 0.05f}, 7, 0},     // right arm
    {{-0.35f, 0.9f, -0.05f}, {-0.25f, 1.1f, 0.05f}, 8, 0},   // right hand
    {{0.03f, 0.0f, -0.07f}, {0.17f, 0.85f, 0.07f}, 9, 0},    // left leg
    {{-0.17f, 0.0f, -0.07f}, {-0.03f, 0.85f, 0.07f}, 10, 0}, // right leg
};

// Appends 8 vertices and 12 triangles for one box. Indices are offset by the vertex count before
// the call, so each box's triangles stay within its own vertices. Indices are 16-bit; the nine
// boxes use 72 vertices.
void addBox(RwWriter::GeometryDesc& g, const SampleBox& box) {
    const auto base = static_cast<uint16_t>(g.positions.size());
    const std::array<float, 3> centre{(box.min[0] + box.max[0]) / 2, (box.min[1] + box.max[1]) / 2,
                                      (box.min[2] + box.max[2]) / 2};
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 0 picks x, bit 1 y and bit 2 z from max when set: corner 5 (binary 101) is (max x,
        // min y, max z).
        const std::array<float, 3> p{corner & 1 ? box.max[0] : box.min[0],
                                     corner & 2 ? box.max[1] : box.min[1],
                                     corner & 4 ? box.max[2] : box.min[2]};
        // The normal points from the box centre through the corner, so each corner has one
        // diagonal normal shared by its three faces. A box with no extent would divide by zero
        // here.
        std::array<float, 3> n{p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        g.positions.push_back(p);
        g.normals.push_back({n[0] / len, n[1] / len, n[2] / len});
        // UVs come from the x and y bits only, so the front and back corners share coordinates.
        g.uvs.push_back({corner & 1 ? 1.0f : 0.0f, corner & 2 ? 1.0f : 0.0f});
        // Full weight on one bone makes each box move rigidly with it.
        g.skin.indices.push_back({box.bone, 0, 0, 0});
        g.skin.weights.push_back({1, 0, 0, 0});
    }
    // Two triangles per face, corners by bit: x = 1, y = 2, z = 4.
    const uint16_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Each face is split along its f[0]–f[2] diagonal. The corner orders give every face a
    // right-hand-rule normal pointing out of the box: {0, 2, 3, 1} gives -z and {4, 5, 7, 6} gives
    // +z.
    for (const auto& f : faces) {
        g.triangles.push_back(
            {uint16_t(base + f[0]), uint16_t(base + f[1]), uint16_t(base + f[2]), box.material});
        g.triangles.push_back(
            {uint16_t(base + f[0]), uint16_t(base + f[2]), uint16_t(base + f[3]), box.material});
    }
}

// Puts all boxes into one geometry before adding the material list and wrapping it with the bone
// list under `nodeName`.
std::vector<uint8_t> figureModel(const char* nodeName) {
    using namespace RwWriter;
    GeometryDesc g;
    for (const SampleBox& box : kBoxes)
        addBox(g, box);
    // Entry 0 is textured "player_body" and entry 1 is untextured.
    g.materials = {{{255, 255, 255, 255}, "player_body"}, {{255, 255, 255, 255}, ""}};
    // One entry per material, matching the two materials above.
    g.materialEntries = {-1, -1};
    return clump(skinnedClump(nodeName, kSampleCharacterBones, std::move(g)));
}

// Makes a 2x2 single-level texture of one colour. All other fields keep the NativeTexture
// defaults.
RwWriter::NativeTexture solid(const char* name, std::array<uint8_t, 4> colour) {
    RwWriter::NativeTexture t;
    t.name = name;
    t.width = t.height = 2;
    RwWriter::Bytes pixels;
    for (int i = 0; i < 4; ++i) // stored as B, G, R, A
        pixels.insert(pixels.end(), {colour[2], colour[1], colour[0], colour[3]});
    t.levels = {pixels};
    return t;
}

// ---- Animations ----

using namespace IfpWriter;

// A rotation of `degrees` about a unit axis, as stored.
std::array<int16_t, 4> turn(std::array<float, 3> axis, float degrees) {
    // Half the angle in radians: 90 degrees gives 0.785.
    const float half = degrees * 3.14159265f / 360.0f;
    // The axis scaled by sin(half) and cos(half) last form the quaternion, each part passed
    // through rotationValue.
    const float s = std::sin(half);
    return {rotationValue(axis[0] * s), rotationValue(axis[1] * s), rotationValue(axis[2] * s),
            rotationValue(std::cos(half))};
}

// Rotation keys swinging between -degrees and +degrees and back, `count` keys spread over `seconds`.
Channel swing(uint16_t bone, std::array<float, 3> axis, float degrees, float seconds, int count,
              uint16_t step) {
    // Kind and step are passed through unchanged; `step` comes from the caller.
    Channel c;
    c.boneId = bone;
    c.kind = 0;
    c.step = step;
    for (int i = 0; i < count; ++i) {
        // Phase runs from 0 to 1, so `count` must be at least 2 or this divides by zero.
        const float phase = static_cast<float>(i) / static_cast<float>(count - 1);
        Key k;
        // Every key after the first gets the same delta, the gap since the previous key: 1 s over
        // 5 keys gives 512 each.
        k.delta = static_cast<uint16_t>(i == 0 ? 0 : std::lround(seconds / float(count - 1) * 2048.0f));
        // The angle follows degrees * sin(2π·phase). With 5 keys that is 0, +degrees, 0, -degrees,
        // 0, ending where it began so the clip loops.
        k.rotation = turn(axis, degrees * std::sin(phase * 2.0f * 3.14159265f));
        c.keys.push_back(k);
    }
    return c;
}

// The root bone travelling `distance` along the third axis in `seconds`.
Channel travel(float distance, float seconds) {
    // Bone 1000 is the root-motion entry. The root's displacement over the clip sets the speed:
    // travel(5, 1) gives 5 m per second.
    Channel c;
    c.boneId = 1000;
    c.kind = 4;
    c.keys = {
        Key{0, {}, {0, 0, 0}},
        Key{static_cast<uint16_t>(std::lround(seconds * 2048.0f)), {}, {0, 0, translationValue(distance)}}};
    return c;
}

// A rotation-only channel (kind 1) turning the bone from `from` to `to` degrees over `seconds`; one
// key holds the pose when both are equal.
Channel bend(uint16_t bone, std::array<float, 3> axis, float from, float to, float seconds) {
    // `seconds` is used only when the angles differ, so held poses pass 0.
    Channel c;
    c.boneId = bone;
    c.kind = 1;
    c.keys = {Key{0, turn(axis, from), {}}};
    // Equal angles leave a single key, which holds the pose for the whole clip.
    if (to != from)
        c.keys.push_back(Key{static_cast<uint16_t>(std::lround(seconds * 2048.0f)), turn(axis, to), {}});
    return c;
}

// One row of the table. `block` names the group the clip is written into, and `duration` is in
// seconds.
struct SampleClip {
    const char* block;
    const char* name;
    float duration;
    std::vector<Channel> channels;
};

// Every clip of the sample's animation file; add rows here.
std::vector<SampleClip> sampleClips() {
    // Unit axes for turn and bend.
    const std::array<float, 3> x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // A fixed rotation of -150 degrees about z plus translation keys. It rises 0.05 m after 1229
    // ticks and returns after another 1229, about 1.2 s in all, matching Wave's duration.
    Channel raise; // the right arm held up (a fixed rotation) while it lifts a little
    raise.boneId = 1071;
    raise.kind = 3;
    raise.channelRotation = turn(z, -150);
    raise.keys = {Key{0, {}, {0, 0, 0}}, Key{1229, {}, {0, translationValue(0.05f), 0}},
                  Key{1229, {}, {0, 0, 0}}};
    // Five keys at delta 0 with a 512-tick step. Even keys are -6 degrees at height 0 and odd keys
    // +6 degrees at 0.05 m.
    Channel pelvis; // the run's bounce, rotation and translation together
    pelvis.boneId = 1001;
    pelvis.kind = 2;
    pelvis.step = 512; // a quarter second
    for (int i = 0; i < 5; ++i)
        pelvis.keys.push_back(
            Key{0, turn(y, i % 2 ? 6.0f : -6.0f), {0, translationValue(i % 2 ? 0.05f : 0.0f), 0}});
    // Rows of one block must stay adjacent; writeSampleAnimations starts a new block whenever the
    // name changes. The first row's block receives the traversal and cover clips.
    return {
        {"PlayerAnims",
         "Stand",
         2.0f,
         {swing(1002, x, 2, 2.0f, 3, 0), travel(0, 2.0f), bend(1001, x, 0, 0, 0), bend(1031, x, 0, 0, 0),
          bend(1041, x, 0, 0, 0), bend(1051, x, 0, 0, 0), bend(1071, x, 0, 0, 0)}},
        {"PlayerAnims",
         "Idle",
         2.0f,
         {swing(1005, y, 30, 2.0f, 9, 512), swing(1002, x, 3, 2.0f, 3, 0), bend(1001, x, 0, 0, 0),
          bend(1031, x, 0, 0, 0), bend(1041, x, 0, 0, 0), bend(1051, x, 0, 0, 0), bend(1071, x, 0, 0, 0)}},
        {"PlayerAnims",
         "Run_Fwd",
         1.0f,
         {travel(5.0f, 1.0f), pelvis, swing(1041, x, 35, 1.0f, 5, 0), swing(1051, x, -35, 1.0f, 5, 0),
          swing(1031, x, -25, 1.0f, 5, 0), swing(1071, x, 25, 1.0f, 5, 0)}},
        {"PlayerAnims", "Wave", 1.2f, {raise, swing(1075, z, 20, 1.2f, 7, 0)}},
        // The other travelling clips whose root speeds set the player's movement speeds.
        {"PlayerAnims", "Sprint_Fwd", 1.0f, {travel(7.5f, 1.0f), swing(1041, x, 45, 1.0f, 5, 0)}},
        {"PlayerAnims", "Sneak_Walk_Fwd", 1.0f, {travel(0.75f, 1.0f), swing(1041, x, 15, 1.0f, 5, 0)}},
        {"PlayerAnims", "Sneak_Run_Fwd", 1.0f, {travel(2.5f, 1.0f), swing(1041, x, 25, 1.0f, 5, 0)}},
        // The other directions of the run and the sneak, and turning on the spot.
        {"PlayerAnims", "Run_Bkw", 1.0f, {travel(4.0f, 1.0f), swing(1041, x, -30, 1.0f, 5, 0)}},
        {"PlayerAnims", "Run_Left", 1.0f, {travel(4.0f, 1.0f), swing(1041, z, 20, 1.0f, 5, 0)}},
        {"PlayerAnims", "Run_Right", 1.0f, {travel(4.0f, 1.0f), swing(1041, z, -20, 1.0f, 5, 0)}},
        {"PlayerAnims", "Sneak_Walk_Bkw", 1.0f, {travel(0.6f, 1.0f), swing(1041, x, -15, 1.0f, 5, 0)}},
        {"PlayerAnims", "Sneak_Walk_Left", 1.0f, {travel(0.6f, 1.0f), swing(1041, z, 15, 1.0f, 5, 0)}},
        {"PlayerAnims", "Sneak_Walk_Right", 1.0f, {travel(0.6f, 1.0f), swing(1041, z, -15, 1.0f, 5, 0)}},
        {"PlayerAnims",
         "Stand_Turn",
         0.8f,
         {swing(1041, y, 20, 0.8f, 5, 0), swing(1051, y, -20, 0.8f, 5, 0)}},
        // The other actions of the default animation keymap: crouched, sitting down, seated.
        {"PlayerAnims",
         "Sneak_Stand",
         2.0f,
         {bend(1002, x, 35, 35, 0), bend(1041, x, -40, -40, 0), bend(1051, x, -40, -40, 0),
          bend(1031, x, 30, 30, 0), bend(1071, x, 30, 30, 0), bend(1005, x, -25, -25, 0)}},
        {"PlayerAnims",
         "Sit_Down",
         1.0f,
         {bend(1041, x, 0, -85, 1.0f), bend(1051, x, 0, -85, 1.0f), bend(1002, x, 0, 15, 1.0f)}},
        {"PlayerAnims",
         "Sit_Idle",
         2.0f,
         {bend(1041, x, -85, -85, 0), bend(1051, x, -85, -85, 0), bend(1002, x, 15, 15, 0),
          bend(1005, y, -20, 20, 2.0f)}},
        // The player's fists, the blows he takes, his death and his pistol.
        {"PlayerAnims", "Fist_Stance_Fire_Quick1", 0.7f, {swing(1071, x, 60, 0.7f, 5, 0)}},
        {"PlayerAnims", "Fist_Stance_Fire_Quick2", 0.7f, {swing(1031, x, 60, 0.7f, 5, 0)}},
        {"PlayerAnims", "Fist_Stance_Fire_Quick3", 0.7f, {swing(1071, z, 45, 0.7f, 5, 0)}},
        {"PlayerAnims", "Fist_Stance_Fire_Hard1", 0.9f, {swing(1071, x, 90, 0.9f, 5, 0)}},
        {"PlayerAnims", "Fist_Block_T", 0.5f, {bend(1071, x, 0, 70, 0.5f), bend(1031, x, 0, 70, 0.5f)}},
        {"PlayerAnims", "Kick_01", 0.8f, {swing(1051, x, 70, 0.8f, 5, 0)}},
        {"PlayerAnims", "Stomp_01", 0.6f, {swing(1041, x, 50, 0.6f, 5, 0)}},
        {"PlayerAnims",
         "Damage_Melee_Quick1_Fist",
         0.6f,
         {travel(-0.5f, 0.6f), swing(1002, x, -20, 0.6f, 3, 0)}},
        {"PlayerAnims", "Die_Bkw", 1.5f, {bend(1002, x, 0, -80, 1.5f), bend(1041, x, 0, 20, 1.5f)}},
        {"PlayerAnims", "Glock_Fire_T", 0.2f, {swing(1071, x, 10, 0.2f, 3, 0)}},
        {"PlayerAnims", "Glock_Reload_T", 1.5f, {swing(1031, x, 40, 1.5f, 5, 0)}},
        {"PlayerAnims", "1Handed_Aim_T", 1.0f, {bend(1071, x, -90, -90, 0)}},
        {"PlayerAnims", "Gun_Move_Fwd", 1.0f, {travel(2.5f, 1.0f), swing(1041, x, 25, 1.0f, 5, 0)}},
        {"PlayerAnims", "1Handed_Obstruct_Hit", 0.6f, {swing(1071, y, 60, 0.6f, 5, 0)}},
        // The knife's executions from behind and the charge before them.
        {"PlayerAnims",
         "Knife_Sneak_Attack2",
         2.5f,
         {swing(1071, x, 80, 2.5f, 7, 0), swing(1002, x, 15, 2.5f, 5, 0)}},
        {"PlayerAnims",
         "Knife_Sneak_Attack3",
         3.0f,
         {swing(1071, z, 70, 3.0f, 9, 0), swing(1002, y, 20, 3.0f, 5, 0)}},
        {"PlayerAnims", "Melee_Hold_Execute_Sneak_Stand_T", 1.0f, {bend(1071, x, 0, 60, 1.0f)}},
        // The fists' grab from behind, the grapple's blows and the hunter breaking free.
        {"PlayerAnims", "Fist_Grab", 1.0f, {bend(1071, x, 0, 70, 1.0f), bend(1031, x, 0, 70, 1.0f)}},
        {"PlayerAnims", "Fist_Grab_Fail", 0.8f, {swing(1071, x, 40, 0.8f, 5, 0)}},
        {"PlayerAnims", "Fist_Grapple_Attack1", 1.0f, {swing(1071, x, 60, 1.0f, 5, 0)}},
        {"PlayerAnims", "Fist_Grapple_Attack2", 1.0f, {swing(1031, x, 60, 1.0f, 5, 0)}},
        {"PlayerAnims", "Fist_Grapple_Attack3", 1.0f, {swing(1071, z, 45, 1.0f, 5, 0)}},
        {"PlayerAnims", "Fist_Grapple_Break_Attack1", 0.6f, {swing(1002, x, -20, 0.6f, 3, 0)}},
        {"GenHunterAnims", "Stand", 2.0f, {swing(1002, x, 1, 2.0f, 3, 0)}},
        {"GenHunterAnims", "Idle", 2.0f, {swing(1005, y, 20, 2.0f, 5, 1024)}},
        // The hunters' fist fighting: three quick blows, a hard one, the block and the stomp.
        {"GenHunterAnims", "Fist_Stance_Fire_Quick1", 0.8f, {swing(1071, x, 60, 0.8f, 5, 0)}},
        {"GenHunterAnims", "Fist_Stance_Fire_Quick2", 0.8f, {swing(1031, x, 60, 0.8f, 5, 0)}},
        {"GenHunterAnims", "Fist_Stance_Fire_Quick3", 0.8f, {swing(1071, z, 45, 0.8f, 5, 0)}},
        {"GenHunterAnims",
         "Fist_Stance_Fire_Hard1",
         1.0f,
         {swing(1071, x, 90, 1.0f, 5, 0), swing(1002, y, 20, 1.0f, 5, 0)}},
        {"GenHunterAnims", "Fist_Block_T", 0.5f, {bend(1071, x, 0, 70, 0.5f), bend(1031, x, 0, 70, 0.5f)}},
        {"GenHunterAnims", "Stomp_01", 0.6f, {swing(1041, x, 50, 0.6f, 5, 0)}},
        // The hunters' walks (their run is the player's Run_Fwd), at the 1.3 m/s they take without a clip.
        {"GenHunterAnims",
         "Walk_Fwd_Idle_M",
         1.0f,
         {travel(1.3f, 1.0f), swing(1041, x, 25, 1.0f, 5, 0), swing(1051, x, -25, 1.0f, 5, 0)}},
        {"GenHunterAnims",
         "Walk_Fwd_Aware_M",
         1.0f,
         {travel(1.3f, 1.0f), swing(1041, x, 30, 1.0f, 5, 0), swing(1051, x, -30, 1.0f, 5, 0)}},
        // The victims' side of the knife's executions.
        {"GenHunterAnims", "Damage_Knife_Sneak_Attack2", 1.5f, {swing(1002, x, -30, 1.5f, 5, 0)}},
        {"GenHunterAnims", "Die_Knife_Sneak_Attack2", 1.0f, {bend(1002, x, -30, -90, 1.0f)}},
        {"GenHunterAnims", "Damage_Knife_Sneak_Attack3", 2.0f, {swing(1002, y, -30, 2.0f, 5, 0)}},
        {"GenHunterAnims", "Die_Knife_Sneak_Attack3", 1.0f, {bend(1002, x, -30, -90, 1.0f)}},
        // The held hunter's side of the fists' grapple.
        {"GenHunterAnims", "Fist_Grappled_Damage1", 1.0f, {swing(1002, x, -20, 1.0f, 5, 0)}},
        {"GenHunterAnims", "Fist_Grappled_Damage2", 1.0f, {swing(1002, y, -20, 1.0f, 5, 0)}},
        {"GenHunterAnims", "Fist_Grappled_Damage3", 1.0f, {swing(1002, x, -30, 1.0f, 5, 0)}},
        {"GenHunterAnims", "Fist_Grappled_Break_Attack1", 0.6f, {swing(1071, x, 80, 0.6f, 5, 0)}},
    };
}

} // namespace

// The figure model alone, under the given node name, for callers that write it elsewhere.
std::vector<uint8_t> writeSampleFigure(const char* nodeName) {
    return figureModel(nodeName);
}

// Writes the player model and, beside it under the same stem with a .txd extension, its texture
// dictionary.
void writeSampleCharacter(const fs::path& gameRoot) {
    const fs::path folder = gameRoot / "levels" / "GLOBAL" / "CHARPAK";
    const fs::path model = folder / TAVOMIRE_PLAYER_MODEL;
    writeBytes(model, writeSampleFigure("player"));
    fs::path dictionary = model;
    dictionary.replace_extension(".txd");
    // "player_body" is the texture name the figure's first material refers to.
    writeBytes(dictionary, RwWriter::texDictionary({solid("player_body", {60, 70, 90, 255}),
                                                    solid("player_hed", {200, 160, 130, 255})}));
}

// Converts the table into blocks and serialises them into the level's allanims.ifp.
void writeSampleAnimations(const fs::path& levelDir) {
    std::vector<Block> blocks;
    // The table is a temporary kept alive for the loop, so its channels can be moved out.
    for (SampleClip& clip : sampleClips()) {
        // A new block starts only when the name differs from the previous row. A name that came
        // back after another block would give a second block of that name.
        if (blocks.empty() || blocks.back().name != clip.block)
            blocks.push_back({clip.block, std::nullopt, {}});
        blocks.back().clips.push_back(
            {clip.name, std::nullopt, clip.duration, std::move(clip.channels), 0, 0});
    }
    // blocks.front() is the first table row's block, so the table must not be empty.
    std::ranges::move(sampleTraversalClips(), std::back_inserter(blocks.front().clips));
    std::ranges::move(sampleCoverClips(), std::back_inserter(blocks.front().clips));
    // The entity animation block is always written last.
    blocks.push_back(sampleEntityAnimsBlock());
    writeBytes(levelDir / "allanims.ifp", file(blocks));
}

} // namespace TestSupport
