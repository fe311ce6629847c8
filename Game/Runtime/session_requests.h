#pragma once

#include "Math/vector3.h"

#include <string>

namespace Assets {
struct InstRecord;
} // namespace Assets

namespace Game {

// Where the script cut-scene's camera stands and what it looks at; not valid without one.
struct CutsceneCamera {
    Math::Vector3 position;
    Math::Vector3 target;
    bool valid = false;
};

// A blow that knocks the player down: where it came from and the clip it plays.
struct KnockDown {
    Math::Vector3 source;
    std::string clip;
};

// A request to animate a placed object, taken by the session.
struct ObjectAnimation {
    const Assets::InstRecord* instance = nullptr;
    Math::Vector3 position;
    std::string animation;
    bool loop = false;
};

} // namespace Game
