/*
 * Runs the level's ambience rules once a frame and turns them into orders for the music's four
 * ambience stems. request() starts, stops or toggles one of the emitters A to D, using a table
 * keyed by sound id. update() then uses the music number set by reset() to pick one rule for stems
 * 6 and 7 and one for stems 4 and 5. Those rules draw on emitter distance, rain, the gunfire hush
 * or the nearest live effect point. Visibility is refreshed on only one frame in ten. lastLevels
 * remembers the level last sent to each stem, so an unchanged level is dropped while positions go
 * out every frame.
 */
#include "Game/Sound/script_audio.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

constexpr float kTick = 1.0f / 30.0f;
constexpr float kDefaultAudioFade = 0.5f;
constexpr float kEmitterPairFade = 0.33333334f;
constexpr float kStemRate = 381.5f; // stems 4 and 5 jump to their level within a frame
// This is the fade an emitter uses next, once its level has held steady for a frame.
constexpr int32_t kSettledFadeTicks = 10;

int32_t roundLevel(double value) {
    if (!std::isfinite(value))
        return 0;
    // Clamping to ±1e6 keeps lround and the int32_t cast in range.
    return static_cast<int32_t>(std::lround(std::clamp(value, -1e6, 1e6)));
}

// `value` up to distance `near`, then a raised cosine down to 0 at `far`. The span is kept above 0 so
// that an emitter of range 0 is heard at its own spot.
double cosineFade(double value, double near, double far, double distance) {
    if (distance < near)
        return value;
    // With near 3, far 30 and distance 16.5, t is 0.5 and the result is half the value. The curve
    // is flat at both ends.
    const double t = std::min(1.0, (distance - near) / std::max(0.001, far - near));
    return roundLevel((std::cos(M_PI * t) + 1.0) * 0.5 * value);
}

float refreshVisibility(const ScriptAudio::Context& context, const Math::Vector3& at) {
    // Without a visibility callback, every point counts as fully visible.
    return context.visibilityOf ? context.visibilityOf(at) : 1.0f;
}

void sendLevel(AmbienceCommand& command, int32_t level, float duration) {
    command.setLevel = true;
    command.level = level;
    command.duration = duration;
}

void sendRate(AmbienceCommand& command, int32_t level) {
    command.setLevel = true;
    command.level = level;
    // The duration stays 0; a rate above 0 is what makes the stem fade by rate rather than by
    // time.
    command.rate = kStemRate;
}

void place(AmbienceCommand& command, const Math::Vector3& position) {
    command.setPosition = true;
    command.position = position;
}

bool delayed(const ScriptAudio::Emitter& emitter, float clock) {
    // An emitter with delay ticks stays silent until that many ticks have passed since its
    // request; 33 ticks is 1.1 s.
    return emitter.delayTicks > 0 &&
           clock - emitter.startTime < static_cast<float>(emitter.delayTicks) * kTick;
}

