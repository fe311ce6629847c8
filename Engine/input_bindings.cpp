/*
 * Reads and edits a binding table in place through its raw pointer, ignoring out-of-range actions
 * and columns, and maps key codes to the names used in game text.
 */
#include "Engine/input_bindings.h"

#include "Engine/input.h"

namespace Engine {

namespace {

bool inRange(int32_t action, int32_t column) {
    return action >= 0 && action < InputBindings::ActionCount && column >= 0 && column <= 1;
}

// Actions that follow another one: whatever the leader is bound to, they are bound to as well.
constexpr struct {
    int32_t leader;
    int32_t follower;
} followers[] = {{23, 25}, {8, 27}, {8, 28}};

} // namespace

int32_t InputBindings::get(int32_t action, int32_t column) const {
    if (table == nullptr || !inRange(action, column))
        return 0;
    // Action 5, column 1 sits at index 1 * 38 + 5 = 43.
    return table[column * ActionCount + action];
}

void InputBindings::set(int32_t action, int32_t column, int32_t value) {
    if (table != nullptr && inRange(action, column))
        table[column * ActionCount + action] = value;
}

bool InputBindings::contains(int32_t action, int32_t code) const {
    return code != 0 && (get(action, 0) == code || get(action, 1) == code);
}

void InputBindings::bind(int32_t action, int32_t code) {
    if (table == nullptr || !inRange(action, 0))
        return;
    // Binding a code the action already has changes nothing, so its column order is kept.
    if (contains(action, code))
        return;
    // Clears the code from every other action so one code drives one action, followers aside. Then
    // {A, B} binding C becomes {B, C}, {0, A} becomes {A, C} and {X, 0} becomes {X, C}.
    for (int32_t other = 0; other < ActionCount; ++other) {
        if (other == action)
            continue;
        for (int32_t column = 0; column < 2; ++column)
            if (get(other, column) == code)
                set(other, column, 0);
    }
    // The action keeps its two newest inputs, the newest in column 1.
    if (get(action, 1) != 0)
        set(action, 0, get(action, 1));
    set(action, 1, code);
    // Followers take the leader's final pair, overwriting anything the clearing loop left them.
    for (const auto& pair : followers) {
        if (pair.leader == action) {
            set(pair.follower, 0, get(action, 0));
            set(pair.follower, 1, get(action, 1));
        }
    }
}

std::string InputBindings::keyTextKey(int32_t code) {
    // The character follows "KEY": 'Q' gives "KEYQ".
    if (code >= 'A' && code <= 'Z')
        return std::string("KEY") + static_cast<char>(code);
    if (code >= '0' && code <= '9')
        return std::string("KEY") + static_cast<char>(code);
    // 1001..1012 give "KEYF1" to "KEYF12".
    if (code >= 1001 && code <= 1012)
        return "KEYF" + std::to_string(code - 1000);
    if (code == KeyCode::EitherShift)
        return "KEYSH";
    for (const KeyCodeRow& row : keyCodeTable())
        if (row.code == code)
            return row.textKey;
    static const char* const mouse[] = {"PCLMB", "PCMMB", "PCRMB", "PCX1MB", "PCX2MB", "PCMWUP", "PCMWDN"};
    // Indexed from MouseLeft: WheelDown (10006) is entry 6.
    if (code >= KeyCode::MouseLeft && code <= KeyCode::WheelDown)
        return mouse[code - KeyCode::MouseLeft];
    // Unnamed codes, 0 included, give an empty string.
    return "";
}

} // namespace Engine
