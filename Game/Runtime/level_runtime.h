#pragma once

#include "Game/Tables/type_data.h"

#include <string>

namespace Game {

// STAND-IN for the level runtime: holds the level's type data and loads it from the tuning pack.
// Entities, triggers, hunters, scripts and the rest of the level's load arrive with the runtime.
class LevelRuntime {
public:
    // What the session hands the load (the fields built so far).
    struct Setup {
        std::string levelName;
        std::string levelFolder; // ends in a slash
        std::string packPath;    // the tuning pack
        std::string gameRoot;    // ends in a slash
    };

    // Opens the tuning pack and fills the type data; prints one "runtime: " line either way.
    void load(const Setup& setup);

    Setup setup;
    TypeData typeData;
};

} // namespace Game
