#pragma once

#include <cstdint>

// Fixed values of the base game's file formats that the formats themselves do not carry.
namespace Assets::BaseGame {

// Every data byte of a QVPK pack entry is stored XOR one value. The pack reader recovers it from the
// pack's own text; this value applies only when no entry reveals it (binary or tiny entries, an empty
// pack). Must equal the value the base game's packs were written with.
inline constexpr uint8_t kQvpkScrambleByte = 0x5A;

// Names the base game's data spells but that are not known here. Each holds a placeholder that no
// data file can spell (fields never contain a space), so it matches nothing until the real name is
// put in; never empty, because an empty name would match an empty query.
inline constexpr const char* kFirstBossVoiceGroup = "FIRST BOSS VOICE GROUP";
inline constexpr const char* kSecondBossVoiceGroup = "SECOND BOSS VOICE GROUP";
inline constexpr const char* kGratingMaterialName = "GRATING MATERIAL";

} // namespace Assets::BaseGame
