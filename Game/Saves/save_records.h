#pragma once

#include "Game/Saves/save_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// Record kinds, decided by SaveRecord::kindOf.
namespace SaveRecordKind {
constexpr int Unknown = 0;
constexpr int Player = 1;
constexpr int Breakable = 2;
constexpr int SavePoint = 3;
constexpr int Trigger = 4;
constexpr int Dynamic = 5;
constexpr int Camera = 6;
constexpr int Corpse = 7;
constexpr int Light = 8;
} // namespace SaveRecordKind

// A rotation quaternion.
struct Quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Quaternion&) const = default;
};

// The kind-specific words decoded from a record's raw bytes; words not filled are 0.
struct SaveRecordFields {
    uint8_t kind = 0;
    std::array<uint32_t, 9> words{};
    std::vector<uint8_t> bytes;
};

// One record in decoded form.
struct DecodedSaveRecord {
    std::string name;
    std::string subName;
    Math::Vector3 position;
    Quaternion rotation; // from the record's values only when there are exactly four
    SaveRecordFields fields;
};

// Every record of the save in record order, "NUL" records included.
std::vector<DecodedSaveRecord> decodeSaveRecords(const SaveFile& file);

// True when `suffix` is not longer than the text and the text's last bytes equal it.
bool endsWith(const char* text, size_t length, const char* suffix);

} // namespace Game
