/*
 * Builds damageable props from a placed instance and its type record, and turns current health
 * into the stage to show. damageablePropFrom reads HIT_POINTS, the LOD_DATA stage lines and the
 * optional damage settings. It refuses types without usable hit points or with fewer than two
 * stages. healthPercent gives the health percentage, and stageFor maps that percentage onto the
 * stored stages in record order.
 */
#include "Game/Objects/damageable_props.h"

#include "Game/Saves/health_words.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Game {

namespace {

// A whole number of a LOD_DATA field; none when the field is not a number.
std::optional<int32_t> integerField(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // Parsed as a float, so text like "50.0" is accepted, and the fraction is later truncated
    // toward zero.
    const float value = std::strtof(begin, &end);
    // Empty or non-numeric text, infinity and NaN give none. Text after a leading number is
    // ignored.
    if (end == begin || !std::isfinite(value))
        return std::nullopt;
    // Out-of-range values saturate instead of overflowing the conversion. Example: 3e9 becomes
    // INT32_MAX.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

} // namespace

int32_t DamageableProp::healthPercent() const {
    return healthPercentWord(health, hitPoints);
}

std::optional<int32_t> DamageableProp::stageFor(int32_t percent) const {
    // Entries are tried in record order. Example: with thresholds 100, 50 and 0, a percent of 60
    // picks the stage of the 50 entry.
    for (const Stage& entry : stages)
        if (entry.threshold <= percent)
            return entry.stage;
    return std::nullopt;
}

std::optional<DamageableProp> damageablePropFrom(const Assets::InstRecord& instance,
                                                 const Assets::RecordFile::Record& type,
                                                 const Math::Vector3& position) {
    const std::optional<float> hitPoints = type.floatField("HIT_POINTS", 1);
    // The negated test also rejects NaN.
    if (!hitPoints || !(*hitPoints > 0) || !std::isfinite(*hitPoints))
        return std::nullopt;
    DamageableProp prop;
    for (const Assets::RecordFile::Line* line : type.findLines("LOD_DATA")) {
        if (line->size() < 4)
            continue;
        // Field 1 is the stage and field 3 the threshold; field 2 is not read.
        const std::optional<int32_t> stage = integerField((*line)[1]);
        const std::optional<int32_t> threshold = integerField((*line)[3]);
        if (stage && threshold)
            prop.stages.push_back({*stage, *threshold});
    }
    if (prop.stages.size() < 2)
        return std::nullopt;
    prop.instanceId = instance.id;
    prop.instance = &instance;
    prop.position = position;
    prop.hitPoints = *hitPoints;
    // Example: parameter 50 with 200 hit points starts health at 100.
    const float percent = instance.params.empty() ? 100.0f : float(instance.params[0]);
    prop.health = percent * *hitPoints / 100.0f;
    // Starts on the first listed stage whatever the starting health.
    prop.stage = prop.stages.front().stage;
    if (const auto armour = type.stringField("ARMOUR_CLASS", 1))
        prop.invulnerable = Assets::iequals(*armour, "ARM_INVULNERABLE");
    prop.noCollisionOnDamage = type.findLine("NO_COL_ON_DAMAGE") != nullptr;
    prop.damageFx = type.stringField("DAMAGE_FX", 1).value_or("");
    prop.damageSpawn = type.stringField("DAMAGE_SPAWN", 1).value_or("");
    // Each SPAWN_POSITION component is read separately and defaults to 0 when missing.
    for (unsigned i = 0; i < 3; ++i)
        prop.spawnOffset[i] = type.floatField("SPAWN_POSITION", i + 1).value_or(0.0f);
    return prop;
}

} // namespace Game
