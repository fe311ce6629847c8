/*
 * Checks InputBindings, a view over a caller-owned table of 76 codes: two columns for each of 38
 * actions, with column 0 at [action] and column 1 at [38 + action]. Each case builds a table,
 * binds or sets through the view, and compares the whole table, so a write to any unexpected entry
 * fails. The cases pin down four things. Bind shifts a full action and takes a code away from any
 * other action holding it. Action 23 is copied into 25, and action 8 into 27 and 28. Actions
 * outside 0 to 37 are ignored.
 */
#include "Engine/input_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

using Engine::InputBindings;

namespace {

using Table = std::array<int32_t, 76>;
// (action, [column 0, column 1]) for the actions a case sets or expects; all others are 0.
using Entries = std::map<int32_t, std::pair<int32_t, int32_t>>;

Table tableOf(const Entries& entries) {
    Table t{};
    for (const auto& [action, columns] : entries) {
        t[action] = columns.first;
        t[38 + action] = columns.second;
    }
    return t;
}

} // namespace

TEST(InputBindings, Bind) {
    struct Case {
        const char* what;
        Entries before;
        int32_t action, code;
        Entries after;
    } cases[] = {
        {"into an empty action", {}, 14, 'W', {{14, {0, 'W'}}}},
        {"[K1, 0] then K3", {{14, {'W', 0}}}, 14, 'K', {{14, {'W', 'K'}}}},
        {"[K1, K2] then K3", {{14, {'W', 'U'}}}, 14, 'K', {{14, {'U', 'K'}}}},
        {"the key in column 1 again", {{14, {'W', 'U'}}}, 14, 'U', {{14, {'W', 'U'}}}},
        {"the key in column 0 again", {{14, {'W', 'U'}}}, 14, 'W', {{14, {'W', 'U'}}}},
        {"taken from another action's column 0",
         {{14, {'W', 'U'}}, {15, {'S', 'K'}}},
         15,
         'W',
         {{14, {0, 'U'}}, {15, {'K', 'W'}}}},
        {"taken from another action's column 1",
         {{14, {'W', 'U'}}, {2, {'R', 0}}},
         2,
         'U',
         {{14, {'W', 0}}, {2, {'R', 'U'}}}},
        {"code 0 drops column 0", {{14, {'W', 'U'}}}, 14, 0, {{14, {'U', 0}}}},
        {"code 0 with column 1 empty", {{14, {'W', 0}}}, 14, 0, {{14, {'W', 0}}}},
        {"23 carries 25", {{25, {'X', 'Y'}}}, 23, 1048, {{23, {0, 1048}}, {25, {0, 1048}}}},
        {"23 carries 25 after a shift", {{23, {'A', 'B'}}}, 23, 'C', {{23, {'B', 'C'}}, {25, {'B', 'C'}}}},
        {"25 alone touches nothing else", {{23, {'A', 'B'}}}, 25, 'C', {{23, {'A', 'B'}}, {25, {0, 'C'}}}},
        {"8 carries 27 and 28",
         {{8, {10000, 0}}},
         8,
         10002,
         {{8, {10000, 10002}}, {27, {10000, 10002}}, {28, {10000, 10002}}}},
        {"the followers lose a key before they follow",
         {{25, {'C', 0}}, {23, {'A', 0}}},
         23,
         'C',
         {{23, {'A', 'C'}}, {25, {'A', 'C'}}}},
        {"action 38 does nothing", {{14, {'W', 0}}}, 38, 'W', {{14, {'W', 0}}}},
        {"action -1 does nothing", {{14, {'W', 0}}}, -1, 'W', {{14, {'W', 0}}}},
    };
    for (const Case& c : cases) {
        Table table = tableOf(c.before);
        InputBindings bindings(table.data());
        bindings.bind(c.action, c.code);
        // Comparing whole tables also checks that the followers 25, 27 and 28 change only when
        // their leader is bound.
        EXPECT_EQ(table, tableOf(c.after)) << c.what;
    }
}

TEST(InputBindings, RebindingLeavesNoDuplicates) {
    Table table{};
    InputBindings b(table.data());
    const int32_t keys[] = {'W', 'S', 'A', 'D', 'W', 1048, 'S', 10000, 'W', 1048};
    int32_t action = 0;
    for (int32_t key : keys) {
        b.bind(action, key);
        // Visits actions 0, 7, 14, 21, 28, 35, 4, 11, 18, 25, so W is bound to three different
        // actions in turn, and S and 1048 to two each.
        action = (action + 7) % 38;
    }
    std::map<int32_t, int> seen;
    for (int32_t a = 0; a < 38; ++a) {
        if (a == 25 || a == 27 || a == 28)
            continue; // followers repeat their leader's inputs
        for (int32_t column = 0; column < 2; ++column) {
            if (int32_t code = b.get(a, column)) {
                // After all the rebinding, each code may fill at most one slot outside the
                // followers.
                EXPECT_EQ(++seen[code], 1) << "code " << code << " bound twice";
            }
        }
    }
}

TEST(InputBindings, AccessorsOutOfRange) {
    Table table{};
    InputBindings b(table.data());
    b.set(37, 1, 5);
    // Column 1 of action 37 is entry 38 + 37 = 75, the last in the table.
    EXPECT_EQ(table[75], 5);
    EXPECT_EQ(b.get(37, 1), 5);
    b.set(38, 0, 9);
    b.set(0, 2, 9);
    b.set(-1, 0, 9);
    // Action 38, column 2 and action -1 are all out of range, so none of the writes of 9 may land.
    EXPECT_EQ(std::count(table.begin(), table.end(), 9), 0);
    EXPECT_EQ(b.get(38, 0), 0);
    EXPECT_EQ(b.get(0, -1), 0);
    EXPECT_TRUE(b.contains(37, 5));
    // The empty slot holds 0, yet contains(37, 0) is false, so 0 never counts as a bound code.
    EXPECT_FALSE(b.contains(37, 0));

    // Built without a table, an InputBindings drops writes and finds nothing on reads.
    InputBindings none;
    none.set(0, 0, 1);
    none.bind(0, 1);
    EXPECT_EQ(none.get(0, 0), 0);
    EXPECT_FALSE(none.contains(0, 1));
}

TEST(InputBindings, TextKeysOfMouseCodes) {
    const std::pair<int32_t, const char*> cases[] = {{10000, "PCLMB"},  {10001, "PCMMB"},  {10002, "PCRMB"},
                                                     {10003, "PCX1MB"}, {10004, "PCX2MB"}, {10005, "PCMWUP"},
                                                     {10006, "PCMWDN"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(InputBindings::keyTextKey(code), text);
}
