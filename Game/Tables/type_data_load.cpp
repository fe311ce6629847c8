/*
 * Fills a TypeData from the tuning pack. load fetches each tuning file by path, parses it into
 * records, and hands it to a reader that copies whatever values it finds into the matching fields;
 * anything absent keeps its default. The AI file feeds vision, hearing, behaviour and search. The
 * sound file adds or replaces noises. The weapon file is read together with the optional shot
 * file. The level's own entity-type file goes through two readers. load returns the summary line
 * and sets loaded when any file was found.
 */
#include "Assets/qvpk_pack.h"
#include "Game/Tables/record_fields.h"
#include "Game/Tables/type_data.h"

#include <sstream>

namespace Game {

namespace {

constexpr float kPercent = 0.01f;

// A line of at least `fields` fields whose fields 1 and 2 name alert levels / a level and a value.
bool alertField(const Assets::RecordFile::Line& line, size_t index, int& alert) {
    // found is what separates a real "not_on_alert" (0) from an unknown name, since
    // alertLevelIndex maps both to 0. A true result guarantees alert is 0..4, which the callers
    // rely on to index five-entry arrays. Callers check the line's size before calling.
    bool found = false;
    alert = alertLevelIndex(line[index], &found);
    return found;
}

} // namespace

std::optional<Assets::RecordFile> TypeData::readPackRecords(const Assets::QvpkFile& pack,
                                                            const std::string& path) {
    // When the pack lacks the path, the result is empty, so load skips that reader and its fields
    // keep their defaults.
    std::optional<std::string> text = pack.find(path);
    if (!text)
        return std::nullopt;
    return Assets::RecordFile::parse(*text);
}

std::string TypeData::load(const Assets::QvpkFile& pack, const std::string& levelName) {
    int tuningFiles = 0;
    // The first file found sets the count to 1 and each later file adds 1, so summary reports a
    // count from 0 to 5.
    if (auto ai = readPackRecords(pack, "levels/global/data/aiTypeData.ini")) {
        readAiTuning(*ai);
        tuningFiles = 1;
    }
    if (auto sounds = readPackRecords(pack, "levels/global/data/AISounds.ini")) {
        readAiSounds(*sounds);
        ++tuningFiles;
    }
    if (auto weapons = readPackRecords(pack, "levels/global/data/WeaponTypeData.ini")) {
        // The shot file is optional; without it readWeapons receives null instead of a record
        // file.
        const auto shots = readPackRecords(pack, "levels/global/data/ShotTypeData.ini");
        readWeapons(*weapons, shots ? &*shots : nullptr);
        ++tuningFiles;
    }
    if (auto physics = readPackRecords(pack, "levels/global/data/physicsTypeData.ini")) {
        readPhysicsTypes(*physics);
        ++tuningFiles;
    }
    // Only this path depends on the level; the other four are shared by all levels.
    if (auto entityTypes = readPackRecords(pack, "levels/" + levelName + "/entityTypeData.ini")) {
        readEntityPhysics(*entityTypes); // not counted: the same file is counted by the type pass
        readEntityTypes(*entityTypes);
        ++tuningFiles;
    }
    loaded = tuningFiles != 0;
    return summary(tuningFiles);
}

void TypeData::readAiTuning(const Assets::RecordFile& file) {
    if (const TuningRecord* vision = file.findRecord("vision_data")) {
        // Keys that end in "%" hold percentages: SAFE_ZONE_% 6 stores 0.06.
        readScaled(*vision, "SAFE_ZONE_%", safeZone, kPercent);
        readFloat(*vision, "FRUSTUM_WIDTH_STAND_EASY_deg", frustumWidthStandEasy);
        readFloat(*vision, "FRUSTUM_WIDTH_WALK_EASY_deg", frustumWidthWalkEasy);
        readFloat(*vision, "FRUSTUM_WIDTH_RUN_EASY_deg", frustumWidthRunEasy);
        readFloat(*vision, "FRUSTUM_WIDTH_STAND_HARD_deg", frustumWidthStandHard);
        readFloat(*vision, "FRUSTUM_WIDTH_WALK_HARD_deg", frustumWidthWalkHard);
        readFloat(*vision, "FRUSTUM_WIDTH_RUN_HARD_deg", frustumWidthRunHard);
        readFloat(*vision, "FRUSTUM_HEIGHT_deg", frustumHeight);
        readFloat(*vision, "FRUSTUM_m", frustumRange);
        readFloat(*vision, "PERIPHERAL_FRUSTUM_WIDTH_deg", peripheralWidth);
        readFloat(*vision, "PERIPHERAL_FRUSTUM_HEIGHT_deg", peripheralHeight);
        readFloat(*vision, "PERIPHERAL_FRUSTUM_m", peripheralRange);
        readFloat(*vision, "CHECK_PERIPHERAL_m", checkPeripheralRange);
        readFloat(*vision, "FACE_m", faceRange);
        readFloat(*vision, "FACE_DEFINITE_m", faceDefiniteRange);
        readBool(*vision, "FACE_LIGHT_bool", useFaceLight);
        readBool(*vision, "DISTANCE_bool", useDistance);
        readBool(*vision, "LIGHT_bool", useLight);
        readBool(*vision, "VISIBLE_bool", useVisible);
        readPercentList(*vision, "FACE_LIGHT_%", faceLightFactors);
        readPercentList(*vision, "DISTANCE_%", distanceFactors);
        readPercentList(*vision, "LIGHT_%", lightFactors);
        readPercentList(*vision, "VISIBLE_%", visibleFactors);
    }
    if (const TuningRecord* distances = file.findRecord("VOLUME_DISTANCES")) {
        // Each line's key is itself the level name.
        for (const Assets::RecordFile::Line& line : distances->lines) {
            if (line.size() < 2)
                continue;
            // A line is skipped when its level name is off the scale (-1) or its distance does not
            // parse. A repeated level keeps the later line's value.
            const int level = lureLevelIndex(line[0]);
            const std::optional<float> metres = Assets::parseFloatField(line[1]);
            if (level != -1 && metres)
                volumeDistances[level] = *metres;
        }
    }
    if (const TuningRecord* filtering = file.findRecord("BSP_VOLUME_FILTERING")) {
        readFloat(*filtering, "general_reduction", generalReduction);
        readFloat(*filtering, "execution_reduction", executionReduction);
        readFloat(*filtering, "lure_reduction", lureReduction);
        readFloat(*filtering, "alert_extension", alertExtension);
    }
    if (const TuningRecord* hearing = file.findRecord("hearing_data")) {
        readScaled(*hearing, "WALK_%", walkFactor, kPercent);
        readScaled(*hearing, "RUN_%", runFactor, kPercent);
        // An off-scale name stores -1 here, whereas the other readers keep their value when given
        // bad input.
        if (std::optional<std::string> level = hearing->stringField("CONFUSION", 1))
            confusion = lureLevelIndex(*level);
    }
    if (const TuningRecord* defaults = file.findRecord("default"))
        behaviour.read(*defaults);
    // Only the first field of the record's first line counts. Any word but "walk" (in any case)
    // makes investigation run. An empty record keeps the default.
    if (const TuningRecord* investigate = file.findRecord("investigate_action"))
        if (!investigate->lines.empty() && !investigate->lines.front().empty())
            behaviour.investigateRuns = !Assets::iequals(investigate->lines.front().front(), "walk");
    if (const TuningRecord* search = file.findRecord("search_parameters")) {
        readFloat(*search, "RADIUS_m", behaviour.searchRadius);
        readScaled(*search, "DARKNODE_%", behaviour.darkNode, kPercent);
        readScaled(*search, "DENSITY_%", behaviour.density, kPercent);
        readScaled(*search, "DOUBLE_SEARCH_%", behaviour.doubleSearch, kPercent);
        readFloat(*search, "DOUBLE_SEARCH_DELAY_s", behaviour.doubleSearchDelay);
    }
}

void AiBehaviour::read(const Assets::RecordFile::Record& record) {
    readFloat(record, "ALERT_LEVEL_DEGRADE", alertLevelDegrade);
    // Field 2 may name no level. That stores -1, which removes the lure for that alert level.
    for (const Assets::RecordFile::Line* line : record.findLines("SET_ALERT_LEVEL")) {
        int alert = 0;
        if (line->size() >= 3 && alertField(*line, 1, alert))
            alertLure[alert] = lureLevelIndex((*line)[2]);
    }
    for (const Assets::RecordFile::Line* line : record.findLines("SUSTAIN_ACTION")) {
        int alert = 0;
        // A line with an unknown alert name or an unparsable value is skipped, so that alert level
        // keeps its value.
        if (line->size() < 3 || !alertField(*line, 1, alert))
            continue;
        if (std::optional<float> value = Assets::parseFloatField((*line)[2]))
            sustainAction[alert] = *value;
    }
    // The first usable transition line replaces the whole default table.
    bool replaced = false;
    for (const Assets::RecordFile::Line* line : record.findLines("ACTION_TRANSITION")) {
        int from = 0, to = 0;
        if (line->size() < 5 || !alertField(*line, 1, from) || !alertField(*line, 2, to))
            continue;
        // The table is cleared only when the first usable line appears. So a record with no usable
        // ACTION_TRANSITION keeps the constructor's table, and any usable line makes the file the
        // only source. For example, "ACTION_TRANSITION hunt chase low medium" sets transitions[1 *
        // 5 + 3] to {true, 1, 2}.
        if (!replaced) {
            transitions.fill(Transition{});
            replaced = true;
        }
        transitions[from * 5 + to] = Transition{true, lureLevelIndex((*line)[3]), lureLevelIndex((*line)[4])};
    }
}

void TypeData::readAiSounds(const Assets::RecordFile& file) {
    const TuningRecord* sounds = file.findRecord("INTERESTING_SOUNDS");
    if (!sounds)
        return;
    for (const Assets::RecordFile::Line& line : sounds->lines) {
        // Field 1 names the noise, fields 2 and 3 give its volume and lure levels (an off-scale
        // name becomes -1), and field 4 is the falloff flag. When a name repeats, the later line
        // wins.
        if (line.size() < 4)
            continue;
        aiSounds[upperCase(line[0])] =
            AiSound{lureLevelIndex(line[1]), lureLevelIndex(line[2]), Assets::iequals(line[3], "true")};
    }
}

std::string TypeData::summary(int tuningFiles) const {
    std::ostringstream out;
    // With the default values the line reads "3 tuning files, 5 sounds, 0 hunter records; vision
    // 30 m, fists 7.5/6 at 0.4 s".
    out << tuningFiles << " tuning files, " << aiSounds.size() << " sounds, " << hunterTypes.size()
        << " hunter records; vision " << frustumRange << " m, fists " << fists.quick.damage << "/"
        << fists.quick.playerDamage << " at " << fists.quick.delay << " s";
    return out.str();
}

} // namespace Game
