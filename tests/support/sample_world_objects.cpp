/*
 * Provides the sample level's trigger, lever and ladder as instance records, entity types,
 * programs for trig_a and switch01, and the lever's model. Instances use the header's file
 * coordinates, while the programs use script positions (x, z, -y). The trig_a program spawns
 * save02 and hunter03 on its first entry; the switch01 program has hunter01 use the lever and
 * counts uses.
 */
#include "tests/support/sample_world_objects.h"

#include <bit>
#include <string>

namespace TestSupport {

using namespace RwWriter;

std::vector<InstRecordDesc> sampleWorldObjectInstances() {
    // The trigger's radius goes into the record as the raw bits of the float 2.0, after a leading
    // 0 word.
    const int32_t radius = std::bit_cast<int32_t>(2.0f);
    const auto& t = kSampleTriggerFile;
    // The ladder top shares the base's x and y and sits 3 m higher on the file's third axis.
    const auto& l = kSampleLadderFile;
    return {
        {"Gen_Trigger", "trig_a", {t[0], t[1], t[2]}, {0, 0, 0, 1}, "Trigger_Inst", {0, radius}},
        {"Gen_Switch", "switch01", {-6, 6, 0}, {0, 0, 0, 1}, "Base_Inst", {0}},
        {"Ladder_Base", "ladder01_base", {l[0], l[1], l[2]}, {0, 0, 0, 1}, "Climbable_Inst", {}},
        {"Ladder_Top", "ladder01_top", {l[0], l[1], l[2] + 3.0f}, {0, 0, 0, 1}, "Climbable_Inst", {}},
    };
}

std::vector<TextRecord> sampleWorldObjectTypes() {
    return {
        {"Gen_Switch",
         {{"CLASS", "EC_SWITCH"}, {"USEABLE_CLASS", "LEVER"}, {"2_STATE"}, {"USE_DELAY", "0.5"}}},
        {"Ladder_Base", {{"CLASS", "EC_CLIMABLE"}, {"CLIMABLE_TYPE", "BASE"}, {"ACTIVATION_DIST", "0.8"}}},
        {"Ladder_Top", {{"CLASS", "EC_CLIMABLE"}, {"CLIMABLE_TYPE", "TOP"}}},
    };
}

std::vector<QlsScriptChunk> sampleWorldObjectPrograms() {
    // Builds a setvector line from integer script coordinates; for example, kSampleSavePointScript
    // gives "setvector(spot, 10, 0, -6);".
    const auto spot = [](const int(&p)[3]) {
        return "    setvector(spot, " + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
               std::to_string(p[2]) + ");\n";
    };
    // The done flag is set on the first entry, so later entries into the trigger spawn nothing
    // more.
    QlsScriptChunk trigger;
    trigger.name = trigger.entityName = "trig_a";
    // Script positions are the file's (x, z, -y).
    trigger.source = "scriptmain trig_a;\n"
                     "entity trig_a : et_name;\n"
                     "var spot : vec3d; done : boolean;\n"
                     "script OnEnterTrigger;\n"
                     "begin\n"
                     "  if not done then\n"
                     "  begin\n"
                     "    done := true;\n" +
                     spot(kSampleSavePointScript) +
                     "    spawnstaticentity('Gen_Save_Point', spot, 'save02');\n" +
                     spot(kSampleHunterScript) +
                     "    spawnstaticentity('hunter_test', spot, 'hunter03');\n"
                     "  end;\n"
                     "end;\n"
                     "end\n";
    QlsScriptChunk lever;
    lever.name = lever.entityName = "switch01";
    // OnCreate waits 2 s before hunter01 uses the lever, and OnUseableUsed adds one to uses on
    // each use.
    lever.source = "scriptmain switch01;\n"
                   "entity switch01 : et_name;\n"
                   "var uses : integer;\n"
                   "script OnCreate;\n"
                   "begin\n"
                   "  sleep(2000);\n"
                   "  hunteruseswitch('hunter01', 'switch01');\n"
                   "end;\n"
                   "script OnUseableUsed;\n"
                   "begin\n"
                   "  uses := uses + 1;\n"
                   "end;\n"
                   "end\n";
    return {trigger, lever};
}

// A lever plate 0.2 m wide and 0.4 m tall on a root frame named after its type, skinned to one bone
// (id 1) so that it can play the entity clips.
Bytes sampleSwitchModel() {
    ClumpDesc lever;
    lever.frames[0].nodeName = "Gen_Switch";
    FrameDesc bone;
    bone.parent = 0;
    bone.hAnim = true;
    bone.hAnimId = 1;
    bone.hierarchy = {{1, 0, 0}};
    lever.frames.push_back(bone);
    GeometryDesc g;
    g.hasSkin = true;
    g.skin.boneCount = 1;
    g.skin.usedBones = {0};
    g.skin.inverseMatrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    g.skin.indices.assign(4, {0, 0, 0, 0});
    // All four vertices are fully weighted to bone slot 0, so a clip on bone id 1 moves the whole
    // plate.
    g.skin.weights.assign(4, {1, 0, 0, 0});
    // The quad lies in the z = 0 plane facing +z, split into two triangles that share vertices 0
    // and 2.
    g.positions = {{0, 0, 0}, {0.2f, 0, 0}, {0.2f, 0.4f, 0}, {0, 0.4f, 0}};
    g.normals.assign(4, {0, 0, 1});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    g.materials = {{{255, 255, 255, 255}, "crate"}};
    lever.geometries = {g};
    lever.atomics = {{1, 0}};
    return clump(lever);
}

} // namespace TestSupport
