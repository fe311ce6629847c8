#pragma once

#include "tests/support/test_level.h"

namespace TestSupport {

// The spot lamp "lamp01" (a Light_Inst whose words make a light, at file (-6, 6, 0)) and a model file
// for the level world to place props from, so that its light is made. Not part of every test level:
// it is one more entity.
void addLamp(TestLevelFiles& files);

// A wall quad standing on the floor from (x, 0, z0) to (x, height, z1), added to the collision world's
// grid after the level is loaded: it blocks sight lines.
void addWallQuad(TestLevel& level, float x, float z0, float z1, float height);

} // namespace TestSupport
