#include "tests/support/sample_entity_natives.h"

#include "tests/support/sample_world_objects.h"

#include <string>

namespace TestSupport {

namespace {

std::string number(float value) {
    std::string text = std::to_string(value);
    return text;
}

// A script statement setting `variable` to the script position of a point of the sample's files:
// script positions are the file's (x, z, -y).
std::string scriptSpot(const char* variable, float x, float y, float z) {
    return std::string("  setvector(") + variable + ", " + number(x) + ", " + number(z) + ", " +
           number(0.0f - y) + ");\n";
}

} // namespace

QlsScriptChunk sampleEntityNativesProgram() {
    const auto& t = kSampleTriggerFile;
    QlsScriptChunk program;
    program.name = "playerentities";
    program.entityName = "player";
    program.source = "scriptmain playerentities;\nentity player : et_player;\n"
                     "script TriggerWatch;\nvar spot : vec3d;\nbegin\n"
                     "  triggeraddentityclass('trig_a', 16);\n"
                     "  lockped('hunter01', true);\n" +
                     scriptSpot("spot", t[0], t[1], t[2] + 1.0f) +
                     "  moveentity('hunter01', spot);\n"
                     "  while not insidetrigger('trig_a', 'hunter01') do sleep(100);\n"
                     "  entityignorecollisions('crate02', true);\n"
                     "end;\n"
                     // The node "gate" lies at file (-8, 0, 0).
                     "script WalkToGate;\nvar spot : vec3d;\nbegin\n" +
                     scriptSpot("spot", -8, 0, 0) +
                     "  setplayergotonode('gate', spot);\n"
                     "end;\n"
                     "script LodSteps;\nbegin\n"
                     "  entityignorecollisions('crate01', false);\n"
                     "  setcurrentlod('crate01', 1);\n"
                     "  sleep(1000);\n"
                     "  entityignorecollisions('crate01', false);\n"
                     "  hideentity('crate01');\n"
                     "  sleep(1000);\n"
                     "  entityignorecollisions('crate01', false);\n"
                     "  showentity('crate01');\n"
                     "end;\n"
                     // The player starts facing +z (the start's yaw is half a turn): the hunter stands
                     // 3 m along his view and turns to face -z (heading 0, that is -180 degrees).
                     "script EntityShow;\nvar here, view, spot : vec3d;\nbegin\n"
                     "  here := getplayerposition();\n"
                     "  view := getentityview(getplayer());\n"
                     "  setvector(spot, here.x + 3 * view.x, here.y + 1, here.z + 3 * view.z);\n"
                     "  lockped('hunter01', true);\n"
                     "  moveentity('hunter01', spot);\n"
                     "  setpedorientation('hunter01', -180);\n"
                     "  setcurrentlod('crate01', 1);\n"
                     "end;\n"
                     "end\n";
    return program;
}

} // namespace TestSupport
