/*
 * Holds the fixed sound tables and the rules that pick samples: each sample's default volume and
 * range, the layers a weapon kind plays, and the sample a door event plays. sfxDefaults builds its
 * table on the first call; choose and special read it to turn a sample's default volume into a
 * 0..1 volume. ImpactSounds keeps per-door buckets between record calls until collect drains them,
 * so a frame records all of its events first and then collects once.
 */
#include "Game/Sound/sound_rules.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace Game {

namespace {

// Size of the defaults table; samples from this index on get the 127 / 40 m answer of sfxDefaults.
constexpr uint32_t kSampleCount = 14098;

// An inclusive run of samples, first through last, that share one default volume (0..127) and one
// range in metres.
struct DefaultsRange {
    uint32_t first;
    uint32_t last;
    uint8_t volume;
    uint8_t range;
};

// The samples whose defaults differ from 127 / 40 m (and the {80, 40} run from 315 on).
constexpr DefaultsRange kDefaults[] = {
    {0, 0, 127, 40},         {1, 37, 100, 60},        {38, 39, 30, 30},       {40, 77, 100, 60},
    {78, 117, 25, 20},       {118, 118, 90, 10},      {119, 121, 80, 10},     {122, 123, 110, 10},
    {124, 125, 40, 10},      {126, 126, 90, 10},      {127, 130, 40, 10},     {131, 135, 90, 10},
    {136, 136, 60, 40},      {137, 139, 50, 30},      {140, 141, 100, 30},    {142, 143, 50, 10},
    {144, 144, 70, 10},      {145, 147, 127, 20},     {148, 157, 127, 40},    {158, 162, 60, 40},
    {163, 165, 100, 10},     {166, 182, 127, 20},     {183, 190, 127, 50},    {191, 192, 100, 20},
    {193, 204, 127, 50},     {205, 213, 80, 20},      {214, 216, 100, 30},    {217, 217, 60, 40},
    {218, 223, 127, 40},     {224, 224, 127, 20},     {225, 227, 127, 50},    {228, 234, 110, 40},
    {235, 262, 127, 40},     {263, 264, 100, 10},     {265, 265, 90, 10},     {266, 266, 127, 40},
    {267, 268, 55, 30},      {269, 275, 127, 40},     {276, 284, 60, 15},     {285, 288, 80, 20},
    {289, 291, 127, 40},     {292, 303, 30, 10},      {304, 304, 100, 4},     {305, 314, 127, 40},
    {315, 14053, 80, 40},    {14054, 14055, 90, 30},  {14056, 14056, 80, 40}, {14057, 14058, 90, 25},
    {14059, 14059, 80, 40},  {14060, 14061, 100, 55}, {14062, 14062, 63, 12}, {14063, 14067, 80, 40},
    {14068, 14069, 127, 30}, {14070, 14070, 70, 30},  {14071, 14071, 80, 40}, {14072, 14072, 100, 30},
    {14073, 14073, 127, 30}, {14074, 14075, 100, 60}, {14076, 14097, 80, 40},
};

struct DefaultsTable {
    std::array<std::array<uint8_t, 2>, kSampleCount> entries{};

