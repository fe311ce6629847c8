#pragma once

#include "tests/support/qls_writer.h"

#include <string>

namespace TestSupport {

// crate01's program: three seconds
// after the start it sets off the sample's explosion ("Molotov", radius 4) 2 m east of itself, which reaches
// the crate and starts its "OnStartExploding".
QlsScriptChunk sampleCrateProgram();

// Where the player stands in the level's save point save01, as "--player-at" takes it ("x,z" of the world).
std::string sampleSavePointAt();

} // namespace TestSupport
