/*
 * Samples keyed tracks by linear interpolation, and holds helpers shared by the two effect
 * readers: whitespace trimming, reading a record number with a fallback, and a uniform random
 * draw.
 */
#include "Game/Objects/fx_system.h"

#include <algorithm>
#include <cmath>

namespace Game {

FxSystem::Track FxSystem::Track::ramp(float a, float b) {
    return Track{{{0.0f, a}, {1.0f, b}}, false};
}

FxSystem::Track FxSystem::Track::constant(float x) {
    return Track{{{0.0f, x}}, false};
}

float FxSystem::Track::sample(float t) const {
    if (keys.empty())
        return 0.0f;
    if (keys.size() == 1)
        return keys[0].value;
    const float last = keys.back().time;
    // A looped track first clamps negative t to 0, then wraps it into [0, last). With keys at 0
    // and 2, t = 5 samples as t = 1.
    if (looped && last > 0.00001f)
        t = std::fmod(std::max(t, 0.0f), last);
    if (t <= keys[0].time)
        return keys[0].value;
    // Keys are scanned in stored order, and the first key at or after t ends the span. Keys (0, 0)
    // and (2, 10) at t = 0.5 give 2.5. A key not later than its predecessor gives its own value.
    for (size_t k = 1; k < keys.size(); ++k) {
        const Key& next = keys[k];
        if (next.time < t)
            continue;
        const Key& previous = keys[k - 1];
        if (next.time > previous.time)
            return previous.value +
                   (next.value - previous.value) * (t - previous.time) / (next.time - previous.time);
        return next.value;
    }
    return keys.back().value;
}

const FxSystem::Track* FxSystem::Emitter::track(std::string_view name) const {
    // The transparent comparator lets a string_view find a key without building a string.
    auto found = tracks.find(name);
    return found == tracks.end() ? nullptr : &found->second;
}

float FxSystem::Emitter::sampleOr(std::string_view name, float t, float fallback) const {
    const Track* found = track(name);
    // An existing but empty track samples to 0, not to the fallback.
    return found ? found->sample(t) : fallback;
}

std::string FxSystem::trim(std::string_view text) {
    constexpr std::string_view kBlank = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(kBlank);
    return std::string(text.substr(first, last - first + 1));
}

float FxSystem::recordFloatAt(const Assets::RecordFile::Record& record, const std::string& key,
                              unsigned field, float fallback) {
    // A value that reads as infinity or NaN counts as no number: it would carry into every particle.
    const std::optional<float> value = record.floatField(key, field);
    return value && std::isfinite(*value) ? *value : fallback;
}

float FxSystem::recordFloat(const Assets::RecordFile::Record& record, const std::string& key,
                            float fallback) {
    return recordFloatAt(record, key, 1, fallback);
}

float FxSystem::draw(std::mt19937& random) {
    constexpr float kTwoToMinus32 = 2.3283064365386963e-10f;
    for (;;) {
        // The largest output, 4294967295, rounds to 2^32 as a float, so the product can be exactly
        // 1; that case is drawn again.
        const float r = float(random()) * kTwoToMinus32;
        if (r < 1.0f)
            return r;
    }
}

} // namespace Game
