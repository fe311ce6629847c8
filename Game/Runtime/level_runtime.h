#pragma once

#include "Game/Script/constants.h"
#include "Game/Tables/camera_splines.h"
#include "Game/Tables/entity_types.h"
#include "Game/Tables/level_weather.h"
#include "Game/Tables/type_data.h"
#include "Game/World/prop_physics.h"
#include "Math/vector3.h"

#include <string>

namespace Game {

class CollisionWorld;
class LevelWorld;

// STAND-IN for the level runtime: holds the level's definition tables and loads them from the tuning
// pack, the level folder and the script constants. Entities, triggers, hunters, scripts and the rest
// of the level's load arrive with the runtime.
class LevelRuntime {
public:
    // What the session hands the load (the fields built so far).
    struct Setup {
        std::string levelName;
        std::string levelFolder;   // ends in a slash
        std::string packPath;      // the tuning pack
        std::string gameRoot;      // ends in a slash
        std::string constantsPath; // the script constants file
    };

    // Opens the tuning pack and fills the type data, weather and camera splines, then reads the script
    // constants and the entity types; prints one line per table it reports.
    void load(const Setup& setup);
    // Makes a physics body of every placed prop whose entity type has movable rigid-body physics and
    // prints how many there are.
    void loadPhysicsProps();
    // Steps the physics props by dt with the player standing at `playerFeet`, turns their releases
    // into movable collision and moves the meshes and collision of every awake one.
    void updatePhysicsProps(float dt, const Math::Vector3& playerFeet);

    Setup setup;
    TypeData typeData;
    LevelWeather weather;
    CameraSplines cameraSplines;
    Script::ConstantTable constants;
    EntityTypes entityTypes;
    // The session's level world and collision world, set before `load`; either may be missing.
    LevelWorld* levelWorld = nullptr;
    CollisionWorld* collision = nullptr;
    PropPhysics propPhysics;
};

} // namespace Game