    // Fills every entry with 127 / 40 first, then writes each run of kDefaults in order over it,
    // so a later run wins wherever two overlap.
    DefaultsTable() {
        for (uint32_t i = 0; i < kSampleCount - 2; ++i)
            entries[i] = {127, 40};
        for (const DefaultsRange& r : kDefaults)
            for (uint32_t i = r.first; i <= r.last; ++i)
                entries[i] = {r.volume, r.range};
    }
};

// Linear search through a short literal set.
bool isIn(uint32_t kind, std::initializer_list<uint32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

using Layers = std::vector<WeaponSounds::Layer>;

// Near: a on the left (270) and b on the right (90), both relative to the listener. Far: a alone
// at the event's position, and b does not play.
Layers pair(int32_t a, int32_t b, bool near) {
    if (near)
        return {{a, 1.0f, 270, 0}, {b, 1.0f, 90, 0}};
    return {{a, 1.0f, -1, 0}};
}

// a and b play at pitch x * p and are scaled by the listener's left / right openness; c and d
// follow as pair would give them, at pitch p. Example: forHit(39, 0, false) gives {187, 1.15, 270,
// -1}, {188, 1.15, 90, +1}, {185, 1.15, -1, 0}.
Layers layered(int32_t a, int32_t b, float x, int32_t c, int32_t d, float p, bool near) {
    Layers layers{{a, x * p, 270, -1}, {b, x * p, 90, +1}};
    if (near) {
        layers.push_back({c, p, 270, 0});
        layers.push_back({d, p, 90, 0});
    } else {
        layers.push_back({c, p, -1, 0});
    }
    return layers;
}

// Door and other events rank by class: a lower class is kept first.
int32_t eventClass(uint16_t code) {
    // The tests run in order, so each one only sees codes above the previous bound: 11..13 give 1,
    // 17..18 give 3, 19..33 give 2, 36..94 give 1, 96 and above give 0. Codes 35 and 95 give 100,
    // which ranks after every other class.
    if (code <= 10)
        return 0;
    if (code <= 13)
        return 1;
    if (code == 14)
        return 2;
    if (code == 15)
        return 5;
    if (code == 16)
        return 4;
    if (code <= 18)
        return 3;
    if (code <= 33)
        return 2;
    if (code == 34)
        return 3;
    if (code == 35 || code == 95)
        return 100;
    if (code <= 94)
        return 1;
    return 0;
}

// The group indexes the quiet, noisy and bang tables in choose. An unlisted material falls in
// group 0, which gives the same samples as a material outside 3..62.
int32_t materialGroup(int32_t material) {
    switch (material) {
    case 3:
    case 39:
    case 40:
        return 1;
    case 7:
    case 21:
    case 42:
    case 44:
        return 2;
    case 8:
    case 41:
        return 3;
    case 43:
    case 62:
        return 4;
    default:
        return 0;
    }
}

// Returned when nothing plays; callers check for sample -1.
constexpr ImpactSounds::Choice kNone{-1, 1.0f, 40.0f};

} // namespace

SampleDefaults sfxDefaults(uint32_t sample) {
    static const DefaultsTable table; // built once, thread-safe
    // Beyond the table, e.g. sample 20000, the answer is 127 / 40 m, the same as an unlisted
    // sample.
    if (sample >= kSampleCount)
        return {127, 40.0f};
    return {table.entries[sample][0], static_cast<float>(table.entries[sample][1])};
}

std::vector<WeaponSounds::Layer> WeaponSounds::forHit(uint32_t kind, int32_t variant, bool near) {
    // For the three single-sample lists below, variant 0 lowers the pitch to 0.9. Kinds 43, 47 and
    // the layered kinds set their own pitch.
    const float p0 = variant == 0 ? 0.9f : 1.0f;
    if (isIn(kind, {16, 22, 58, 81, 83, 90, 91, 95, 98, 99, 100}))
        return {{137, p0, -1, 0}};
    if (isIn(kind, {26, 28, 30, 31, 33, 34, 35, 38, 56, 97, 101}))
        return {{138, p0, -1, 0}};
    if (isIn(kind, {18, 19, 24, 27, 32, 92, 94, 96}))
        return {{139, p0, -1, 0}};
    // Kind 88 picks its sample by variant: variant 0 gives 137, variant 1 gives 138.
    if (kind == 88)
        return {{137 + variant, 1.0f, -1, 0}};
    // Variant 1 of kinds 43 and 47 plays four panned layers whether the listener is near or not.
    if (kind == 43 && variant == 1)
        return {{203, 1.1f, 270, -1}, {204, 1.1f, 90, +1}, {197, 1.0f, 270, 0}, {198, 1.0f, 90, 0}};
    if (kind == 43)
        return pair(195, 196, near);
    if (kind == 47 && variant == 1)
        return {{203, 1.0f, 270, -1}, {204, 1.0f, 90, +1}, {201, 1.0f, 270, 0}, {202, 1.0f, 90, 0}};
    if (kind == 47)
        return pair(199, 200, near);
    // The remaining kinds make a sound only for variant 0.
    if (variant != 0)
        return {};
    switch (kind) {
    case 39:
        return layered(187, 188, 1.0f, 185, 186, 1.15f, near);
    case 40:
        return layered(187, 188, 1.0f, 185, 186, 1.0f, near);
    case 46:
        return layered(187, 188, 1.0f, 185, 186, 0.85f, near);
    case 44:
    case 45:
    case 50:
        return layered(203, 204, 0.8f, 189, 190, 1.0f, near);
    case 48:
        return layered(203, 204, 0.8f, 193, 194, 1.0f, near);
    case 49:
        return pair(191, 192, near);
    case 89:
        return pair(183, 184, near);
    default:
        return {};
    }
}

int32_t WeaponSounds::eventSample(uint32_t kind) {
    switch (kind) {
    case 39:
    case 89:
        return 206;
    case 40:
        return 207;
    case 43:
        return 212;
    case 44:
    case 45:
    case 50:
        return 209;
    case 46:
        return 208;
    case 47:
        return 213;
    case 48:
        return 211;
    case 49:
        return 210;
    default:
        return -1;
    }
}

int32_t WeaponSounds::extraSample(uint32_t kind) {
    if (isIn(kind, {39, 40, 42, 43, 46, 47, 48}))
        return 143;
    if (isIn(kind, {44, 45, 49, 50}))
        return 142;
    if (kind == 89)
        return 182;
    return -1;
}

void ImpactSounds::record(int32_t door, uint16_t code, float strength) {
    // Codes above 96 are not kept.
    if (code > 96)
        return;
    auto bucket =
        std::find_if(buckets_.begin(), buckets_.end(), [door](const Bucket& b) { return b.door == door; });
    // A door's first event opens a bucket at the end, so collect returns doors in the order they
    // first sounded.
    if (bucket == buckets_.end()) {
        buckets_.push_back({door, {}});
        bucket = buckets_.end() - 1;
    }
    std::vector<Event>& events = bucket->events;
    const int32_t rank = eventClass(code);
    // The new event goes in before the first event of a higher class, and behind events of its own
    // class. Example: classes 0, 1, 1, 2 plus a new class-1 event give 0, 1, 1, 1, 2, and the
    // class-2 event is dropped. With 0, 0, 1, 2, a new class-2 event finds no later class, and the
    // full bucket refuses it.
    const auto later = std::find_if(events.begin(), events.end(),
                                    [rank](const Event& e) { return eventClass(e.code) > rank; });
    if (later != events.end()) {
        events.insert(later, {door, code, strength});
        if (events.size() > 4)
            events.pop_back();
    } else if (events.size() < 4) {
        events.push_back({door, code, strength});
    }
}

std::vector<ImpactSounds::Event> ImpactSounds::collect() {
    std::vector<Event> all;
    for (const Bucket& bucket : buckets_)
        all.insert(all.end(), bucket.events.begin(), bucket.events.end());
    // Clearing after the copy means the next frame starts with no buckets.
    buckets_.clear();
    return all;
}

ImpactSounds::Choice ImpactSounds::choose(uint16_t code, int32_t material, float strength, uint32_t random) {
    // Only code 28 uses loud; the volume scale below also reaches its top at a strength of 300.
    const bool loud = strength > 300.0f;
    int32_t sample = -1;
    // Materials outside 3..62 skip the group tables.
    if (material < 3 || material > 62) {
        if (code == 28)
            sample = loud ? 243 : 240;
        else if (code == 32)
            sample = 246;
        else if (code == 27)
            sample = 237;
    } else {
        const int32_t group = materialGroup(material);
        // random picks among consecutive samples: r2 adds 0 or 1, r3 adds 0 to 2.
        const int32_t r2 = static_cast<int32_t>(random % 2), r3 = static_cast<int32_t>(random % 3);
        if (code == 28) {
            constexpr int32_t quiet[] = {240, 53, 31, 0, 40};
            constexpr int32_t noisy[] = {243, 54, 32, 0, 40};
            // Group 3 draws from runs of samples instead of the tables: loud gives 26..28, quiet
            // gives 36..37.
            if (group == 3)
                sample = loud ? 26 + r3 : 36 + r2;
            else
                sample = loud ? noisy[group] : quiet[group];
        } else if (code == 32) {
            constexpr int32_t bang[] = {246, 53, 32, 26, 40};
            // Example: material 41 (group 3) with random 5 gives 26 + 5 % 3 = 28.
            sample = bang[group] + (group == 1 ? r2 : group == 3 ? r3 : 0);
        } else if (code == 27 && group <= 2) {
            // Groups 3 and 4 have no sample for code 27.
            sample = group == 0 ? 237 : 238;
        }
    }
    if (sample < 0)
        return kNone;
    const SampleDefaults d = sfxDefaults(static_cast<uint32_t>(sample));
    // Example: code 28, material 8, strength 400, random 4 is loud in group 3, so the sample is 26
    // + 1 = 27. Its defaults of 100 / 60 m give volume min(1.33, 1) * 100 / 127 ≈ 0.79 and range
    // 60.
    return {sample, std::min(strength / 300.0f, 1.0f) * static_cast<float>(d.volume) / 127.0f, d.range};
}

ImpactSounds::Choice ImpactSounds::special(uint16_t code) {
    if (code != 33 && code != 34)
        return kNone;
    // No strength scaling here: the sample's default volume alone sets the volume.
    const int32_t sample = code == 33 ? 251 : 252;
    const SampleDefaults d = sfxDefaults(static_cast<uint32_t>(sample));
    return {sample, static_cast<float>(d.volume) / 127.0f, d.range};
}

} // namespace Game
