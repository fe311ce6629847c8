#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game {

// What one gunman last told its squad; written every frame it fights with a gun.
struct GunmanEntry {
    std::string subpack; // empty when none
    bool active = false; // gun state 1..10
    int32_t gunState = -1;
    int32_t gunNode = -1;
    float publishTime = 0.0f;
    float lastSeenTime = -1e9f;
    Math::Vector3 lastSeenPosition{};
    int32_t searchPhase = -1; // 0..3 for the squad-search states, else -1
};

// The area a subpack searches together once its gunmen have lost the player.
struct SearchBoard {
    Math::Vector3 centre;
    int32_t centreNode = -1;
    std::vector<int32_t> nodes; // at most 16
    std::vector<bool> used;     // one per node, set once drawn
    float holdUntil = -1.0f;
    bool allArrived = false;
    float checkUntil = -1.0f;
    float endTime = -1.0f;
    float touched = 0.0f;
};

// The board every gunman of the program shares; entries expire a second after their last write.
struct SquadBoard {
    float nextAdvanceTime = -1e9f;
    std::unordered_map<std::string, GunmanEntry> gunmen;
    std::unordered_map<std::string, SearchBoard> searches;

    // Drops entries not written and search boards not touched within a second of `now` (either way).
    void upkeep(float now);
    // Another gunman (not `self`) holds or heads for the node.
    bool nodeHeld(int32_t node, const std::string& self) const;
    // Gunmen other than `self` in the gun state.
    int countInState(int32_t state, const std::string& self) const;
    // Active gunmen of the subpack other than `self`.
    int activeOthers(const std::string& subpack, const std::string& self) const;
    int activeCount() const;
};

SquadBoard& hunterRegistry();

// Five callout slots (speech contexts 54, 34, 35, 36, 37); a holder speaks once the start has come
// and the slot frees itself at its end.
class HunterGunSlots {
public:
    struct Slot {
        std::string hunter; // empty: free
        float start = 0.0f;
        float end = 0.0f;
    };
    static constexpr int kCount = 5;
    static constexpr int kNone = kCount;
    static constexpr std::array<int32_t, kCount> kContexts{54, 34, 35, 36, 37};

    // Takes a free slot; false when it is held or the name already holds one of the five.
    static bool claim(int slot, const std::string& hunter, float start, float end);
    // Frees the slots whose end has passed and returns the first slot of the hunter whose start has
    // come (kNone when none).
    static int current(const std::string& hunter, float now);
    static std::array<Slot, kCount>& slots();
};

// Empties the board and frees the callout slots: the level clock starts again at 0 with every level
// runtime, so times left from an earlier one would hold the gunmen back.
void resetSquadBoard();

} // namespace Game
