#pragma once

#include "Assets/instance_file.h"
#include "Game/Runtime/spawn_placement.h"
#include "Game/Saves/health_words.h"
#include "Game/Saves/save_file.h"
#include "Game/Script/value.h"
#include "Math/vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Game {

// The helpers that turn a level's placed instances and live state into checkpoint records and back.
// A record's int32 values are its `bytes`, four little-endian bytes each; its rotation is `values`.

// A rotation quaternion in x, y, z, w order (`yawRotation` gives the one of a turn about the vertical).
using RecordQuaternion = std::array<float, 4>;

// The record of an instance id that is not in play: "NUL", nothing else.
SaveRecord emptySaveRecord();
bool isEmptySaveRecord(const SaveRecord& record);

// Value i, or 0 when the record holds fewer values.
int32_t recordValue(const SaveRecord& record, size_t i);
// Grows the values with zeros to at least i + 1, then stores v.
void setRecordValue(SaveRecord& record, size_t i, int32_t v);

// A placed instance's quaternion as the four floats a record stores (axes swapped, sign fixed).
std::array<float, 4> saveRotation(const RecordQuaternion& q);
// A record's stored rotation back as a quaternion; fewer than four floats give no rotation.
RecordQuaternion loadRotation(const std::vector<float>& stored);

// The record of a placed instance as placed: names, raw position, rotation and parameter words, with
// the class rules for cameras, lights, hunters and doors.
SaveRecord recordFromInstance(const Assets::InstRecord& instance);

// Size of the script-variable block of a checkpoint.
constexpr size_t ScriptStateBlockSize = 8192;

// Stores a script value into its slot of the block by the value's kind: integers and booleans as
// int32, reals as float, vectors as three floats. Other kinds, negative offsets and slots that would
// pass the block's end are left alone. Returns true when something was written.
bool storeScriptSlot(std::vector<uint8_t>& block, int64_t offset, const Script::Value& value);
// Reads the slot back into `value` by the kind `value` already has; false (value unchanged) for other
// kinds and slots outside the block.
bool loadScriptSlot(const std::vector<uint8_t>& block, int64_t offset, Script::Value& value);

} // namespace Game
