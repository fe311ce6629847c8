#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// The animation keymap: a small text file of ACTION and KEY lines that names animation actions and
// binds keyboard keys (SDL scancodes) to them.
class AnimKeymap {
public:
    struct Action {
        std::string name;
        std::string clip;
        bool oneShot = false;
        std::string baseAfter; // the action that becomes the base when this one-shot ends
    };
    struct Binding {
        int32_t scancode = -1;
        std::string key;    // the key token as written
        std::string action; // the action token
    };

    AnimKeymap() { keyTable.fill(-1); }

    // Replaces everything with the file's actions and bindings; prints one line per faulty line and a
    // closing summary. False when the file cannot be opened (the keymap is then empty).
    bool load(const std::string& path);
    const Action* findAction(const std::string& name) const;
    // The name of the action bound to the scancode, empty when none.
    std::string actionForKey(uint32_t scancode) const;
    // The SDL scancode of a key name (letters compared without case), or -1.
    static int32_t keyScancode(const std::string& name);

    std::string path;
    std::vector<Action> actions;
    std::vector<Binding> bindings;
    std::array<int32_t, 128> keyTable; // action index per scancode, -1 for none
};

} // namespace Game
