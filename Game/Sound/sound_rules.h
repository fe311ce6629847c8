#pragma once

#include <cstdint>
#include <vector>

namespace Game {

// The default volume (0..127) and audible range of one sample of the sound-effect bank.
struct SampleDefaults {
    int32_t volume = 127;
    float range = 40.0f;
};

// Every sample index has a default; indices past the bank's list give 127 and 40 m.
SampleDefaults sfxDefaults(uint32_t sample);

// Turns a weapon sound event into the samples that play for it.
struct WeaponSounds {
    // One sample of a weapon sound. pan -1 plays it at the event's position; 0 or more plays it
    // relative to the listener at that angle (270 hard left, 90 hard right). side -1 / +1 scales the
    // layer by the openness on the listener's left / right; 0 leaves it alone.
    struct Layer {
        int32_t sample = -1;
        float pitch = 1.0f;
        int32_t pan = -1;
        int32_t side = 0;

        bool operator==(const Layer&) const = default;
    };

    // The layers of a hit or shot of weapon kind `kind`; empty when the kind makes no sound.
    static std::vector<Layer> forHit(uint32_t kind, int32_t variant, bool near);
    // The dry-fire sample of a weapon kind, or -1.
    static int32_t eventSample(uint32_t kind);
    // The extra (shell) sample of a weapon kind, or -1.
    static int32_t extraSample(uint32_t kind);
};

// Collects the door events of one frame, at most four per door ranked by class, and picks the
// sample, volume and range each one plays with.
class ImpactSounds {
public:
    struct Event {
        int32_t door = 0;
        uint16_t code = 0;
        float strength = 0.0f;

        bool operator==(const Event&) const = default;
    };
    struct Choice {
        int32_t sample = -1; // -1: nothing plays
        float volume = 1.0f; // 0..1
        float range = 40.0f; // metres

        bool operator==(const Choice&) const = default;
    };

    // Keeps the event in its door's bucket: lower classes first, arrivals in order within a class,
    // four at most (a full bucket drops its last event for a better one, or the newcomer).
    void record(int32_t door, uint16_t code, float strength);
    // Every kept event, bucket by bucket; empties the recorder.
    std::vector<Event> collect();

    // A hinged door's sample for an event by the door's surface material class.
    static Choice choose(uint16_t code, int32_t material, float strength, uint32_t random);
    // A sliding door's start (33) and stop (34) samples.
    static Choice special(uint16_t code);

private:
    struct Bucket {
        int32_t door = 0;
        std::vector<Event> events;
    };
    std::vector<Bucket> buckets_;
};

} // namespace Game
