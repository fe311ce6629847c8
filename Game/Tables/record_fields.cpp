/*
 * Copies single values out of a tuning record into caller variables, normally changing a target
 * only when the record gives a parsable field. Number fields go through the record's floatField,
 * while words and flags go through stringField. The percent list reads every matching line instead
 * of only the first. The case helpers build the keys that the type tables store names under.
 */
#include "Game/Tables/record_fields.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Game {

void readField(const TuningRecord& record, const std::string& key, unsigned index, float& target) {
    // Field numbers count from 1 after the key, as readFloat (1) and readFloatPair (1, 2) use
    // them.
    if (std::optional<float> value = record.floatField(key, index))
        target = *value;
}

void readFloat(const TuningRecord& record, const std::string& key, float& target) {
    readField(record, key, 1, target);
}

void readScaled(const TuningRecord& record, const std::string& key, float& target, float scale) {
    if (std::optional<float> value = record.floatField(key, 1))
        target = *value * scale;
}

void readFloatPair(const TuningRecord& record, const std::string& key, float& first, float& second) {
    readField(record, key, 1, first);
    readField(record, key, 2, second);
}

void readBool(const TuningRecord& record, const std::string& key, bool& target) {
    if (std::optional<std::string> value = record.stringField(key, 1))
        target = Assets::iequals(*value, "true");
}

void readPercentList(const TuningRecord& record, const std::string& key, std::array<float, 5>& targets) {
    size_t stored = 0;
    // A line with fewer than three fields, or with an unparsable field 2, takes no slot. So
    // "DISTANCE_% x 45" on the second usable line fills entry 1 with 0.45. Unfilled slots keep
    // their values.
    for (const Assets::RecordFile::Line* line : record.findLines(key)) {
        if (stored == targets.size())
            break;
        if (line->size() < 3)
            continue;
        if (std::optional<float> value = Assets::parseFloatField((*line)[2]))
            targets[stored++] = *value / 100;
    }
}

void readInteger(const TuningRecord& record, const std::string& key, int& target, int minimum) {
    // Seeding with the current target makes a missing field fall through unchanged. That value
    // still passes the conversion below, so a target already under minimum is raised even when no
    // line exists.
    float value = static_cast<float>(target);
    readFloat(record, key, value);
    if (std::isnan(value))
        return;
    // Converting a float outside the int32 range is undefined: clamp first (2^31 is exact in float).
    int whole;
    if (value >= 2147483648.0f)
        whole = std::numeric_limits<int32_t>::max();
    else if (value < -2147483648.0f)
        whole = std::numeric_limits<int32_t>::min();
    else
        whole = static_cast<int>(value);
    target = whole < minimum ? minimum : whole;
}

std::string stringOrEmpty(const TuningRecord& record, const std::string& key) {
    return record.stringField(key, 1).value_or(std::string());
}

bool hasLine(const TuningRecord& record, const std::string& key) {
    return record.findLine(key) != nullptr;
}

std::string lowerCase(std::string text) {
    // Only ASCII letters change; every other byte passes through as it is.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string upperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace Game
