#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <string>

namespace Game {

// One request of the runtime's sound queue, played by the level session after the update. A non-zero
// event code makes it a sound event of a weapon kind instead of a named sound.
struct QueuedSound {
    std::string name; // bank entry, "#" + decimal entry number, or a speech sample
    Math::Vector3 position;
    float priority = 0.0f;
    uint8_t positional = 0;
    float range = 30.0f; // metres; 0 on an attenuated sound: the bank entry's own range
    int32_t slot = -1;   // script audio slot 0..7 whose voice this replaces; -1 none
    float volume = 1.0f;
    int32_t timedSlot = -1; // script audio slot whose end time follows this sound; -1 none
    uint8_t attenuated = 0; // the session works out the gain itself (speech, door impacts)
    float pitch = 1.0f;
    int32_t weaponKind = -1;
    uint16_t eventCode = 0;
    float value = 0.0f;
};

} // namespace Game
