/*
 * Loads type data from tuning packs built by the TuningPack helpers and checks which fields each
 * file changes. The summary line from load() reports the counted tuning files, the sound count,
 * the hunter records, the vision range and the fists' numbers. loaded is set only when that count
 * is above zero. Record, key and scale names match regardless of case, and values that do not
 * parse leave a field as it was. Some tables keep the first line for a key, while others let a
 * later line win.
 */
#include "tuning_pack.h"

using namespace TuningPack;
using Game::TypeData;

TEST(TypeDataLoad, EmptyPackKeepsDefaults) {
    std::string summary;
    const TypeData data = load({}, &summary);
    // With no files the summary reports only defaults: five built-in sounds, 30 m vision and the
    // fists' 7.5/6 at 0.4 s.
    EXPECT_EQ(summary, "0 tuning files, 5 sounds, 0 hunter records; vision 30 m, fists 7.5/6 at 0.4 s");
    EXPECT_FALSE(data.loaded);
}

// The AI file, sounds file, weapons file, physics file and this level's entity file count one
// each, for five at most. The shots file counts only together with weapons, and then as one.
// Another level's entity file counts nothing.
TEST(TypeDataLoad, FileCounter) {
    const std::vector<TestSupport::RecordSpec> none;
    struct Case {
        const char* what;
        Files files;
        const char* counted;
    } cases[] = {
        {"only the AI file, without records", {{kAi, none}}, "1 tuning files"},
        {"shots without weapons count nothing", {{kShots, none}}, "0 tuning files"},
        {"weapons and shots count once", {{kWeapons, none}, {kShots, none}}, "1 tuning files"},
        {"the entity file counts once", {{kPhysics, none}, {kEntityTypes, none}}, "2 tuning files"},
        {"another level's entity file", {{"levels/other/entityTypeData.ini", none}}, "0 tuning files"},
        {"all five",
         {{kAi, none}, {kSounds, none}, {kWeapons, none}, {kPhysics, none}, {kEntityTypes, none}},
         "5 tuning files"},
    };
    for (const Case& c : cases) {
        std::string summary;
        const TypeData data = load(c.files, &summary);
        EXPECT_TRUE(summary.starts_with(c.counted)) << c.what << ": " << summary;
        // loaded is true exactly when at least one file was counted.
        EXPECT_EQ(data.loaded, std::string(c.counted) != "0 tuning files") << c.what;
    }
}

