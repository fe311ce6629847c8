#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace Game {

// What the level's danger means for the music: a living hunter searching (an alert mode other than
// 0, 3 and 4) or chasing (3 or 4), and the distance to the nearest alert one (1e9 when none).
struct MusicDanger {
    bool searching = false;
    bool chasing = false;
    float nearest = 1e9f;
};

// One order for an ambience stem of the music: a level to fade to (by `rate` when above 0, else over
// `duration`) and a place for its voice. An all-clear entry changes nothing.
struct AmbienceCommand {
    bool setLevel = false;
    int32_t level = 0; // 0..127
    float duration = 0.0f;
    float rate = 0.0f; // level units per second
    bool setPosition = false;
    Math::Vector3 position;
};

// The orders for music stems 4, 5, 6 and 7, in that order.
using AmbienceCommands = std::array<AmbienceCommand, 4>;

// The level's ambience state: decides once a frame the level and place of the music's four ambience
// channels (rain, the hush after gunfire, the sound of the nearest running effect) and of the four
// sound emitters A to D that level scripts start and stop. Which rules run depends on the level's
// music number. Ticks are 1/30 s; levels are 0..127.
struct ScriptAudio {
    // A position whose y is this value means "nowhere".
    static constexpr float kNowhere = -1000.0f;
    enum EmitterIndex : size_t { A = 0, B = 1, C = 2, D = 3 };

    struct Emitter {
        bool active = false;
        uint32_t entity = 0; // entity handle it follows (1-based); 0 none
        Math::Vector3 position;
        int32_t volume = 0;
        int32_t range = 0; // metres
        float startTime = 0.0f;
        int32_t delayTicks = 0;
        int32_t fadeTicks = 0;
        float visibility = 0.0f;
    };
    struct EffectPoint {
        Math::Vector3 position;
        bool alive = false;
    };
    // What the level tells the rules each frame.
    struct Context {
        uint32_t tick = 0;
        float clock = 0.0f;
        Math::Vector3 player;
        float rain = 0.0f; // 0..1
        std::vector<EffectPoint> effectPoints;
        std::function<float(const Math::Vector3&)> visibilityOf;      // 1.0 = clear line to the camera
        std::function<bool(uint32_t, Math::Vector3&)> entityPosition; // false: the entity has none
    };
    struct Defaults {
        int32_t volume = -1;
        int32_t range = -1;
    };

    int32_t levelNumber = 0;
    std::array<Emitter, 4> emitters{};
    float effectVisibility = 0.0f;
    float gunfireTicks = 0.0f; // ticks left of the hush after a shot
    std::array<int32_t, 4> lastLevels{};

    // Starts over for a level; `fixedPoint` is where emitter D sounds.
    void reset(int32_t levelNumber, const Math::Vector3& fixedPoint);
    // The default volume and range of a scripted sound id; -1 and -1 for an id without one.
    static Defaults streamDefaults(uint32_t soundId);
    // Starts, stops or toggles the emitter of a sound id; other ids change nothing. A negative volume
    // or range takes the id's default; `position` may be null.
    void request(uint32_t soundId, int32_t volume, int32_t range, uint32_t entity,
                 const Math::Vector3* position, float clock);
    AmbienceCommands update(const Context& context, float dt);

    // The distance curve of sounds: the full volume inside 10 % of the range, then a raised cosine
    // down to 0 at the range.
    static int32_t falloff(int32_t volume, float range, float distance);
    static bool emitterPosition(const Emitter& emitter, const Context& context, Math::Vector3& position);
    // Sends `level` on `command` faded over `fadeTicks`, unless it is the level sent last time; then
    // it sends nothing and the emitter's next fade is 10 ticks.
    static void levelCommand(AmbienceCommand& command, int32_t level, int32_t& fadeTicks, int32_t lastLevel);
};

} // namespace Game
