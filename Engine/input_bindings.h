#pragma once

#include <cstdint>
#include <string>

// A view over one binding table of Settings.dat: 38 actions by two columns of signed 32-bit
// entries, column 0 first (entry (action, column) at index column * 38 + action). The keyboard table
// holds key codes, the pad table pad-bit masks; 0 means unbound. Owns nothing.
namespace Engine {

class InputBindings {
public:
    static constexpr int32_t ActionCount = 38;
    static constexpr int32_t EntryCount = 2 * ActionCount;

    explicit InputBindings(int32_t* table = nullptr) : table(table) {}

    int32_t get(int32_t action, int32_t column) const;
    void set(int32_t action, int32_t column, int32_t value);
    bool contains(int32_t action, int32_t code) const;
    // Gives the action the code as its newest input and takes the code away from every other action.
    void bind(int32_t action, int32_t code);

    // The game-text key that names a key code; empty for codes without a name.
    static std::string keyTextKey(int32_t code);

    int32_t* table;
};

} // namespace Engine
