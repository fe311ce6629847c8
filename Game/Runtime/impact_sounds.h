#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Game {

// STAND-IN for the impact-sound collector until the sound tables arrive: it gathers contacts, merging
// repeats, and offers no sample for any of them.
class ImpactSounds {
public:
    struct Contact {
        int32_t object = 0;
        uint16_t kind = 0;
        float strength = 0.0f;
    };
    struct Choice {
        int32_t sample = -1; // -1 none
        float volume = 0.0f;
        float range = 0.0f;
    };
    static constexpr size_t kMaxContacts = 96;

    // Records a contact; a repeat of the same object and kind keeps the stronger one.
    void record(int32_t object, uint16_t kind, float strength);
    // Every recorded contact, in order; the collector is left empty.
    std::vector<Contact> collect();
    Choice choose(uint16_t kind, int32_t material, float strength, uint32_t random) const;
    Choice special(uint16_t kind) const;

private:
    std::vector<Contact> m_contacts;
};

} // namespace Game
