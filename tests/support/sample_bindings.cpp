/*
 * Builds the sample's default bindings by setting rows in a zeroed int32 table through
 * Engine::InputBindings. It then copies that table into the caller's byte buffer, four bytes per
 * entry.
 */
#include "tests/support/sample_bindings.h"

#include "Engine/input.h"
#include "Engine/input_bindings.h"

#include <algorithm>

namespace TestSupport {

void writeSampleKeyBindings(std::array<uint8_t, 608>& defaultBindings) {
    std::array<int32_t, Engine::InputBindings::EntryCount> keys{};
    Engine::InputBindings table(keys.data());
    // Each pair is (action, key code). The mouse codes are offsets from KeyCode::MouseLeft.
    const std::pair<int32_t, int32_t> rows[] = {
        {14, 'W'},
        {15, 'S'},
        {16, 'A'},
        {17, 'D'},
        {23, Engine::KeyCode::LeftShift},
        {24, 'C'},
        {0, 'E'},
        {6, Engine::KeyCode::MouseLeft},
        {8, Engine::KeyCode::MouseLeft + 2},
        {2, 'R'},
        {1, 'Q'},
    };
    for (const auto& [action, code] : rows)
        table.set(action, 0, code);
    // Entry i goes to bytes 4*i..4*i+3, low byte first: 'W' (0x57) becomes 57 00 00 00. Bytes past
    // 4 * EntryCount are never written.
    for (size_t i = 0; i < keys.size(); ++i)
        for (int b = 0; b < 4; ++b)
            defaultBindings[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(keys[i]) >> (8 * b));
}

} // namespace TestSupport
