#include "Game/Runtime/level_runtime.h"

namespace Game {

// The view's data: pointers into the runtime and copies of the moment, and the callbacks through
// which hunters act on the level.
HunterWorld LevelRuntime::world() {
    HunterWorld view;
    view.graph = &graph;
    view.director = &director;
    collisionView.world = collision;
    view.collision = collision ? &collisionView : nullptr;
    view.types = &typeData;
    view.player = playerSnapshot;
    view.rng = &random;
    view.nodeLight = &nodeLight;
    view.nodeSearchTimes = &nodeSearchTimes;
    view.time = clock;
    view.difficulty = difficulty;
    view.meleeHabits = &meleeHabits;
    view.aiLog = aiLog;
    view.aiSounds = &aiSounds;
    addWorldCallbacks(view);
    addAttackCallbacks(view);
    return view;
}

} // namespace Game