// Percent keys are divided by 100, so safe_zone_% 10 gives 0.1. In VISION_DATA a plain key reads
// only its first line. Factor keys skip their label and fill the five slots in line order,
// ignoring lines that are too short or do not parse and values beyond the fifth.
TEST(TypeDataLoad, VisionAndHearing) {
    const TypeData data =
        load({{kAi,
               {{"VISION_DATA",
                 {{"safe_zone_%", "10"},
                  {"FRUSTUM_m", "25f"},
                  {"FRUSTUM_HEIGHT_deg", "25x"},
                  {"FRUSTUM_m", "99"}, // later lines with the same key are not read
                  {"FACE_LIGHT_%", "a", "50"},
                  {"FACE_LIGHT_%", "b"}, // too short: skipped
                  {"LIGHT_%", "a", "x"}, // does not parse: skipped
                  {"LIGHT_%", "a", "20"},
                  {"VISIBLE_%", "a", "1"},
                  {"VISIBLE_%", "b", "2"},
                  {"VISIBLE_%", "c", "3"},
                  {"VISIBLE_%", "d", "4"},
                  {"VISIBLE_%", "e", "5"},
                  {"VISIBLE_%", "f", "6"}, // a sixth value is not stored
                  {"LIGHT_bool", "FALSE"},
                  {"VISIBLE_bool", "TRUE"},
                  {"DISTANCE_bool"}}}, // no field: keeps true
                {"VOLUME_DISTANCES", {{"low", "12"}, {"LOUD", "7"}, {"high", "x"}, {"low", "13"}}},
                {"hearing_data", {{"WALK_%", "40"}, {"CONFUSION", "deafening"}}},
                {"BSP_VOLUME_FILTERING", {{"lure_reduction", "3.5"}}},
                {"investigate_action", {{"WALK"}}},
                {"search_parameters", {{"RADIUS_m", "20"}, {"DARKNODE_%", "12"}}}}}});
    EXPECT_FLOAT_EQ(data.safeZone, 0.1f);
    // FRUSTUM_m 25f is read as 25.
    EXPECT_EQ(data.frustumRange, 25);
    // FRUSTUM_HEIGHT_deg 25x does not parse, so the frustum height keeps 60.
    EXPECT_EQ(data.frustumHeight, 60);
    EXPECT_EQ(data.faceLightFactors, (std::array<float, 5>{0.5f, 0.08f, 0.06f, 0.04f, 0.02f}));
    EXPECT_EQ(data.lightFactors, (std::array<float, 5>{0.2f, 0.5f, 0.06f, 0.06f, 0.06f}));
    EXPECT_EQ(data.visibleFactors, (std::array<float, 5>{0.01f, 0.02f, 0.03f, 0.04f, 0.05f}));
    EXPECT_FALSE(data.useLight);
    EXPECT_TRUE(data.useVisible);
    EXPECT_TRUE(data.useDistance);
    // VOLUME_DISTANCES lines are placed by lure level name, low being slot 1, and a later line
    // wins: 13 replaces 12. LOUD is no level, and high's x does not parse.
    EXPECT_EQ(data.volumeDistances, (std::array<float, 5>{5, 13, 30, 60, 200}));
    EXPECT_FLOAT_EQ(data.walkFactor, 0.4f);
    // Only WALK_% is given, so the run factor stays 1. CONFUSION deafening is no lure level, which
    // gives -1.
    EXPECT_EQ(data.runFactor, 1.0f);
    EXPECT_EQ(data.confusion, -1);
    EXPECT_EQ(data.lureReduction, 3.5f);
    EXPECT_EQ(data.generalReduction, 15);
    // investigate_action WALK turns off running while investigating. The search record's RADIUS_m
    // and DARKNODE_% (stored as 0.12) are read, and density keeps 0.85.
    EXPECT_FALSE(data.behaviour.investigateRuns);
    EXPECT_EQ(data.behaviour.searchRadius, 20);
    EXPECT_FLOAT_EQ(data.behaviour.darkNode, 0.12f);
    EXPECT_FLOAT_EQ(data.behaviour.density, 0.85f);
}

TEST(TypeDataLoad, BehaviourRecord) {
    // A transition line names the from and to alert levels and two lure levels. The first accepted
    // line clears the default table, so one line leaves one set entry. Lines naming no alert
    // level, or with too few fields, are skipped and keep the table. A later line for the same
    // pair wins, so high gives lureA 3.
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> lines;
        int setEntries;    // set transitions afterwards
        int chaseToInvest; // lureA of chase -> investigate, -1 when unset
    } cases[] = {
        {"one transition replaces the whole table",
         {{"ACTION_TRANSITION", "chase", "investigate", "low", "off_scale"}},
         1,
         1},
        {"lines naming no alert level are skipped and keep the table",
         {{"ACTION_TRANSITION", "calm", "investigate", "low", "low"},
          {"ACTION_TRANSITION", "chase", "investigate", "low"}},
         12,
         -1},
        {"a later line for the same pair wins",
         {{"ACTION_TRANSITION", "chase", "investigate", "low", "low"},
          {"action_transition", "CHASE", "INVESTIGATE", "high", "low"},
          {"ACTION_TRANSITION", "hunt", "hunt", "low", "low"}},
         2,
         3},
    };
    for (const Case& c : cases) {
        const TypeData data = load({{kAi, {{"default", c.lines}}}});
        int set = 0;
        for (const auto& t : data.behaviour.transitions)
            set += t.set;
        EXPECT_EQ(set, c.setEntries) << c.what;
        const auto& chase = data.behaviour.transitions[3 * 5 + 2];
        EXPECT_EQ(chase.lureA, c.chaseToInvest) << c.what;
        // off_scale is no lure level, so the second lure level is stored as -1.
        if (c.setEntries == 1) {
            EXPECT_EQ(chase.lureB, -1) << c.what;
        }
    }

    const TypeData data = load({{kAi,
                                 {{"default",
                                   {{"ALERT_LEVEL_DEGRADE", "12"},
                                    {"SET_ALERT_LEVEL", "hunt", "high"},
                                    {"SET_ALERT_LEVEL", "combat", "deafening"},
                                    {"SET_ALERT_LEVEL", "panic", "low"},
                                    {"SUSTAIN_ACTION", "chase", "6"},
                                    {"SUSTAIN_ACTION", "combat", "x"}}}}}});
    EXPECT_EQ(data.behaviour.alertLevelDegrade, 12);
    // SET_ALERT_LEVEL stores a lure level for an alert level. hunt high sets slot 1 to 3 and
    // combat deafening sets slot 4 to -1. panic names no alert level and changes nothing.
    EXPECT_EQ(data.behaviour.alertLure, (std::array<int, 5>{-1, 3, 1, 3, -1}));
    // SUSTAIN_ACTION chase 6 sets slot 3. combat x does not parse and keeps 1.
    EXPECT_EQ(data.behaviour.sustainAction, (std::array<float, 5>{0, 0, 8, 6, 1}));
}

