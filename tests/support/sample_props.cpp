#include "tests/support/sample_props.h"

#include <bit>

namespace TestSupport {

QlsScriptChunk sampleCrateProgram() {
    QlsScriptChunk crate;
    crate.name = crate.entityName = "crate01";
    // crate01 lies at file (3, -2, 0): script position (3, 0, 2).
    crate.source = "scriptmain crate01;\n"
                   "entity crate01 : et_name;\n"
                   "var spot : vec3d; blasts : integer;\n"
                   "script OnCreate;\n"
                   "begin\n"
                   "  sleep(3000);\n"
                   "  setvector(spot, 5, 0, 2);\n"
                   "  createandfireweapon('Molotov', spot);\n"
                   "end;\n"
                   "script OnStartExploding;\n"
                   "begin\n"
                   "  blasts := blasts + 1;\n"
                   "end;\n"
                   "end\n";
    return crate;
}

InstRecordDesc sampleSavePoint() {
    return {"Gen_Save_Point", "save01",       {-6, 2, 0},
            {0, 0, 0, 1},     "Trigger_Inst", {0, std::bit_cast<int32_t>(1.5f)}};
}

std::string sampleSavePointAt() {
    // Script (-6, 0, -2) is the world's (-6, -1.5, -2): the sample world's centre is (0, 1.5, 0).
    return "-6,-2";
}

} // namespace TestSupport
