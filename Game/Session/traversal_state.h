#pragma once

#include "Game/Characters/character.h"
#include "Math/vector3.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Game {

struct Ladder;
class Hunter;

// The player's climb of a ladder; its phase is `PlayerActionState::ladderState` (0 none, 1 getting on at
// the base, 2 getting on at the top, 3 climbing, 4 getting off at the base, 5 getting off at the top) and
// the point the character is drawn at `PlayerActionState::ladderAttach`.
struct LadderClimb {
    const Ladder* ladder = nullptr; // into the runtime's ladder list, which never changes after the load
    float mountX = 0.0f;            // 0.4 m in front of the ladder
    float mountZ = 0.0f;
    float climbHeight = 0.0f; // the climber's feet + 1 m
    float clipTimer = 0.0f;
    float pushTimer = 0.0f; // how long the player has pushed toward a ladder's base
};

// The player's jump or fall; its phase is `PlayerActionState::jumpState` (0 on the ground, 1 in the air,
// 2 landed, 3 getting up).
struct FallState {
    float airTime = 0.0f;
    float startHeight = 0.0f; // of the feet
    bool flailing = false;
    bool deadly = false; // the drop reached 8 m: the death clip is the deadly-fall one
    bool fromLadder = false;
};

// The steps of `PlayerActionState::bodyState` and `gasCanState`; 0 is none.
inline constexpr int32_t kPickingUp = 1;
inline constexpr int32_t kCarrying = 2; // the body carried, the can held
inline constexpr int32_t kPuttingDown = 3;
inline constexpr int32_t kPouring = 4; // the can only

// A dead hunter's body in the player's hands; its state is `PlayerActionState::bodyState` (0 none,
// 1 picking up, 2 carrying, 3 putting down). The hunter stays valid while the runtime lives: the runtime
// frees no hunter.
struct BodyCarry {
    Hunter* body = nullptr;
    float clipTimer = 0.0f;
    float bodyDelay = 0.0f; // until the body starts the clip of the same name
    std::string clip;
    Math::Vector3 offset; // from the player's feet to the body during the pick-up
};

// The gas can; its state is `PlayerActionState::gasCanState` (0 none, 1 picking up, 2 holding,
// 3 putting down, 4 pouring).
struct GasCanHold {
    uint32_t object = 0; // the runtime's entity handle of the can, 0 none
    float clipTimer = 0.0f;
    bool takenUp = false;                // the runtime was told that the player took the object
    std::unique_ptr<Character> canModel; // the can in the hand while pouring
};

} // namespace Game
