/*
 * Holds the crate's script and the save point's standing place. Both give positions in script
 * axes, where file (x, y, z) becomes script (x, z, -y).
 */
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

std::string sampleSavePointAt() {
    // save01 lies at file (-6, -6, 0): script (-6, 0, 6).
    return "-6,6";
}

} // namespace TestSupport
