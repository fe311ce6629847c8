#pragma once

#include <cstdint>

// Fixed values of the base game's file formats that the formats themselves do not carry.
namespace Assets::BaseGame {

// Every data byte of a QVPK pack entry is stored XOR this value (names and header are plain).
// Must equal the value the base game's packs were written with.
inline constexpr uint8_t kQvpkScrambleByte = 0x5A;

} // namespace Assets::BaseGame
