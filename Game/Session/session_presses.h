#pragma once

#include "Game/Session/coronas.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

struct EntityType;
class Hunter;

// The execution button's hold: set when the attack button goes down over a marked hunter, read on
// release and by the marker's colour.
struct ExecutionHold {
    bool charging = false;
    float holdTime = 0.0f;
    std::array<float, 2> thresholds{2.0f, 5.0f}; // seconds to levels 3 and 4
};

// The execution level a hold reaches with the weapon: 4 once the second threshold is reached and
// the weapon has a fourth set, else 3 once the first (or second) is reached and it has a third, else
// 2; 0 when the weapon has no set for the level chosen.
int32_t executionLevelForHold(const ExecutionHold& hold, const EntityType& weapon);

// What the event handler records for the frame update and the action parts that consume it.
struct SessionPresses {
    bool fireHeld = false;
    bool firePressed = false;
    bool reloadPressed = false;
    bool throwCharging = false;
    bool throwChargeStarted = false; // the throw's companion flag; only the throw clears it
    bool stompRequested = false;
    bool kickRequested = false;
    bool grabRequested = false;
    int32_t grappleStruggles = 0;
    ExecutionHold executionHold;
};

// One corona flare of the frame, on screen.
using CoronaSprite = VisibleCorona;

// The use context the test switch asks for: the text as a decimal number, clamped to 32 bits.
int32_t parseContextSwitch(const char* text);

// The camcorder overlay's parts.
struct CamcorderFlags {
    bool timeCode = false;
    bool recordDot = false;
    bool noise = false;
    bool band = false; // the scrolling band
};

// The camcorder's time code: the tape's time at the session clock.
struct CamcorderTime {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0; // 25 a second
};
CamcorderTime camcorderTime(double clock);
// The picture noise's generator state at the session clock.
uint32_t camcorderNoiseSeed(double clock);

// The state the render list reads that the action and effect parts own; until they arrive it keeps
// these defaults.
struct RenderListState {
    std::vector<CoronaSprite> visibleCoronas;
    const Hunter* executionCandidate = nullptr;
    const Hunter* executionVictim = nullptr;
    const Hunter* lockOnTarget = nullptr;
    bool highAim = false;
    int32_t subtitleIndex = -1; // the cut-scene subtitle cue on screen, -1 for none
    bool inventoryShown = false;
};

} // namespace Game
