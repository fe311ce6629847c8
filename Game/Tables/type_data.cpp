/*
 * Holds the fixed name scales that tuning files use and the built-in defaults of the AI tables.
 * Level, alert and material names map to array positions through one case-insensitive linear
 * search. The display-name functions map positions back to names, with a bounds check. The
 * constructors seed the alert transitions and the noise entries that the loaders may later
 * replace.
 */
#include "Game/Tables/type_data.h"

#include "Assets/base_game_constants.h"

namespace Game {

namespace {

// The position of each name is its scale value: 0 is the lowest, 4 the highest. lureLevelName and
// alertLevelName index these arrays only for 0..4.
constexpr const char* kLureLevels[] = {"very_low", "low", "medium", "high", "very_high"};
constexpr const char* kAlertLevels[] = {"not_on_alert", "hunt", "investigate", "chase", "combat"};

// Surface-material names by index; the prop physics uses the same indices as surface classes.
constexpr const char* kMaterials[] = {
    "MATERIAL_NONE",
    "MATERIAL_STONE",
    "MATERIAL_WOOD",
    "MATERIAL_METAL",
    "MATERIAL_PAPER",
    "MATERIAL_RUBBLE",
    "MATERIAL_TILE",
    "MATERIAL_CAR",
    "MATERIAL_WIREMESH",
    "MATERIAL_PLASTICBAG",
    "MATERIAL_DUMPSTER",
    "MATERIAL_STREETLIGHT",
    "MATERIAL_OPANDTRWINDOW",
    "MATERIAL_PEDBARRIER",
    "MATERIAL_METALRAILING",
    "MATERIAL_PUDDLE",
    "MATERIAL_IGNORE",
    "MATERIAL_GLASSHARD",
    "MATERIAL_CERAMIC",
    "MATERIAL_PLASTER",
    "MATERIAL_WOODHARD",
    "MATERIAL_METALHARD",
    "MATERIAL_GRASS",
    "MATERIAL_MUD",
    "MATERIAL_BUSH",
    "MATERIAL_WATER",
    "MATERIAL_CARPET",
    "MATERIAL_PED",
    "MATERIAL_WEAPON",
    "MATERIAL_HALFOPENSHUTTER",
    "MATERIAL_BRICK",
    "MATERIAL_CAN",
    "MATERIAL_BOTTLE",
    "MATERIAL_WOOD_PLANK",
    "MATERIAL_WOOD_BOARD",
    "MATERIAL_WOOD_DOOR",
    "MATERIAL_WOOD_BIG_DOOR",
    "MATERIAL_WOOD_THIN",
    "MATERIAL_WOOD_TRUNK",
    "MATERIAL_METAL_SMALL_SHUTTER",
    "MATERIAL_METAL_LARGE_SHUTTER",
    "MATERIAL_METAL_CAGE_SHUTTER",
    "MATERIAL_METAL_THICK_METAL_PLATE",
    "MATERIAL_METAL_POLE",
    "MATERIAL_METAL_CONTAINER",
    "MATERIAL_SOFT",
    "MATERIAL_TYRE",
    "MATERIAL_PLASTIC",
    "MATERIAL_TARMAC",
    "MATERIAL_TRASHCAN",
    "MATERIAL_PEDBARRIER_WOOD",
    "MATERIAL_PEDBARRIER_METAL",
    "MATERIAL_PEDBARRIER_STONE",
    "MATERIAL_GORE",
    "MATERIAL_WET_MUD",
    "MATERIAL_WHEELY_BIN",
    "MATERIAL_SHOPPING_TROLLEY",
    Assets::BaseGame::kGratingMaterialName,
    "MATERIAL_BUSH_SOLID",
    "MATERIAL_PEDBARRIER_CARPET",
    "MATERIAL_OPAQUEGLASS",
    "MATERIAL_PEDBARRIER_WIREMESH",
    "MATERIAL_IRON_BAR_DOOR",
};
// Pins the table at 63 names, which keeps materialIndex within the 0..62 range that the header
// promises.
static_assert(std::size(kMaterials) == 63);

// Returns the first match, or -1. If a name appears twice, only its earlier index can ever be
// returned.
template <size_t N> int indexOf(const char* const (&names)[N], std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (Assets::iequals(names[i], name))
            return static_cast<int>(i);
    return -1;
}

} // namespace

int lureLevelIndex(std::string_view name) {
    return indexOf(kLureLevels, name);
}

int alertLevelIndex(std::string_view name, bool* found) {
    const int index = indexOf(kAlertLevels, name);
    if (found)
        *found = index >= 0;
    // An unknown name maps to 0 ("not_on_alert"), so a caller can index with the result directly.
    // Only found tells that case apart from a real "not_on_alert".
    return index < 0 ? 0 : index;
}

const char* lureLevelName(int level) {
    return level >= 0 && level < 5 ? kLureLevels[level] : "none";
}

const char* alertLevelName(int level) {
    return level >= 0 && level < 5 ? kAlertLevels[level] : "?";
}

int materialIndex(std::string_view name) {
    return indexOf(kMaterials, name);
}

AiBehaviour::AiBehaviour() {
    struct Set {
        int from, to, lureA, lureB;
    };
    // Each row enables one from→to alert transition and gives its two lure levels, where -1 means
    // no lure. For example, {1, 3, 2, 2} sets transitions[1 * 5 + 3] = transitions[8], hunt to
    // chase, with lure medium for both. Pairs that are not listed stay unset.
    constexpr Set kDefaults[] = {{0, 2, 2, 2},  {0, 3, 3, -1}, {0, 4, 4, -1}, {1, 2, 1, 1},
                                 {1, 3, 2, 2},  {1, 4, 3, -1}, {2, 2, 1, 1},  {2, 3, 3, 3},
                                 {2, 4, 4, -1}, {3, 3, 1, 1},  {3, 4, 4, -1}, {4, 4, 1, -1}};
    for (const Set& s : kDefaults)
        transitions[s.from * 5 + s.to] = Transition{true, s.lureA, s.lureB};
}

TypeData::TypeData() {
    // Keys are upper case to match findAiSound. readAiSounds adds or overwrites entries by name,
    // so a noise that the sound file omits keeps these values.
    aiSounds = {
        {"WALKING", AiSound{0, 2, true}},     {"RUNNING", AiSound{1, 2, true}},
        {"SPRINTING", AiSound{1, 2, true}},   {"SNEAKING", AiSound{0, 0, true}},
        {"MELEE_SWIPE", AiSound{0, 2, true}},
    };
}

} // namespace Game