// Sound names are stored upper-cased, so GUNSHOT raises the count from five to six. The shorter
// later WALKING line leaves the first line's values in place. An unknown lure name gives -1, and
// false or no turns lureFalloff off.
TEST(TypeDataLoad, AiSounds) {
    std::string summary;
    const TypeData data = load({{kSounds,
                                 {{"INTERESTING_SOUNDS",
                                   {{"walking", "high", "low", "TRUE"},
                                    {"WALKING", "low"},
                                    {"Gunshot", "very_high", "loud", "false"},
                                    {"SNEAKING", "very_low", "very_low", "no"}}}}}},
                               &summary);
    const Game::AiSound walking = data.aiSounds.at("WALKING");
    EXPECT_EQ(walking.volume, 3);
    EXPECT_EQ(walking.lure, 1);
    EXPECT_TRUE(walking.lureFalloff);
    const Game::AiSound gunshot = data.aiSounds.at("GUNSHOT");
    EXPECT_EQ(gunshot.volume, 4);
    EXPECT_EQ(gunshot.lure, -1);
    EXPECT_FALSE(gunshot.lureFalloff);
    EXPECT_FALSE(data.aiSounds.at("SNEAKING").lureFalloff);
    EXPECT_EQ(summary, "1 tuning files, 6 sounds, 0 hunter records; vision 30 m, fists 7.5/6 at 0.4 s");
}

// Lure levels run from very_low 0 to very_high 4 and give -1 for anything else. Alert names map to
// 0 to 4 and report through found whether they matched, returning 0 when not. A space in place of
// the underscore does not match.
TEST(TypeDataLoad, ScaleNames) {
    struct Case {
        const char* name;
        int lure;
        int alert;
        bool alertFound;
    } cases[] = {
        {"very_low", 0, 0, false}, {"VERY_HIGH", 4, 0, false}, {"Medium", 2, 0, false},
        {"hunt", -1, 1, true},     {"COMBAT", -1, 4, true},    {"not_on_alert", -1, 0, true},
        {"", -1, 0, false},        {"very low", -1, 0, false},
    };
    for (const Case& c : cases) {
        // found starts as the opposite of the expected result, so each case proves the function
        // writes it.
        bool found = !c.alertFound;
        EXPECT_EQ(Game::lureLevelIndex(c.name), c.lure) << c.name;
        EXPECT_EQ(Game::alertLevelIndex(c.name, &found), c.alert) << c.name;
        EXPECT_EQ(found, c.alertFound) << c.name;
    }
    // The found pointer may be left out.
    EXPECT_EQ(Game::alertLevelIndex("chase"), 3);
}
