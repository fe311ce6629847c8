// One-emitter effects described by named parameters in RECORD blocks.
#include "Game/Objects/fx_system.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game {

namespace {

using Record = Assets::RecordFile::Record;

// The integer part of a count, held inside 32 bits (NaN gives 0).
int32_t countOf(float value) {
    // A NaN is the only value unequal to itself, so it is caught before the cast. The final cast
    // truncates toward zero: 3.7 gives 3 and -2.5 gives -2.
    if (!(value == value))
        return 0;
    // The float literal rounds to 2^31, so any value at or above it is clamped here and never
    // reaches a cast it cannot fit.
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

std::string recordText(const Record& record, const std::string& key, const std::string& fallback) {
    return record.stringField(key, 1).value_or(fallback);
}

// Builds a one-emitter effect whose settings become tracks, most of them constant. TRAIL and
// STREAK decide trail spacing and sprite shape; PARTICLE only makes a record eligible in
// buildEmitters.
FxSystem::Effect effectOf(const Record& record) {
    const bool hasTrail = record.findLine("TRAIL") != nullptr;
    const bool hasStreak = record.findLine("STREAK") != nullptr;

    FxSystem::Effect effect;
    effect.name = record.name;
    // A missing or negative duration loops on a one-second cycle. Zero also gives length 1 but
    // does not loop.
    const float duration = FxSystem::recordFloat(record, "EFFECT_DURATION", -1.0f);
    effect.length = duration > 0.0f ? duration : 1.0f;
    effect.looping = duration < 0.0f;
    effect.cullDistance = 50.0f;

    FxSystem::Emitter emitter;
    emitter.name = record.name;
    // The simulation skips emitterToWorld for such emitters, so their offsets and directions stay
    // unrotated.
    emitter.recordBuilt = true;
    emitter.streak = hasStreak;
    emitter.texture = recordText(record, "TEXTURE_FILE", "fx_spark");
    emitter.additive = Assets::iequals(recordText(record, "DESTBLEND", ""), "BLENDONE");
    FxSystem::Tracks& tracks = emitter.tracks;
    using Track = FxSystem::Track;

    if (hasTrail) {
        emitter.trailCount = std::max(1, countOf(FxSystem::recordFloat(record, "NUM_TRAILS", 1.0f)));
        emitter.trailStep = FxSystem::recordFloat(record, "STEP_TIME", 0.0f);
    }
    const int32_t particles = std::max(1, countOf(FxSystem::recordFloat(record, "NUM_PARTICLES", 1.0f)));
    const float delay = FxSystem::recordFloat(record, "MIN_CREATION_DELAY", 0.0f);
    // A positive delay gives steady emission, with a cap on live particles. For example, 4
    // particles, 3 trails and a delay of 0.25 give 4 per second and a cap of 12. Otherwise every
    // particle leaves in one burst.
    if (delay > 0.0f) {
        tracks["EMRATE.RATE"] = Track::constant(1.0f / delay);
        const int64_t cap = int64_t(particles) * std::max(1, emitter.trailCount);
        emitter.aliveCap = int32_t(std::min<int64_t>(cap, std::numeric_limits<int32_t>::max()));
    } else {
        emitter.burstCount = particles;
    }

    const float minTime = FxSystem::recordFloat(record, "MIN_TIME", 1.0f);
    const float maxTime = FxSystem::recordFloat(record, "MAX_TIME", minTime);
    // MIN_TIME 1 and MAX_TIME 3 give LIFE 2 and BIAS 1, which emit spreads into lifetimes between
    // 1 and 3.
    const float meanLife = (minTime + maxTime) / 2.0f;
    tracks["EMLIFE.LIFE"] = Track::constant(meanLife);
    tracks["EMLIFE.BIAS"] = Track::constant((maxTime - minTime) / 2.0f);
    tracks["EMSPEED.SPEED"] = Track::constant(FxSystem::recordFloat(record, "SPEED", 0.0f));
    tracks["EMDIR.DIRX"] = Track::constant(FxSystem::recordFloatAt(record, "DIRECTION", 1, 0.0f));
    tracks["EMDIR.DIRY"] = Track::constant(FxSystem::recordFloatAt(record, "DIRECTION", 2, 1.0f));
    tracks["EMDIR.DIRZ"] = Track::constant(FxSystem::recordFloatAt(record, "DIRECTION", 3, 0.0f));

    const std::string method = recordText(record, "METHOD_VELOCITY", "RANDOM_CONE");
    const float radius = FxSystem::recordFloat(record, "RADIUS", 0.0f);
    // Only RANDOM_CONE scatters directions: 30 degrees when RADIUS is positive, 15 otherwise. Any
    // other method keeps every particle on the axis.
    const float coneAngle = Assets::iequals(method, "RANDOM_CONE") ? (radius > 0.0f ? 30.0f : 15.0f) : 0.0f;
    tracks["EMANGLE.MAX"] = Track::constant(coneAngle);

    // DIMENSIONS are full sizes, while emit places particles within plus or minus these halves.
    emitter.halfExtents = {FxSystem::recordFloatAt(record, "DIMENSIONS", 1, 0.0f) / 2.0f,
                           FxSystem::recordFloatAt(record, "DIMENSIONS", 2, 0.0f) / 2.0f,
                           FxSystem::recordFloatAt(record, "DIMENSIONS", 3, 0.0f) / 2.0f};
    tracks["FORCE.FORCEX"] = Track::constant(FxSystem::recordFloatAt(record, "MOTION", 1, 0.0f));
    tracks["FORCE.FORCEY"] = Track::constant(FxSystem::recordFloatAt(record, "MOTION", 2, 0.0f));
    tracks["FORCE.FORCEZ"] = Track::constant(FxSystem::recordFloatAt(record, "MOTION", 3, 0.0f));
    tracks["FRICTION.FRICTION"] = Track::constant(FxSystem::recordFloat(record, "RESISTANCE", 0.0f));

    static constexpr const char* kColourTracks[4] = {"COLOUR.RED", "COLOUR.GREEN", "COLOUR.BLUE",
                                                     "COLOUR.ALPHA"};
    for (unsigned channel = 0; channel < 4; ++channel) {
        // Missing start channels are 255. A missing end keeps the start colour but takes alpha to
        // 0, so particles fade out.
        const float start = FxSystem::recordFloatAt(record, "RGBA_START", channel + 1, 255.0f);
        const float end =
            FxSystem::recordFloatAt(record, "RGBA_END", channel + 1, channel < 3 ? start : 0.0f);
        tracks[kColourTracks[channel]] = Track::ramp(start, end);
    }

    const float width = FxSystem::recordFloat(record, "WIDTH", 0.2f);
    const float height = FxSystem::recordFloat(record, "HEIGHT", width);
    const float expandX = FxSystem::recordFloatAt(record, "EXPANSION", 1, 0.0f);
    const float expandY = FxSystem::recordFloatAt(record, "EXPANSION", 2, 0.0f);
    // Billboards double the width but streaks do not. Width 0.2, EXPANSION 1 and meanLife 2 ramp
    // SIZEX from 0.4 to 1.2.
    const float w = hasStreak ? width : width * 2.0f;
    const float h = height * 2.0f;
    tracks["SIZE.SIZEX"] = Track::ramp(w, (expandX * meanLife + 1.0f) * w);
    tracks["SIZE.SIZEY"] = Track::ramp(h, h * (meanLife * expandY + 1.0f));

    effect.emitters.push_back(std::move(emitter));
    return effect;
}

} // namespace

// Each qualifying record replaces any effect under its lower-cased name, including one read by
// loadProject.
void FxSystem::buildEmitters(const std::vector<Assets::RecordFile::Record>& records) {
    for (const Record& record : records) {
        if (!record.findLine("TRAIL") && !record.findLine("STREAK") && !record.findLine("PARTICLE"))
            continue;
        effects[Script::toLower(record.name)] = effectOf(record);
    }
}

} // namespace Game
