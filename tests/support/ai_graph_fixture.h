#pragma once

#include "tests/support/grf_writer.h"

#include <cstdint>
#include <vector>

namespace TestSupport {

// A side x side grid of nodes, n = side * r + c at file (x0 + spacing c, y0 + spacing r, 0), named
// "n<n>", radius 1, area 0, with open links in the order +x, +y, -x, -y.
std::vector<GrfNodeSpec> gridNodes(int side, float spacing, float x0, float y0);

// A 3 x 3 grid of AI-graph nodes, n = 3r + c at file (5c, 5r, 0), radius 1, named "n<n>"; node 4 is
// second-named "Hall_Centre" and lies in area 1 of ["Yard", "Hall"] (the others in area 0). Links run
// +x, +y, -x, -y, all open except 1 -> 2; node 8 also lists the invalid targets 42 and -1. Node 9
// stands alone at (20, 0, 0). Path "Patrol1" = [0, 2, 8].
std::vector<uint8_t> gridGraphFile();

// Two nodes 5 m apart where only node 0 lists node 1.
std::vector<uint8_t> oneWayPairGraphFile();

} // namespace TestSupport
