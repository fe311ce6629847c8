#pragma once

#include "Assets/record_text.h"
#include "Game/Tables/entity_types.h"
#include "Math/vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

struct ExecutionHold;

// What one execution plays: the level used (0: no execution), the player's clip, the victim's damage
// and death clips (the death clip may be empty), the sound below the execution sound folder (may be
// empty) and the weapon's entry of that level.
struct ExecutionSet {
    int32_t level = 0;
    std::string playerClip;
    std::string victimDamageClip;
    std::string victimDeathClip;
    std::string soundPath;
    const EntityType::Execution* entry = nullptr;
};

// A camera track of an execution: segments shown one after another, each for its duration, with the
// eye and the target given as offsets (right, forward, up) from the player's spot and heading.
struct ExecutionCameraTrack {
    struct Segment {
        float duration = 0.05f;
        Math::Vector3 eye;    // right, forward, up
        Math::Vector3 target; // right, forward, up
        float extra = 0.0f;   // the ninth value; kept, read by nothing
    };
    std::vector<Segment> segments;
};

namespace Executions {

// The weapon's execution slot (0 bag .. 13 spike), -1 when the weapon code has none.
int32_t weaponSlot(int32_t weaponCode);
// The clip stem of a slot; empty outside 0..13.
std::string weaponName(int32_t slot);
// The clips, sound and entry of an execution of the victim model with the weapon at the requested
// level in the named game level.
ExecutionSet clipSet(const EntityType& weapon, int32_t level, const std::string& levelName,
                     const std::string& victimModel);
// "<folder>/<prefix><n><A|B>.RIB" below the execution sound folder; empty when the weapon has no sound
// or the level does not fit it.
std::string soundPath(int32_t weaponCode, int32_t level, const std::string& levelName);
// The tracks of one block of the timed-vector-pairs file.
std::vector<ExecutionCameraTrack> loadCameraTracks(const Assets::RecordFile::Record& block);

struct CameraPose {
    Math::Vector3 eye;
    Math::Vector3 target;
    int32_t segment = -1; // -1 for an empty track
};
// The camera of a track at a time from the start, placed from the position and yaw; past the end the
// last segment holds.
CameraPose cameraAt(const ExecutionCameraTrack& track, float time, const Math::Vector3& position, float yaw);
// The level a hold reaches with the weapon (see executionLevelForHold).
int32_t levelForHold(const ExecutionHold& hold, const EntityType& weapon);
// The noise the hunters hear of a running execution.
std::string levelName(const EntityType& weapon, int32_t level);

} // namespace Executions

// The test hook's request: the level, the session time it waits for (0: none) and whether a missing
// candidate is replaced by the nearest living hunter. Unreadable text is level 0.
struct AutoExecuteRequest {
    int32_t level = 0;
    double notBefore = 0.0;
    bool nearestIfNone = false;
};
AutoExecuteRequest parseAutoExecute(const char* text);

// The director's execution prompt: a budget of opportunities between prompts and a limit of prompts
// for the scene, counted as new candidates appear.
struct ExecutionPromptPlan {
    int32_t budget = 0;
    int32_t limit = 0;
    int32_t opportunities = 0;
    int32_t nextThreshold = 1;
    int32_t promptsGiven = 0;
    float timeWithoutCandidate = 1e9f;
    bool hadCandidate = false;
    bool spoiled = false;

    // The plan of a scene at the level's load: scene index 0, 1 and 2 prompt; others never.
    static ExecutionPromptPlan forScene(int32_t sceneIndex);
    // One frame; true when a prompt is due (director speech 0). `directorBusy`: the director speaks or
    // has lines queued.
    bool update(float dt, bool hasCandidate, bool directorBusy);
};

} // namespace Game
