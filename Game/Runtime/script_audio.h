#pragma once

namespace Game {

// STAND-IN for the level's ambience state of the music: so far only the gunfire hush, which gunshots
// set and the music update counts down.
struct ScriptAudio {
    float gunfireTicks = 0.0f;
};

} // namespace Game
