#pragma once

#include <array>
#include <cstdint>

namespace TestSupport {

// The sample executable's default keyboard table: W, S, A, D move (actions 14-17), left Shift
// sprints (23), C sneaks (24), E uses (0), the left and right mouse buttons are actions 6 and 8, R is
// action 2 and Q looks back (1). The pad table after it is left as it is.
void writeSampleKeyBindings(std::array<uint8_t, 608>& defaultBindings);

} // namespace TestSupport
