/*
 * Supplies the sample level's traversal pieces: the generator instance and its entity type, a
 * skinned gas-can model, and the player's and can's clips. Each clip from rootClip drives only
 * bone 1000 between two keys, so tests can check root travel and rise exactly. The can's single
 * bone has the same id 1000, which lets its pouring clip move it.
 */
#include "tests/support/sample_traversal.h"

#include <cmath>

namespace TestSupport {

using namespace RwWriter;
using IfpWriter::Channel;
using IfpWriter::Clip;
using IfpWriter::Key;

namespace {

// The root bone (1000) moving `travel` forward and `rise` up over the clip.
Clip rootClip(const char* name, float duration, float travel = 0.0f, float rise = 0.0f) {
    Channel root;
    root.boneId = 1000;
    root.kind = 4;
    // The start key is at time 0 with no offset, and the end key is at duration * 2048 ticks, so
    // 0.5 s gives 1024 and 1.0 s gives 2048; uint16 caps clips at about 32 s. The end translation
    // is (0, rise, travel), with forward on the third axis.
    root.keys = {Key{0, {}, {0, 0, 0}},
                 Key{static_cast<uint16_t>(std::lround(duration * 2048.0f)),
                     {},
                     {0, IfpWriter::translationValue(rise), IfpWriter::translationValue(travel)}}};
    return {name, std::nullopt, duration, {root}, 0, 0};
}

} // namespace

std::vector<InstRecordDesc> sampleTraversalInstances() {
    const auto& g = kSampleGeneratorFile;
    // The position is copied from kSampleGeneratorFile so the instance and the tests reading that
    // constant always agree.
    return {{"Gen_Generator", "generator01", {g[0], g[1], g[2]}, {0, 0, 0, 1}, "Useable_Inst", {}}};
}

std::vector<TextRecord> sampleTraversalTypes() {
    return {{"Gen_Generator",
             {{"CLASS", "EC_USEABLE"},
              {"USEABLE_CLASS", "GENERATOR"},
              {"USE_ITEM", "Gas_Can"},
              {"COLLECTABLE_ANIM", "Gas_Can_Pour_Can"},
              {"MULTIPLE"},
              {"MUST_ALIGN"}}}};
}

// A can 0.25 m wide and 0.35 m tall, skinned to one bone (1000, the one its pouring clip moves), on a
// root frame named "Gas_Can".
Bytes sampleTraversalModels() {
    ClumpDesc can;
    can.frames[0].nodeName = "Gas_Can";
    FrameDesc bone;
    // The identity rotation with zero offset keeps the bone on the root frame, so skinned vertices
    // stay where the positions put them.
    bone.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    bone.parent = 0;
    bone.hAnim = true;
    bone.hAnimId = 1000;
    bone.hierarchyFlags = 0;
    bone.hierarchy = {{1000, 0, 0}};
    can.frames.push_back(bone);
    GeometryDesc g;
    g.positions = {{0, 0, 0}, {0.25f, 0, 0}, {0.25f, 0.35f, 0}, {0, 0.35f, 0}};
    g.normals.assign(4, {0, 0, 1});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    g.materials = {{{200, 30, 30, 255}, "crate"}};
    g.hasSkin = true;
    g.skin.boneCount = 1;
    g.skin.usedBones = {0};
    g.skin.inverseMatrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // Every vertex is fully weighted to bone slot 0, which is bone 1000, so moving that bone moves
    // the whole can.
    g.skin.indices.assign(4, {0, 0, 0, 0});
    g.skin.weights.assign(4, {1, 0, 0, 0});
    can.geometries = {g};
    can.atomics = {{1, 0}};
    return clump(can);
}

// Only Ladder_Cycle (1.5 m up) and DeadBody_Move_Fwd (1.6 m forward) move the root; every other
// clip holds it still for its duration.
std::vector<Clip> sampleTraversalClips() {
    return {
        rootClip("Ladder_OnBase", 0.5f),
        rootClip("Ladder_OnTop", 0.5f),
        rootClip("Ladder_Cycle", 1.0f, 0.0f, 1.5f),
        rootClip("Ladder_OffBase", 0.5f),
        rootClip("Ladder_OffTop", 0.5f),
        rootClip("Fall_Launch_Ladder", 0.4f),
        rootClip("Jump_Launch", 0.2f),
        rootClip("Jump_Glide", 0.5f),
        rootClip("Jump_Land", 0.4f),
        rootClip("Fall_Flail_Upright", 0.5f),
        rootClip("Fall_Flail_Die_Upright", 0.5f),
        rootClip("Fall_Land_Upright", 0.6f),
        rootClip("Fall_Land_Ladder", 0.6f),
        rootClip("Getup_Upright", 0.8f),
        rootClip("DeadBody_Pickup_Fwd", 1.0f),
        rootClip("DeadBody_Pickup_Bkw", 1.0f),
        rootClip("DeadBody_Pickup_180_Fwd", 1.0f),
        rootClip("DeadBody_Pickup_180_Bkw", 1.0f),
        rootClip("DeadBody_Move_Fwd", 1.0f, 1.6f),
        rootClip("DeadBody_Stand", 1.0f),
        rootClip("DeadBody_Drop", 0.8f),
        rootClip("DeadBody_Quick_Drop", 0.4f),
        rootClip("Peek_L_Stand", 0.5f),
        rootClip("Peek_R_Stand", 0.5f),
        rootClip("Peek_L_Sneak", 0.5f),
        rootClip("Peek_R_Sneak", 0.5f),
        rootClip("Gas_Pick_Up", 0.6f),
        rootClip("Gas_Put_Down_Slow", 0.6f),
        rootClip("Gas_Put_Down_Quick", 0.3f),
        rootClip("Gas_Can_Pour", 1.0f),
        rootClip("Gas_Can_Pour_Can", 1.0f),
    };
}

} // namespace TestSupport
