#pragma once

#include "tests/support/qls_writer.h"

namespace TestSupport {

// A second program of "player" without OnCreate: its handlers run only when a test starts them
// (TAVOMIRE_RUN). CheckValues works out values with the value and level-state natives, compares each
// with what it must be and calls setlevelcompleted only when every one matches.
QlsScriptChunk sampleNativesProgram();

} // namespace TestSupport
