#pragma once

#include "Game/Characters/character.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Game {

class TypeData;

// Entity-type names of a spawned hunter's weapons, by the instance's fifth (melee) and sixth (gun)
// parameters; null for none.
const char* hunterMeleeWeaponName(int32_t parameter);
const char* hunterGunName(int32_t parameter);

// 1 police, 2 cerberus-style guards, 6 pig, 3 hostages, 4 bunny, 5 hell, 0 any other body model.
int32_t hunterBodyFamily(std::string_view bodyModel);
// The character after the first "Bod" of the body model, else 'M'.
char hunterSizeLetter(std::string_view bodyModel);
// The body model with its first "Bod" turned into "Hed"; the name itself without one.
std::string hunterHeadName(std::string_view bodyModel);
// Heading of a placed hunter from its rotation quaternion (x, y, z, w).
float hunterSpawnHeading(const std::array<float, 4>& quaternion);

// A uniform integer in [0, n] by multiply-and-reject on 32-bit outputs.
uint32_t drawSkinVariant(uint32_t n, std::mt19937& rng);
// The texture swaps that give a body and its head skin variant v: below 1 the base skin
// ("<name>A_128") comes back; otherwise the v-th SKIN_TEX texture of each name that has that many.
std::vector<TextureSwap> hunterSkinSwaps(const TypeData& types, const std::string& bodyModel,
                                         int32_t variant);

} // namespace Game
