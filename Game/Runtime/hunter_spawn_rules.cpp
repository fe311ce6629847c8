/*
 * Pure helpers that turn a placed hunter's record data into spawn choices: weapon type names from
 * two parameter indices, a family number, size letter and head model read from the body model
 * name, a heading from a rotation quaternion, and a random skin variant with its texture swaps.
 * They keep no state; only drawSkinVariant advances the caller's generator, and hunterSkinSwaps
 * gives body and head the same variant.
 */
#include "Game/Runtime/hunter_spawn_rules.h"

#include "Game/Script/value.h"
#include "Game/Tables/type_data.h"

#include <cmath>
#include <numbers>

namespace Game {

const char* hunterMeleeWeaponName(int32_t parameter) {
    static const std::array<const char*, 17> kNames{
        "Pipe_(CT)",          "Cleaver_(CT)", "W_B_Bat_(CT)", "Hunt_Knife_(CT)", "M_B_Bat_(CT)",
        "M_B_Bat_(CT)",       nullptr,        "Crowbar_(CT)", "Small_Bat_(CT)",  "NightStick_(CT)",
        "Axe_(CT)",           "IcePick_(CT)", "Machete_(CT)", "Sickle_(CT)",     "M_B_Bat_(CT)",
        "W_B_Bat_Nails_(CT)", "Chainsaw_(CT)"};
    // Out-of-range indices, negative or at least 17 here and 13 for guns, give null just as the
    // empty table entries do.
    return parameter >= 0 && parameter < int32_t(kNames.size()) ? kNames[size_t(parameter)] : nullptr;
}

const char* hunterGunName(int32_t parameter) {
    static const std::array<const char*, 13> kNames{
        "Glock_(CT)",        "Glock_Torch_(CT)", "Desert_Eagle_(CT)",    "Shotgun_(CT)",
        "Uzi_(CT)",          "C_Commando_(CT)",  "Sniper_Rifle_(CT)",    nullptr,
        "Nail_Gun_(CT)",     "6Shooter_(CT)",    "SawnOff_Shotgun_(CT)", "Tranq_Rifle_(CT)",
        "Shotgun_Torch_(CT)"};
    return parameter >= 0 && parameter < int32_t(kNames.size()) ? kNames[size_t(parameter)] : nullptr;
}

int32_t hunterBodyFamily(std::string_view model) {
    struct Family {
        const char* prefix;
        int32_t number;
    };
    static const Family kFamilies[] = {{"Cop_BodS1", 1}, {"Cop_BodM1", 1}, {"Cop_BodB1", 1}, {"Cer_BodS1", 2},
                                       {"Cer_BodM1", 2}, {"Cer_BodB1", 2}, {"Pig_BodF1", 6}, {"Hos_Bod1", 3},
                                       {"Hos_Bod2", 3},  {"Bun_Bod", 4},   {"Hel_Bod", 5}};
    // Prefixes are tried in table order and the first match wins; matching is case-sensitive.
    for (const Family& family : kFamilies)
        if (model.starts_with(family.prefix))
            return family.number;
    return 0;
}

char hunterSizeLetter(std::string_view model) {
    const size_t bod = model.find("Bod");
    // Cop_BodS1 gives 'S'; Bun_Bod has nothing after "Bod", so it gives 'M', as does a name
    // without "Bod".
    return bod != std::string_view::npos && bod + 3 < model.size() ? model[bod + 3] : 'M';
}

std::string hunterHeadName(std::string_view model) {
    std::string head(model);
    const size_t bod = head.find("Bod");
    if (bod != std::string::npos)
        head.replace(bod, 3, "Hed");
    return head;
}

float hunterSpawnHeading(const std::array<float, 4>& q) {
    // Only z and w are read: the identity quaternion (0, 0, 0, 1) gives pi minus 2 times atan2(0,
    // 1), which is pi.
    return std::numbers::pi_v<float> - 2.0f * std::atan2(q[2], q[3]);
}

uint32_t drawSkinVariant(uint32_t n, std::mt19937& rng) {
    const uint32_t range = n + 1;
    if (range == 0)
        return uint32_t(rng()); // every 32-bit value is in [0, n]
    // The threshold is 2^32 mod range, and products whose low word falls below it are redrawn so
    // each high word 0..n is equally likely; for n = 2, range 3 and threshold 1, so only a low
    // word of 0 is rejected.
    const uint32_t threshold = uint32_t(0u - range) % range;
    for (;;) {
        const uint64_t m = uint64_t(range) * uint32_t(rng());
        if (uint32_t(m) >= threshold)
            return uint32_t(m >> 32);
    }
}

std::vector<TextureSwap> hunterSkinSwaps(const TypeData& types, const std::string& bodyModel,
                                         int32_t variant) {
    std::vector<TextureSwap> pairs;
    for (const std::string& name : {bodyModel, hunterHeadName(bodyModel)}) {
        const std::string base = name + "A_128";
        // Below 1, each name maps its base texture to itself.
        if (variant < 1) {
            pairs.push_back({base, base});
            continue;
        }
        auto skins = types.skinTextures.find(Script::toLower(name));
        // Variants are 1-based, so variant 2 takes the second listed texture; a name with fewer
        // textures or none adds no pair, so the result can hold zero, one or two swaps.
        if (skins != types.skinTextures.end() && skins->second.size() >= size_t(variant))
            pairs.push_back({base, skins->second[size_t(variant) - 1]});
    }
    return pairs;
}

} // namespace Game
