/*
 * ImpactSounds gathers contacts between collect calls, merging repeats of an object and kind;
 * choose and special return a default Choice, whose sample of -1 means none.
 */
#include "Game/Runtime/impact_sounds.h"

#include <algorithm>
#include <utility>

namespace Game {

void ImpactSounds::record(int32_t object, uint16_t kind, float strength) {
    for (Contact& contact : m_contacts)
        if (contact.object == object && contact.kind == kind) {
            contact.strength = std::max(contact.strength, strength);
            return;
        }
    // Once 96 contacts are held, new pairs are dropped, though repeats still raise their strength.
    if (m_contacts.size() < kMaxContacts)
        m_contacts.push_back({object, kind, strength});
}

std::vector<ImpactSounds::Contact> ImpactSounds::collect() {
    return std::exchange(m_contacts, {});
}

ImpactSounds::Choice ImpactSounds::choose(uint16_t, int32_t, float, uint32_t) const {
    return {};
}

ImpactSounds::Choice ImpactSounds::special(uint16_t) const {
    return {};
}

} // namespace Game
