/*
 * Keeps the running particle effect instances. spawn copies an effect's emitters into a new
 * instance under the next id, and the other methods find that instance by a linear search and read
 * or change it. Each id-taking setter ignores an id it cannot find. Pointers returned by find
 * point into the instances vector, so the push_back in spawn can invalidate them.
 */
#include "Game/Objects/fx_system.h"
#include "Game/Script/value.h"

namespace Game {

const FxSystem::Effect* FxSystem::findEffect(const std::string& name) const {
    // The key is lower-cased first, so the lookup ignores case; the result points at the map entry
    // itself.
    auto found = effects.find(Script::toLower(name));
    return found == effects.end() ? nullptr : &found->second;
}

int32_t FxSystem::spawn(const Effect* effect, const Math::Vector3& position, const Math::Vector3& direction,
                        bool started) {
    // Zero is the no-effect id, and it is returned without using up an id when there is nothing to
    // emit.
    if (!effect || effect->emitters.empty())
        return 0;
    Instance created;
    created.id = nextId++;
    created.effect = effect;
    created.emitters = effect->emitters;
    created.position = position;
    const float length = Math::length(direction);
    // A direction too short to normalise, such as the zero vector, falls back to +X. Only
    // scriptDirection is set here, and hasScriptDirection stays false.
    created.scriptDirection = length > kShortest ? direction / length : Math::Vector3{1.0f, 0.0f, 0.0f};
    created.started = started;
    const size_t count = effect->emitters.size();
    // The three per-emitter vectors are indexed by emitter position, so their sizes must match
    // emitters.
    created.rateAccumulator.assign(count, 0.0f);
    created.aliveCount.assign(count, 0);
    created.burstDone.assign(count, false);
    instances.push_back(std::move(created));
    return instances.back().id;
}

FxSystem::Instance* FxSystem::find(int32_t id) {
    for (Instance& candidate : instances)
        if (candidate.id == id)
            return &candidate;
    return nullptr;
}

const FxSystem::Instance* FxSystem::find(int32_t id) const {
    for (const Instance& candidate : instances)
        if (candidate.id == id)
            return &candidate;
    return nullptr;
}

bool FxSystem::instance(int32_t id) const {
    return find(id) != nullptr;
}

std::optional<std::string> FxSystem::effectNameOf(int32_t id) const {
    const Instance* found = find(id);
    if (!found)
        return std::nullopt;
    return found->effect->name;
}

FxSystem::Position FxSystem::positionOf(int32_t id) const {
    const Instance* found = find(id);
    return found ? Position{found->position, true} : Position{};
}

void FxSystem::start(int32_t id) {
    if (Instance* found = find(id)) {
        // Restarting rewinds the clock and cancels a pending stop.
        found->time = 0.0f;
        found->started = true;
        found->stopping = false;
    }
}

void FxSystem::stop(int32_t id) {
    if (Instance* found = find(id))
        found->stopping = true;
}

void FxSystem::setPosition(int32_t id, const Math::Vector3& position) {
    if (Instance* found = find(id))
        found->position = position;
}

void FxSystem::setDirection(int32_t id, const Math::Vector3& direction) {
    const float length = Math::length(direction);
    // Directions of length kShortest or less, and NaN lengths, are ignored before the lookup.
    if (!(length > kShortest))
        return;
    if (Instance* found = find(id))
        found->direction = direction / length;
}

void FxSystem::setScriptDirection(int32_t id, const Math::Vector3& direction) {
    const float length = Math::length(direction);
    if (!(length > kShortest))
        return;
    if (Instance* found = find(id)) {
        found->scriptDirection = direction / length;
        found->hasScriptDirection = true;
    }
}

void FxSystem::setColour(int32_t id, const std::optional<Colour>& startColour,
                         const std::optional<Colour>& endColour) {
    Instance* found = find(id);
    if (!found)
        return;
    static constexpr const char* kChannels[4] = {"COLOUR.RED", "COLOUR.GREEN", "COLOUR.BLUE", "COLOUR.ALPHA"};
    for (Emitter& emitter : found->emitters) {
        for (size_t channel = 0; channel < 4; ++channel) {
            // operator[] creates a missing channel track, which the next line fills with a
            // constant 255 ramp so that front and back keys exist.
            Track& track = emitter.tracks[kChannels[channel]];
            if (track.keys.empty())
                track = Track::ramp(255.0f, 255.0f);
            const float a = startColour ? (*startColour)[channel] : track.keys.front().value;
            const float b = endColour ? (*endColour)[channel] : track.keys.back().value;
            // Any keys between the ends and the looped flag are lost. For example, red keys 255,
            // 128, 0 with only a start colour of red 100 become ramp(100, 0).
            track = Track::ramp(a, b);
        }
    }
}

} // namespace Game
