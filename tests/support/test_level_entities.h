#pragma once

#include "tests/support/test_level.h"

namespace TestSupport {

// The entity, trigger, player and hunter natives' files (part of addNativeFiles): the prop lodbox01 at
// file (-6, -6, 0) whose model "lodbox" has the atomics lodbox_L0, lodbox_L1, lodbox_L2 and the
// unnumbered lodbox_top; the graph of the core level with an unnamed fifth node (index 4) at file
// (30, 0, 0); the item type Fuel_(CT) of number 2; the door, pistol, gas can and cart of the world
// objects and the lamp lamp01; and a second program of the level whose Squads handler puts guard1 and
// guard2 in subpack "Alpha" (leader boss1, one area "area_dark", the guard goal g_watch) and guard3 in
// "Beta" (no goal).
void addEntityNativeFiles(TestLevelFiles& files);
// The harness hunters of the squad tests: guard1 at (2, 0, 2), guard2 (dead) at (-2, 0, 2) and guard3 at
// (0, 0, -3).
void addGuards(TestLevel& level);

} // namespace TestSupport
