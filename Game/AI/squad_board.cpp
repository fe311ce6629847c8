/*
 * Keeps the state gunmen share program-wide: the board of what each gunman last published, keyed
 * by name, each subpack's search area, and five static callout slots. upkeep ages out both maps,
 * and resetSquadBoard clears board and slots together.
 */
#include "Game/AI/squad_board.h"

#include <cmath>

namespace Game {

void SquadBoard::upkeep(float now) {
    // The absolute difference also drops entries stamped later than now.
    std::erase_if(gunmen,
                  [now](const auto& item) { return std::fabs(now - item.second.publishTime) > 1.0f; });
    // Gunmen are pruned first, so an expired gunman no longer keeps a board alive; a stale board
    // survives while a remaining gunman of its subpack is in a search phase.
    std::erase_if(searches, [&](const auto& item) {
        if (!(std::fabs(now - item.second.touched) > 1.0f))
            return false;
        for (const auto& [name, entry] : gunmen)
            if (entry.subpack == item.first && entry.searchPhase != -1)
                return false;
        return true;
    });
}

bool SquadBoard::nodeHeld(int32_t node, const std::string& self) const {
    // Gunmen with no node, -1, never block one another.
    if (node < 0)
        return false;
    for (const auto& [name, entry] : gunmen)
        if (name != self && entry.gunNode == node)
            return true;
    return false;
}

int SquadBoard::countInState(int32_t state, const std::string& self) const {
    int count = 0;
    for (const auto& [name, entry] : gunmen)
        count += name != self && entry.gunState == state;
    return count;
}

int SquadBoard::activeOthers(const std::string& subpack, const std::string& self) const {
    int count = 0;
    for (const auto& [name, entry] : gunmen)
        count += name != self && entry.active && entry.subpack == subpack;
    return count;
}

int SquadBoard::activeCount() const {
    int count = 0;
    for (const auto& [name, entry] : gunmen)
        count += entry.active;
    return count;
}

SquadBoard& hunterRegistry() {
    // Created on first use and shared by every caller until resetSquadBoard replaces its contents.
    static SquadBoard board;
    return board;
}

std::array<HunterGunSlots::Slot, HunterGunSlots::kCount>& HunterGunSlots::slots() {
    static std::array<Slot, kCount> all;
    return all;
}

bool HunterGunSlots::claim(int slot, const std::string& hunter, float start, float end) {
    if (slot < 0 || slot >= kCount || hunter.empty())
        return false;
    auto& all = slots();
    if (!all[size_t(slot)].hunter.empty())
        return false;
    // Scanning all five slots keeps each hunter to one slot.
    for (const Slot& other : all)
        if (other.hunter == hunter)
            return false;
    all[size_t(slot)] = {hunter, start, end};
    return true;
}

int HunterGunSlots::current(const std::string& hunter, float now) {
    auto& all = slots();
    // Expired slots are freed for every hunter, not only the caller, so this call also clears
    // other hunters' slots.
    for (Slot& slot : all)
        if (!slot.hunter.empty() && now > slot.end)
            slot = {};
    for (int i = 0; i < kCount; ++i)
        if (all[size_t(i)].hunter == hunter && now >= all[size_t(i)].start)
            return i;
    return kNone;
}

void resetSquadBoard() {
    hunterRegistry() = SquadBoard{};
    HunterGunSlots::slots() = {};
}

} // namespace Game
