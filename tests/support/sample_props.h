#pragma once

#include "tests/support/inst_writer.h"
#include "tests/support/qls_writer.h"

#include <string>

namespace TestSupport {

// crate01's program: three seconds
// after the start it sets off the sample's explosion ("Molotov", radius 4) 2 m east of itself, which reaches
// the crate and starts its "OnStartExploding".
QlsScriptChunk sampleCrateProgram();

// The level's save point save01: radius 1.5 at file (-6, 2, 0), clear of the explosion.
InstRecordDesc sampleSavePoint();

// Where the player stands in save01, as "--player-at" takes it ("x,z" of the world).
std::string sampleSavePointAt();

} // namespace TestSupport
