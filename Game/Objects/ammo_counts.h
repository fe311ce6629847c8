#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Game {

struct Firearm;

// One row of the ammo pick-up table: what an ammo item gives and which weapons it feeds.
struct AmmoPickup {
    const char* ammoType = "";                      // COLLECTABLE_TYPE of the ammo item
    int32_t rounds = 0;                             // rounds one pick-up gives
    std::array<const char*, 3> weapons{"", "", ""}; // COLLECTABLE_TYPE of the weapons, by preference
};

// The row whose ammo type equals the text, ignoring case; null when none does.
const AmmoPickup* ammoPickup(std::string_view collectableType);

// Loaded and reserve rounds per weapon type name (the item's WEAPON, lower-cased by the caller),
// bounded by the weapon's firearm record. Limits and sums are worked out in 64 bits and clamped to
// the int32 range: clip sizes come from the tuning pack and round counts from scripts.
class AmmoCounts {
public:
    struct Entry {
        int32_t loaded = 0;
        int32_t reserve = 0;
    };

    int32_t loaded(const std::string& name) const;
    int32_t reserve(const std::string& name) const;
    // The reserve is at least (MAX_CLIPS - 1) x CLIP_AMMO.
    bool reserveFull(const Firearm& firearm, const std::string& name) const;
    // Takes one round from the clip; false with an empty clip or no entry.
    bool useRound(const std::string& name);
    bool canReload(const Firearm& firearm, const std::string& name) const;
    // Replaces the entry: the total clamped to the weapon's capacity, one clip loaded, the rest in
    // reserve. Returns the loaded count.
    int32_t setTotal(const Firearm& firearm, const std::string& name, int32_t total);
    // Adds to the reserve up to (MAX_CLIPS - 1) x CLIP_AMMO, creating the entry; false (and nothing
    // created) when the reserve is already full.
    bool addReserve(const Firearm& firearm, const std::string& name, int32_t rounds);
    // Moves as many reserve rounds as fit into the clip; returns how many moved.
    int32_t reload(const Firearm& firearm, const std::string& name);
    // Moves one round from the reserve into the clip; false when the clip is full or the reserve empty.
    bool loadOneRound(const Firearm& firearm, const std::string& name);
    void clear() { m_entries.clear(); }

    const std::unordered_map<std::string, Entry>& entries() const { return m_entries; }

private:
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace Game
