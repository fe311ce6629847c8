/*
 * Answers the game's queries against a filled TypeData. Name lookups convert the name to the case
 * the tables were keyed with, then fall back to defaults or to null. Separate static helpers work
 * out clip names, hit probability by distance and voice sound prefixes from a firearm or a voice
 * group. None of these functions changes the tables.
 */
#include "Assets/base_game_constants.h"
#include "Game/Tables/record_fields.h"
#include "Game/Tables/type_data.h"

#include <cstdint>

namespace Game {

namespace {

// Voice groups and their voices; a hunter's voice number picks one in turn.
struct GroupVoices {
    // Compared case-insensitively with the group passed to hunterVoiceName.
    const char* group;
    // Each list is non-empty, because hunterVoiceName takes its size as a divisor.
    std::initializer_list<const char*> voices;
};
const GroupVoices kGroupVoices[] = {
    {"HOODED_SMALL", {"H3V1", "H3V2"}},
    {"HOODED_MEDIUM", {"H1V1", "H1V2"}},
    {"HOODED_BIG", {"H2V1", "H2V2"}},
    {"INNOCENT_SMALL", {"I3V1", "I3V2"}},
    {"INNOCENT_MEDIUM", {"I1V1", "I1V2"}},
    {"INNOCENT_BIG", {"I2V1", "I2V2"}},
    {"WARDOG_SMALL", {"W3V1", "W3V2"}},
    {"WARDOG_MEDIUM", {"W1V1", "W1V2"}},
    {"WARDOG_BIG", {"W2V1", "W2V2"}},
    {"SMILEY_SMALL", {"S3V1", "S3V2"}},
    {"SMILEY_MEDIUM", {"S1V1", "S1V2"}},
    {"SMILEY_BIG", {"S2V1", "S2V2"}},
    {"SKINZ_SMALL", {"K3V1", "K3V2"}},
    {"SKINZ_MEDIUM", {"K1V1", "K1V2"}},
    {"SKINZ_BIG", {"K2V1", "K2V2"}},
    {"POLICE_SMALL", {"P3V1", "P3V2"}},
    {"POLICE_MEDIUM", {"P1V1", "P1V2", "P1V3"}},
    {"POLICE_BIG", {"P2V1", "P2V2"}},
    {"CERBERUS", {"C1V1", "C1V2", "C2V1"}},
    {"TRAMP", {"T1V1"}},
    {"JOURNALIST", {"J1V1"}},
    {"BUNNY", {"B1V1"}},
    {"CERBERUS_LEADER", {"Y1V1"}},
    {Assets::BaseGame::kFirstBossVoiceGroup, {"X1V1"}},
    {Assets::BaseGame::kSecondBossVoiceGroup, {"R1V1"}},
    {"MONKEY", {"M1V1"}},
    {"DIRECTOR", {"D1V1"}},
};

// Kept at namespace scope so findKickType can return a reference to it that outlives the call.
const KickType kDefaultKick;

} // namespace

const MeleeWeapon& TypeData::findMeleeWeapon(const std::string& name) const {
    const auto found = meleeWeapons.find(lowerCase(name));
    return found != meleeWeapons.end() ? found->second : fists;
}

const KickType& TypeData::findKickType(const std::string& name) const {
    // An empty name goes straight to "kick_fists". An unknown name tries "kick_fists" second, and
    // kDefaultKick covers a table that lacks it.
    if (auto found = kickTypes.find(name.empty() ? "kick_fists" : lowerCase(name)); found != kickTypes.end())
        return found->second;
    if (auto fallback = kickTypes.find("kick_fists"); fallback != kickTypes.end())
        return fallback->second;
    return kDefaultKick;
}

const Firearm* TypeData::findFirearm(const std::string& name) const {
    const auto found = firearms.find(lowerCase(name));
    // An entry with an empty clipPrefix counts as unknown and returns null, the same as a missing
    // name.
    return found != firearms.end() && !found->second.clipPrefix.empty() ? &found->second : nullptr;
}

const ThrowDamage* TypeData::findThrowDamage(const std::string& name) const {
    const auto found = throwDamages.find(lowerCase(name));
    return found != throwDamages.end() ? &found->second : nullptr;
}

AiSound TypeData::findAiSound(const std::string& name) const {
    const auto found = aiSounds.find(upperCase(name));
    // Returns a copy. An unknown noise gets AiSound{}, whose volume and lure are both -1.
    return found != aiSounds.end() ? found->second : AiSound{};
}

HunterType TypeData::hunterType(const std::string& name) const {
    const auto found = hunterTypes.find(lowerCase(name));
    // Returns a copy, so the caller may change it. An unknown name gets the HunterType defaults.
    return found != hunterTypes.end() ? found->second : HunterType{};
}

std::string TypeData::aimClipName(const Firearm& firearm, bool zoomed) {
    // Any handClass other than 1 or 2 counts as one-handed. For example, handClass 1 zoomed gives
    // "2Handed_ZoomAim_T".
    const char* prefix = firearm.handClass == 2 ? "Sniper" : firearm.handClass == 1 ? "2Handed" : "1Handed";
    return std::string(prefix) + (zoomed ? "_ZoomAim_T" : "_Aim_T");
}

std::string TypeData::zoomAimMoveClipName(const Firearm& firearm) {
    if (firearm.handClass == 2)
        return std::string();
    return firearm.handClass == 1 ? "2Handed_ZoomAim_Move_T" : "1Handed_ZoomAim_Move_T";
}

float TypeData::rangeFalloff(const Firearm& firearm, float distance) {
    const float min = firearm.minFireRange;
    const float max = firearm.maxFireRange;
    // Testing max before min means that when max == min the division is never reached. Between the
    // two, the probability drops linearly from 1 to maxFireRangeHitProbability. With the defaults
    // 14, 16 and 0.125, a distance of 15 gives 1 - 0.875 * 0.5 = 0.5625.
    if (distance > max)
        return 0;
    if (distance <= min)
        return 1;
    return 1 + (firearm.maxFireRangeHitProbability - 1) * (distance - min) / (max - min);
}

std::string TypeData::hunterVoiceName(const std::string& group, int number) {
    for (const GroupVoices& row : kGroupVoices) {
        if (!Assets::iequals(row.group, group))
            continue;
        const auto count = static_cast<uint32_t>(row.voices.size());
        // The unsigned cast before the modulo keeps the index in range even for negative numbers,
        // and voices cycle. For example, number 3 in HOODED_SMALL picks index 1, giving
        // "SFX_H3V2_".
        const char* voice = row.voices.begin()[static_cast<uint32_t>(number) % count];
        return std::string("SFX_") + voice + "_";
    }
    return std::string();
}

} // namespace Game