// The index of the nearest alive point, counted within `reach` metres; -1 when none.
int nearestEffectPoint(const ScriptAudio::Context& context, float reach, float& distance) {
    int nearest = -1;
    // Points 1000 m or farther never count, and on a tie the earlier point is kept. `distance` is
    // written only when a point is found.
    float best = 1000.0f;
    for (size_t i = 0; i < context.effectPoints.size(); ++i) {
        const ScriptAudio::EffectPoint& point = context.effectPoints[i];
        if (!point.alive)
            continue;
        const float d = Math::length(point.position - context.player);
        if (d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    if (nearest < 0 || best > reach)
        return -1;
    distance = best;
    return nearest;
}

// Command 3 of a pair follows command 2's fade, or a third of a second when command 2 sent nothing.
void pairCommand(AmbienceCommands& commands, int32_t level, int32_t& fadeTicks,
                 const std::array<int32_t, 4>& lastLevels) {
    const float duration = commands[2].setLevel ? commands[2].duration : kEmitterPairFade;
    // A repeated far level sends nothing and resets the emitter's shared fadeTicks to 10.
    if (level == lastLevels[3])
        fadeTicks = kSettledFadeTicks;
    else
        sendLevel(commands[3], level, duration);
}

} // namespace

void ScriptAudio::reset(int32_t number, const Math::Vector3& fixedPoint) {
    *this = ScriptAudio{};
    levelNumber = number;
    const Math::Vector3 nowhere{0.0f, kNowhere, 0.0f};
    // Emitters A to C start at nowhere until a request places them, while D sounds at the fixed
    // point. The fields follow Emitter's order: active, entity, position, volume, range,
    // startTime, delayTicks, fadeTicks, visibility.
    emitters[A] = {false, 0, nowhere, 40, 30, 0.0f, 0, 10, 0.0f};
    emitters[B] = {false, 0, nowhere, 127, 30, 0.0f, 0, 10, 0.0f};
    emitters[C] = {false, 0, nowhere, 40, 30, 0.0f, 0, 10, 0.0f};
    emitters[D] = {false, 0, fixedPoint, 40, 30, 0.0f, 0, 10, 0.0f};
}

ScriptAudio::Defaults ScriptAudio::streamDefaults(uint32_t soundId) {
    switch (soundId) {
    case 14054:
    case 14055:
        return {90, 30};
    case 14057:
    case 14058:
        return {90, 25};
    case 14060:
    case 14061:
        return {100, 55};
    case 14062:
        return {63, 12};
    case 14068:
    case 14069:
    case 14073:
        return {127, 30};
    case 14070:
        return {70, 30};
    case 14072:
        return {100, 30};
    case 14074:
    case 14075:
        return {100, 60};
    default:
        return {};
    }
}

void ScriptAudio::request(uint32_t soundId, int32_t volume, int32_t range, uint32_t entity,
                          const Math::Vector3* position, float clock) {
    struct Row {
        uint32_t id;
        size_t emitter;
        int action; // 1 start, 0 stop, 2 toggle
        int32_t volume, range, delayTicks, fadeTicks;
    };
    // Each row gives the emitter, the action, the default volume and range, and the delay and fade
    // ticks. A -1 in the tick columns leaves the emitter's current value.
    static constexpr Row kRows[] = {
        {14054, A, 1, 90, 30, 37, 4},  {14055, A, 0, 90, 30, 0, 11},   {14068, B, 1, 127, 30, 33, 33},
        {14069, B, 0, 127, 30, 0, 17}, {14060, C, 1, 100, 55, -1, -1}, {14061, C, 0, 100, 55, -1, -1},
        {14062, D, 2, 63, 12, -1, 4},
    };
    const Row* row = nullptr;
    // The scan covers every row, so the last matching row wins.
    for (const Row& r : kRows)
        if (r.id == soundId)
            row = &r;
    if (!row)
        return;
    Emitter& emitter = emitters[row->emitter];
    emitter.volume = volume < 0 ? row->volume : volume;
    emitter.range = range < 0 ? row->range : range;
    if (row->delayTicks >= 0)
        emitter.delayTicks = row->delayTicks;
    if (row->fadeTicks >= 0)
        emitter.fadeTicks = row->fadeTicks;
    // A toggle flips only the active flag; the place, entity and start time stay as they were.
    if (row->action == 2) {
        emitter.active = !emitter.active;
        return;
    }
    emitter.active = row->action == 1;
    const Math::Vector3 nowhere{0.0f, kNowhere, 0.0f};
    if (emitter.active) {
        emitter.entity = entity;
        // An emitter that follows an entity, or that starts without a position, keeps the nowhere
        // marker. emitterPosition then looks up the entity or reports no place.
        emitter.position = (entity != 0 || !position) ? nowhere : *position;
    } else {
        emitter.entity = 0;
        emitter.position = nowhere;
    }
    // Stamping the clock on both start and stop restarts the window that delayed() checks.
    emitter.startTime = clock;
}

int32_t ScriptAudio::falloff(int32_t volume, float range, float distance) {
    // With volume 90, range 30 and distance 16.5, t is (16.5 - 3) / 27 = 0.5 and the level is 45.
    return roundLevel(cosineFade(volume, 0.1 * range, range, distance));
}

bool ScriptAudio::emitterPosition(const Emitter& emitter, const Context& context, Math::Vector3& position) {
    // An emitter that follows an entity has a place only when the callback exists and finds that
    // entity.
    if (emitter.entity != 0)
        return context.entityPosition && context.entityPosition(emitter.entity, position);
    if (emitter.position.y == kNowhere)
        return false;
    position = emitter.position;
    return true;
}

void ScriptAudio::levelCommand(AmbienceCommand& command, int32_t level, int32_t& fadeTicks,
                               int32_t lastLevel) {
    if (level == lastLevel) {
        fadeTicks = kSettledFadeTicks;
        return;
    }
    // Ticks convert to seconds here; 33 ticks fade over 1.1 s.
    sendLevel(command, level, static_cast<float>(fadeTicks) / 30.0f);
}

AmbienceCommands ScriptAudio::update(const Context& context, float dt) {
    AmbienceCommands commands{};
    // The remainder of the tick by 10 spreads the visibility checks over frames, each rule on its
    // own phase.
    const uint32_t phase = context.tick % 10;

    // Stems 6 and 7.
    switch (levelNumber) {
    // Music number 5: emitter B drives stem 6 alone, and stem 7 gets no order.
    case 5: {
        Emitter& b = emitters[B];
        Math::Vector3 at;
        int32_t level = 0;
        if (b.active && emitterPosition(b, context, at)) {
            const float d = Math::length(at - context.player);
            if (d <= static_cast<float>(b.range)) {
                place(commands[2], at);
                level = falloff(b.volume, static_cast<float>(b.range), d);
            }
        }
        // During B's delay window the whole order is cleared, including its placement, and
        // lastLevels is not touched.
        if (delayed(b, context.clock))
            commands[2] = {};
        else
            levelCommand(commands[2], level, b.fadeTicks, lastLevels[2]);
        break;
    }
    case 11: {
        Emitter& d = emitters[D];
        int32_t near = 0;
        int32_t far = 0;
        if (d.active) {
            const double distance = Math::length(d.position - context.player);
            const double r = d.range;
            // The far layer reaches 3.6 times the range at half volume, while the near layer
            // reaches the range itself and is scaled by visibility.
            const double r36 = 3.6 * r;
            if (distance <= r36) {
                place(commands[2], d.position);
                place(commands[3], d.position);
                if (phase == 6)
                    d.visibility = std::max(2.0f * refreshVisibility(context, d.position) - 1.0f, 0.0f);
            }
            if (distance <= r)
                near = roundLevel(cosineFade(d.volume, 0.1 * r, r, distance) * d.visibility);
            if (distance <= r36)
                far = roundLevel(0.5 * cosineFade(d.volume, 0.1 * r36, r36, distance));
        }
        levelCommand(commands[2], near, d.fadeTicks, lastLevels[2]);
        pairCommand(commands, far, d.fadeTicks, lastLevels);
        break;
    }
    case 15: {
        Emitter& a = emitters[A];
        Math::Vector3 at;
        int32_t near = 0;
        int32_t far = 0;
        if (a.active && emitterPosition(a, context, at)) {
            const double distance = Math::length(at - context.player);
            // A plays at two thirds of its volume. The near layer reaches 1.5 times its range and
            // the far layer reaches 4 times its range at half volume.
            const double v = roundLevel(0.667 * a.volume);
            const double r1 = 1.5 * a.range;
            const double r4 = 4.0 * a.range;
            if (distance <= r4) {
                place(commands[2], at);
                place(commands[3], at);
                if (phase == 2)
                    a.visibility = refreshVisibility(context, at);
            }
            if (distance <= r1)
                near = roundLevel(cosineFade(v, 0.1 * r1, r1, distance) * a.visibility);
            if (distance <= r4)
                far = roundLevel(0.5 * cosineFade(v, 0.1 * r4, r4, distance));
        }
        if (delayed(a, context.clock)) {
            commands[2] = {};
            commands[3] = {};
        } else {
            levelCommand(commands[2], near, a.fadeTicks, lastLevels[2]);
            pairCommand(commands, far, a.fadeTicks, lastLevels);
        }
        break;
    }
    case 16:
        sendLevel(commands[2], 100, kDefaultAudioFade);
        sendLevel(commands[3], 100, kDefaultAudioFade);
        break;
    case 18: {
        // The hush after a shot: silence at once, back to 110 over 300 ticks.
        const int32_t level = roundLevel((1.0 - gunfireTicks / 300.0) * 110.0);
        // While the hush lasts, each frame's level is reached within one tick; afterwards the fade
        // takes the default half second.
        const float duration = gunfireTicks <= 0.0f ? kDefaultAudioFade : kTick;
        sendLevel(commands[2], level, duration);
        sendLevel(commands[3], level, duration);
        // dt is in seconds and converts to ticks at 30 per second; the count never drops below 0.
        gunfireTicks = std::max(gunfireTicks - dt * 30.0f, 0.0f);
        break;
    }
    // Music numbers 20 and 24 send no orders for stems 6 and 7, and none for stems 4 and 5 below
    // either.
    case 20:
    case 24:
        break;
    default: {
        // Rain 0.5 gives 63.5, which rounds away from zero to 64.
        const int32_t level = roundLevel(std::clamp(context.rain, 0.0f, 1.0f) * 127.0);
        sendLevel(commands[2], level, kDefaultAudioFade);
        sendLevel(commands[3], level, kDefaultAudioFade);
        break;
    }
    }

    // Stems 4 and 5.
    switch (levelNumber) {
    case 10: {
        Emitter& c = emitters[C];
        Math::Vector3 at;
        int32_t level = 0;
        if (c.active && emitterPosition(c, context, at)) {
            const double distance = Math::length(at - context.player);
            // Outside C's range the level stays 0 and no placement is sent, but that 0 is still
            // sent by rate.
            if (distance <= c.range) {
                if (phase == 4)
                    c.visibility = refreshVisibility(context, at);
                level = roundLevel(cosineFade(c.volume, 0.1 * c.range, c.range, distance) * c.visibility);
                place(commands[1], at);
            }
        }
        sendRate(commands[1], level);
        break;
    }
    case 11: {
        Emitter& d = emitters[D];
        int32_t level = 0;
        if (!d.active) {
            const double distance = Math::length(d.position - context.player);
            const double r18 = 1.8 * d.range;
            if (distance <= r18) {
                // D's volume is doubled for this stem and capped at 127.
                const double v = std::min(2 * d.volume, 127);
                if (phase == 1)
                    d.visibility = refreshVisibility(context, d.position);
                level = roundLevel(cosineFade(v, 0.1 * r18, r18, distance) * d.visibility);
                place(commands[1], d.position);
            }
        }
        sendRate(commands[1], level);
        break;
    }
    case 18: {
        float distance = 0.0f;
        // Within 30 m of the nearest live effect point, stem 5 follows it; within 15 m, stem 4
        // joins with a steeper curve.
        const int nearest = nearestEffectPoint(context, 30.0f, distance);
        if (nearest < 0) {
            sendRate(commands[0], 0);
            sendRate(commands[1], 0);
            break;
        }
        const Math::Vector3 at = context.effectPoints[size_t(nearest)].position;
        if (phase == 0)
            effectVisibility = refreshVisibility(context, at);
        // At 16.5 m this gives 60 times the effect visibility.
        sendRate(commands[1], roundLevel(cosineFade(120, 3.0, 30.0, distance) * effectVisibility));
        place(commands[1], at);
        if (distance <= 15.0f) {
            sendRate(commands[0], roundLevel(cosineFade(120, 1.5, 15.0, distance) * effectVisibility));
            place(commands[0], at);
        } else {
            sendRate(commands[0], 0);
        }
        break;
    }
    case 20:
    case 24:
        break;
    default: {
        float distance = 0.0f;
        const int nearest = nearestEffectPoint(context, 16.0f, distance);
        if (nearest < 0) {
            sendRate(commands[1], 0);
            break;
        }
        const Math::Vector3 at = context.effectPoints[size_t(nearest)].position;
        // Visibility is refreshed only on phase 0, from whichever point is nearest on that frame.
        if (phase == 0)
            effectVisibility = refreshVisibility(context, at);
        sendRate(commands[1], roundLevel(cosineFade(90, 1.6, 16.0, distance) * effectVisibility));
        place(commands[1], at);
        break;
    }
    }

    // A level is sent once; positions every frame.
    for (size_t k = 0; k < commands.size(); ++k) {
        if (!commands[k].setLevel)
            continue;
        if (commands[k].level == lastLevels[k])
            commands[k].setLevel = false;
        else
            lastLevels[k] = commands[k].level;
    }
    return commands;
}

} // namespace Game
