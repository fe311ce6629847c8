/*
 * Keeps each weapon's loaded and reserve rounds and matches ammo pick-ups to weapons. Every limit
 * comes from the Firearm passed in: the clip holds clipAmmo rounds and the reserve at most
 * maxClips - 1 clips. Lookups and useRound never create an entry, while setTotal, reload and
 * loadOneRound create one through operator[].
 */
#include "Game/Objects/ammo_counts.h"

#include "Game/Tables/type_data.h"

#include <algorithm>
#include <limits>

namespace Game {

namespace {

// ammoPickup searches the rows in order, and unused weapon places hold empty strings.
const std::array<AmmoPickup, 6> kAmmoPickups{{
    {"CT_AMMO_NAILS", 10, {"CT_NAILGUN", "", ""}},
    {"CT_AMMO_SHOTGUN", 8, {"CT_SHOTGUN", "CT_SHOTGUN_TORCH", "CT_SAWNOFF"}},
    {"CT_AMMO_PISTOL", 12, {"CT_6SHOOTER", "CT_GLOCK", "CT_DESERT_EAGLE"}},
    {"CT_AMMO_MGUN", 30, {"CT_UZI", "CT_COLT_COMMANDO", ""}},
    {"CT_AMMO_TRANQ", 6, {"CT_TRANQ_RIFLE", "", ""}},
    {"CT_AMMO_SNIPER", 6, {"CT_SNIPER_RIFLE", "", ""}},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Case folding covers ASCII only: characters outside A to Z compare as they are.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

int32_t clampToInt32(int64_t value) {
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// MAX_CLIPS x CLIP_AMMO and (MAX_CLIPS - 1) x CLIP_AMMO without overflow.
int64_t capacity(const Firearm& firearm) {
    return int64_t(firearm.maxClips) * firearm.clipAmmo;
}
int64_t reserveCap(const Firearm& firearm) {
    return (int64_t(firearm.maxClips) - 1) * firearm.clipAmmo;
}

} // namespace

const AmmoPickup* ammoPickup(std::string_view collectableType) {
    for (const AmmoPickup& row : kAmmoPickups)
        if (equalsIgnoringCase(row.ammoType, collectableType))
            return &row;
    return nullptr;
}

int32_t AmmoCounts::loaded(const std::string& name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? 0 : it->second.loaded;
}

int32_t AmmoCounts::reserve(const std::string& name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? 0 : it->second.reserve;
}

bool AmmoCounts::reserveFull(const Firearm& firearm, const std::string& name) const {
    return reserve(name) >= reserveCap(firearm);
}

bool AmmoCounts::useRound(const std::string& name) {
    auto it = m_entries.find(name);
    // Never creates an entry, unlike reload.
    if (it == m_entries.end() || it->second.loaded <= 0)
        return false;
    --it->second.loaded;
    return true;
}

bool AmmoCounts::canReload(const Firearm& firearm, const std::string& name) const {
    auto it = m_entries.find(name);
    return it != m_entries.end() && it->second.loaded < firearm.clipAmmo && it->second.reserve > 0;
}

int32_t AmmoCounts::setTotal(const Firearm& firearm, const std::string& name, int32_t total) {
    // Example: clipAmmo 12, maxClips 3 and a total of 50 clamp to 36, loading 12 and keeping 24 in
    // reserve; a negative total becomes 0.
    const int64_t t = std::clamp<int64_t>(total, 0, std::max<int64_t>(capacity(firearm), 0));
    const int64_t loadedRounds = std::min<int64_t>(firearm.clipAmmo, t);
    Entry& entry = m_entries[name];
    entry.loaded = clampToInt32(loadedRounds);
    entry.reserve = clampToInt32(t - loadedRounds);
    return entry.loaded;
}

bool AmmoCounts::addReserve(const Firearm& firearm, const std::string& name, int32_t rounds) {
    const int64_t cap = reserveCap(firearm);
    // Read without creating an entry, so a full reserve leaves the map unchanged.
    const int64_t current = reserve(name);
    if (current >= cap)
        return false;
    Entry& entry = m_entries[name];
    // Negative rounds count as none. Example: cap 24, reserve 20 and a 10-round pick-up give 24,
    // and the call still returns true.
    entry.reserve = clampToInt32(std::min<int64_t>(current + std::max<int32_t>(rounds, 0), cap));
    return true;
}

int32_t AmmoCounts::reload(const Firearm& firearm, const std::string& name) {
    Entry& entry = m_entries[name];
    // Example: clipAmmo 12 with 5 loaded and 24 in reserve moves 7, leaving 12 loaded and 17 in
    // reserve; a clip already over clipAmmo moves nothing.
    const int64_t room = std::max<int64_t>(int64_t(firearm.clipAmmo) - entry.loaded, 0);
    const int64_t moved = std::max<int64_t>(std::min<int64_t>(entry.reserve, room), 0);
    entry.loaded = clampToInt32(entry.loaded + moved);
    entry.reserve = clampToInt32(entry.reserve - moved);
    return int32_t(moved);
}

bool AmmoCounts::loadOneRound(const Firearm& firearm, const std::string& name) {
    Entry& entry = m_entries[name];
    // An unknown name has already been given an empty entry by this point, even when the call
    // refuses.
    if (entry.loaded >= firearm.clipAmmo || entry.reserve < 1)
        return false;
    ++entry.loaded;
    --entry.reserve;
    return true;
}

} // namespace Game
