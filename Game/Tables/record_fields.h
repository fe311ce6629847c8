#pragma once

#include "Assets/record_text.h"

#include <array>
#include <string>

// Readers of one value of a tuning record. Each uses the first line whose key matches (any case) and
// leaves the target alone when that line lacks the field or the field does not parse.
namespace Game {

using TuningRecord = Assets::RecordFile::Record;

// Field `index` of the first line with the key, as a float, into target.
void readField(const TuningRecord& record, const std::string& key, unsigned index, float& target);
// Field 1.
void readFloat(const TuningRecord& record, const std::string& key, float& target);
// Field 1 times scale (0.01 for the keys that end in "%").
void readScaled(const TuningRecord& record, const std::string& key, float& target, float scale);
// Fields 1 and 2.
void readFloatPair(const TuningRecord& record, const std::string& key, float& first, float& second);
// Fields 1..N into the array's entries.
template <size_t N>
void readFields(const TuningRecord& record, const std::string& key, std::array<float, N>& targets) {
    for (size_t n = 0; n < N; ++n)
        readField(record, key, static_cast<unsigned>(n + 1), targets[n]);
}
// Field 1 equals "true" (any case); a line without field 1 keeps the target.
void readBool(const TuningRecord& record, const std::string& key, bool& target);
// Field 2 / 100 of each matching line with at least three fields, into the next of the five targets.
void readPercentList(const TuningRecord& record, const std::string& key, std::array<float, 5>& targets);
// The integer rule: field 1 replaces the value, truncated toward zero and raised to `minimum`. A value
// beyond the int32 range is clamped to it and NaN keeps the current value.
void readInteger(const TuningRecord& record, const std::string& key, int& target, int minimum);
// Field 1 as written, or empty when the line or the field is missing.
std::string stringOrEmpty(const TuningRecord& record, const std::string& key);
// Whether the record has a line with the key.
bool hasLine(const TuningRecord& record, const std::string& key);

// ASCII case conversions of names used as map keys.
std::string lowerCase(std::string text);
std::string upperCase(std::string text);

} // namespace Game
