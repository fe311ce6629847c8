/*
 * Produces the files the engine's readers load from a sample root. These are the tuning records
 * packed into one scrambled pack, the game text, a two-sound effect bank, the material table, the
 * AI node graph, the camera paths and the level list. sampleTuningFiles builds each record file
 * with writeRecordText and stores it under the backslash path used inside the pack.
 * sampleGameTexts joins its own entries with the menu, result and remap texts.
 * writeSampleReaderData writes everything beneath the root, adding the second level's tuning files
 * to this level's before packing.
 */
#include "tests/support/sample_root_readers.h"
#include "tests/support/sample_executions.h"
#include "tests/support/sample_menu_texts.h"
#include "tests/support/sample_remap_texts.h"
#include "tests/support/sample_result_texts.h"
#include "tests/support/sample_second_level.h"
#include "tests/support/sample_world_objects.h"

#include "tests/support/ai_graph_fixture.h"
#include "tests/support/grf_writer.h"
#include "tests/support/gxt_writer.h"
#include "tests/support/mat_bin_writer.h"
#include "tests/support/qvpk_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/sample_cover.h"
#include "tests/support/sample_effects.h"
#include "tests/support/sample_inventory.h"
#include "tests/support/sample_items.h"
#include "tests/support/sample_level.h"
#include "tests/support/sample_traversal.h"
#include "tests/support/sfx_bank_writer.h"
#include "tests/support/spline_writer.h"
#include "tests/support/temp_dir.h"

#include <cmath>

namespace fs = std::filesystem;

namespace TestSupport {

namespace {

// A short 16-bit mono tone.
std::vector<uint8_t> tone(double hertz, int sampleRate, int samples) {
    // Each sample is two bytes, so the result holds 2 × samples bytes.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < samples; ++i) {
        // The peak of 8000 fits well inside int16. At i = 0 the sine is 0, so the first sample is
        // 0.
        const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hertz * i / sampleRate));
        // Little-endian order: the low byte comes first, then the high byte.
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

} // namespace

// A forward-slash path, joined onto the root when the pack is written.
const char* sampleTuningPackPath() {
    return "Data/Tune.Pak";
}

// The byte passed to writeQvpk to scramble the pack's entries.
uint8_t sampleTuningPackScramble() {
    return 0xA7;
}

// Every file here is text from writeRecordText. A record is a name plus fields, and each field is
// a key followed by zero or more values.
std::vector<PackedFile> sampleTuningFiles(const std::string& levelName) {
    // FACE_LIGHT_% appears twice, once per loudness word. The words very_low to very_high used in
    // these records are the ones named under VOLUME_DISTANCES.
    const std::string aiTypes = writeRecordText({
        {"vision_data",
         {{"SAFE_ZONE_%", "5"},
          {"FRUSTUM_m", "25.0f"},
          {"FRUSTUM_HEIGHT_deg", "55"},
          {"FACE_LIGHT_bool", "TRUE"},
          {"FACE_LIGHT_%", "very_low", "12"},
          {"FACE_LIGHT_%", "low", "9"}}},
        {"VOLUME_DISTANCES",
         {{"very_low", "4"}, {"low", "12"}, {"medium", "25"}, {"high", "50"}, {"very_high", "150"}}},
        {"hearing_data", {{"WALK_%", "50"}, {"RUN_%", "100"}, {"CONFUSION", "medium"}}},
        {"default",
         {{"ALERT_LEVEL_DEGRADE", "18"},
          {"SET_ALERT_LEVEL", "investigate", "low"},
          {"ACTION_TRANSITION", "not_on_alert", "investigate", "medium", "medium"},
          {"ACTION_TRANSITION", "not_on_alert", "combat", "very_high", "none"},
          {"ACTION_TRANSITION", "investigate", "chase", "high", "high"},
          {"ACTION_TRANSITION", "chase", "combat", "very_high", "none"}}},
    });
    // Each sound takes two loudness words and a TRUE/FALSE flag.
    const std::string sounds = writeRecordText({{"INTERESTING_SOUNDS",
                                                 {{"WALKING", "very_low", "medium", "TRUE"},
                                                  {"GUNSHOT", "very_high", "high", "FALSE"},
                                                  {"BOTTLE_SMASH", "medium", "medium", "TRUE"}}}});
    // Each SHOT_TYPE names a record in ShotTypeData below. All six (fist_quick, fist_hard, kick,
    // glock_bullet, bottle, molotov) are defined there.
    const std::string weapons = writeRecordText({
        {"Fists",
         {{"CLASS", "WC_MELEE"},
          {"MELEE_CLASS", "FISTS"},
          {"COMBAT_DELAYS", "0.35", "0.55"},
          {"SHOT_TYPE_1", "fist_quick"},
          {"SHOT_TYPE_2", "fist_hard"}}},
        {"Kick_Fists",
         {{"CLASS", "WC_MELEE_KICK"}, {"COMBAT_DELAYS", "0.3", "0.25"}, {"SHOT_TYPE_1", "kick"}}},
        {"Glock",
         {{"CLASS", "WC_AMMO"},
          {"SHOT_TYPE_1", "glock_bullet"},
          {"CLIP_AMMO", "17"},
          {"MAX_CLIPS", "4"},
          {"MIN_FIRE_RANGE", "10"},
          {"MAX_FIRE_RANGE", "20"}}},
        {"Bottle", {{"CLASS", "WC_THROWING"}, {"SHOT_TYPE_1", "bottle"}}},
        {"Molotov", {{"CLASS", "WC_EXPLODER"}, {"SHOT_TYPE_1", "molotov"}}},
    });
    // glock_bullet and molotov add a FLASH_FX field; the other four do not.
    const std::string shots = writeRecordText({
        {"fist_quick", {{"DAMAGE", "8"}, {"PLAYER_DAMAGE", "6.5"}, {"SIZE", "1.1"}}},
        {"fist_hard", {{"DAMAGE", "13"}, {"PLAYER_DAMAGE", "10"}, {"SIZE", "1.1"}}},
        {"kick", {{"DAMAGE", "6"}, {"PLAYER_DAMAGE", "5"}, {"SIZE", "0.75"}}},
        {"glock_bullet",
         {{"DAMAGE", "20"}, {"PLAYER_DAMAGE", "12"}, {"SIZE", "16"}, {"FLASH_FX", "gun_flash"}}},
        {"bottle", {{"DAMAGE", "15"}, {"PLAYER_DAMAGE", "9"}}},
        {"molotov", {{"SIZE", "4"}, {"DAMAGE", "90"}, {"PLAYER_DAMAGE", "70"}, {"FLASH_FX", "fire_burst"}}},
    });
    // The crate: a rigid box that is neither switched on nor immovable, so it lies asleep until hit.
    // The barrel: switched on, so it falls from where it was placed when the level starts.
    const std::string physics = writeRecordText({{"Crate",
                                                  {{"CLASS", "PC_RIGID_CUBOID"},
                                                   {"MASS", "20"},
                                                   {"FRICTION_TYPE", "PROPER_FRICTION"},
                                                   {"FRICTION", "0.6"},
                                                   {"BOUNCE", "0.2"}}},
                                                 {"Barrel",
                                                  {{"CLASS", "PC_RIGID_SPHERE"},
                                                   {"MASS", "30"},
                                                   {"FRICTION_TYPE", "PROPER_FRICTION"},
                                                   {"FRICTION", "0.5"},
                                                   {"BOUNCE", "0.3"},
                                                   {"TURNED_ON"}}}});
    // This is not const because more record blocks are appended below. crate and barrel refer to
    // the physics records Crate and Barrel, and Glock_(CT) refers to the Glock weapon record.
    std::string entityTypes = writeRecordText({
        {"crate",
         {{"MODEL", "crate"},
          {"PHYSICS", "Crate"},
          {"MATERIAL", "MATERIAL_WOOD"},
          {"SHADOW"},
          {"HIT_POINTS", "100"},
          {"LOD_DATA", "0", "x", "50"},
          {"LOD_DATA", "1", "x", "0"}}},
        {"barrel",
         {{"MODEL", "barrel"}, {"PHYSICS", "Barrel"}, {"MATERIAL", "MATERIAL_METAL"}, {"MADEOFIRON"}}},
        {"Glock",
         {{"CLASS", "EC_WEAPON"},
          {"COLLECTABLE_TYPE", "CT_GLOCK"},
          {"HOLSTER_SLOT", "BELT_RIGHT"},
          {"SHELL_MODEL", "shell_9mm"},
          {"SHELL_EJECT_POS", "0.05", "0.1", "0"},
          {"EXECUTE_TVP", "glock_exec_1"}}},
        // The pistol hunters carry.
        {"Glock_(CT)",
         {{"CLASS", "EC_WEAPON"},
          {"MODEL", "glock_gun"},
          {"WEAPON", "Glock"},
          {"COLLECTABLE_TYPE", "CT_GLOCK"},
          {"HOLSTER_SLOT", "BELT_RIGHT"},
          {"FLASH_POS", "0", "0.15", "0"},
          {"SHELL_MODEL", "shell_9mm"},
          {"SHELL_EJECT_POS", "0.03", "0.08", "0"},
          {"SHELL_EJECT_DELAY_FIRE", "0"},
          {"SHELL_EJECT_DELAY_RELOAD", "0.2"},
          {"SHELL_RAND_DELAY", "0.05"},
          {"SHELL_VELOCITY", "1.5", "1", "0"},
          {"SHELL_VEL_RAND", "0.2"},
          {"SHELL_SPIN", "8", "0", "12"},
          {"SHELL_RADIUS", "0.01"},
          {"TORCH_LIGHT"},
          {"TORCH_LIGHT_POS", "0", "0.1", "0.05"},
          {"TORCH_LIGHT_ORIEN", "0", "0", "90"}}},
        {"Painkillers", {{"CLASS", "EC_COLLECTABLE"}, {"COLLECTABLE_TYPE", "CT_PAINKILLERS"}}},
        {"player", {{"CLASS", "EC_PLAYER"}, {"HIT_POINTS", "100"}, {"STAMINA_TOTAL_SPRINT_TIME", "15"}}},
        {"hunter",
         {{"CLASS", "EC_HUNTER"},
          {"MODEL", "hunter_body"},
          {"VOICE", "police_small"},
          {"HIT_POINTS", "80"},
          {"SKIN_TEX", "hunter_skin1"}}},
        // The hunter that stands on the graph's centre node.
        {"hunter_test",
         {{"CLASS", "EC_HUNTER"}, {"HIT_POINTS", "100"}, {"KO_TIME", "3"}, {"VOICE", "POLICE_MEDIUM"}}},
    });
    // World object types are written one record per call, while each later list is written in a
    // single call. Every piece is appended, so the file is their concatenation in this order.
    for (const TextRecord& record : sampleWorldObjectTypes())
        entityTypes += writeRecordText({record});
    entityTypes += writeRecordText(sampleItemTypes());
    entityTypes += writeRecordText(sampleTraversalTypes());
    entityTypes += writeRecordText(sampleExecutionTypes());
    entityTypes += writeRecordText(sampleCoverTypes());
    // The level's look: CLOUDY is avoided, so the automatic choice takes WINDY; both skies are the sky
    // box's colour.
    const auto sky = [](const char* key) {
        return std::vector<std::string>{key, std::to_string(kSampleYardSky[0]),
                                        std::to_string(kSampleYardSky[1]), std::to_string(kSampleYardSky[2])};
    };
    const std::string levelSetup = writeRecordText({
        {"world1", {{"FAR_CLIP", "110"}, sky("FOG_COLOUR")}},
        {"CLOUDY", {{"AVOID"}, {"FOGSTART", "10"}}},
        {"WINDY", {{"FARCLIP", "90"}, {"FOGSTART", "30"}, sky("SKY")}},
    });
    // Camera paths, after a header block that is no record; their points are in the level folder.
    const std::string splines = "RECORD header\r\nDURATION 9\r\nEND\r\n#STARTCODE\r\n" +
                                writeRecordText({{"intro_pan", {{"DURATION", "4"}, {"ISFOLLOW", "1"}}},
                                                 {"intro_look", {{"DURATION", "4"}, {"ISFOLLOW", "0"}}}});
    // Paths inside the pack use backslashes, unlike the filesystem paths used when writing to
    // disk. A level named L gives "levels\L\".
    const std::string level = "levels\\" + levelName + "\\";
    // Ten entries: eight record files, then one each from sampleParticleRecords and
    // sampleExecutionCameras.
    return {{"levels\\global\\data\\aiTypeData.ini", aiTypes},
            {"levels\\global\\data\\AISounds.ini", sounds},
            {"levels\\global\\data\\WeaponTypeData.ini", weapons},
            {"levels\\global\\data\\ShotTypeData.ini", shots},
            {"levels\\global\\data\\physicsTypeData.ini", physics},
            {level + "entityTypeData.ini", entityTypes},
            {level + "levelSetup.ini", levelSetup},
            {level + "spl\\splines.ini", splines},
            sampleParticleRecords(),
            sampleExecutionCameras()};
}

// The final order is these entries, then the menu texts, the result-page texts and the remap
// texts.
std::vector<GxtEntry> sampleGameTexts() {
    // The scene titles, a few session texts and the texts of the main page, its quit question and the
    // page frame. Each scene has one name wherever it is shown: the yard and the alley. The second
    // level's loading screen shows scene 20's title, the last scene it is listed for, which names the
    // alley as scene 2 does.
    std::vector<GxtEntry> texts = {{"LVL_1", u"Sample Scene"},
                                   {"LVL_1A", u"The Yard"},
                                   {"LVL_2", u"Sample Scene"},
                                   {"LVL_2A", u"The Alley"},
                                   {"LVL_20", u"Sample Scene"},
                                   {"LVL_20A", u"The Alley"},
                                   {"MENU_OK", u"OK"},
                                   {"ITEM_1", u"Crowbar"},
                                   {"CHEKPNT", u"Checkpoint"},
                                   {"SWAPINV", u"Swap for"},
                                   {"MAINM", u"Main Menu"},
                                   {"PLAY", u"Play"},
                                   {"SELSCE", u"Scene Select"},
                                   {"LOADG", u"Load Game"},
                                   {"SETT", u"Settings"},
                                   {"BONFEA", u"Bonus"},
                                   {"QUITPRG", u"Quit"},
                                   {"QUIT", u"Quit"},
                                   {"QUITQUE", u"Quit the game?"},
                                   {"QUESYES", u"Yes"},
                                   {"QUESNO", u"No"},
                                   {"IBACK", u"Esc Back"},
                                   {"CAM1", u"CAM1"}};
    // Each helper returns a fresh vector that lives for its loop, so the entries are moved rather
    // than copied.
    for (GxtEntry& entry : sampleMenuPageTexts())
        texts.push_back(std::move(entry));
    for (GxtEntry& entry : sampleResultPageTexts())
        texts.push_back(std::move(entry));
    for (GxtEntry& entry : sampleRemapTexts())
        texts.push_back(std::move(entry));
    return texts;
}

void writeSampleReaderData(const fs::path& root, const char* levelName) {
    // This level's files come first, then the second level's, and all go into one pack.
    std::vector<PackedFile> tuning = sampleTuningFiles(levelName);
    for (PackedFile& file : sampleSecondLevelTuningFiles())
        tuning.push_back(std::move(file));
    // The pack is scrambled with sampleTuningPackScramble and written to Data/Tune.Pak below the
    // root.
    writeBytes(root / sampleTuningPackPath(), writeQvpk(tuning, sampleTuningPackScramble()));

    // The complete text list passes through withInventoryTexts before writeGxt encodes it.
    writeBytes(root / "levels/GLOBAL/PC_TEXT/pc_game.gxt", writeGxt(withInventoryTexts(sampleGameTexts())));

    // Two sounds of 1102 samples at 22050 Hz, about 0.05 s each: a 440 Hz tone for the wood
    // ricochet and an 880 Hz tone for the metal impact.
    writeSfxBank(root / "audio/PC/SFX", {{"SFX_WEAPON_BULLET_RICOCHET_WOOD", tone(440, 22050, 1102), 22050},
                                         {"SFX_WEAPON_BULLET_IMPACT_METAL", tone(880, 22050, 1102), 22050}});

    // Four groups, where a group's index is its position. Group 0 is left empty, and the named
    // materials fill groups 1 to 3.
    std::vector<std::vector<std::string>> materials(4);
    materials[1] = {"brick", "concrete"};
    materials[2] = {"wood"};
    materials[3] = {"metal_plate"};
    writeBytes(root / "levels/GLOBAL/DATA/mat.bin", writeMatBin(materials));

    // The graph and the paths go into the level's own folder, not into the pack.
    writeBytes(root / "levels" / levelName / "mapAI.grf", writeSampleGraph());
    writeBytes(root / "levels" / levelName / "spl/splines.spl", writeSampleSplines());

    // The level list: the sample level as scene 1, the second level as scenes 2 to 20 and a line the list
    // skips. A level counts as the last scene it is listed for, so the second level is the story's last
    // scene (game complete and credits after it) while continuing from scene 1 still leads to it.
    std::string levels = std::string("LEVEL ") + levelName + "\r\n";
    // 19 lines, one per scene from 2 to 20, all naming the second level.
    for (int scene = 2; scene <= 20; ++scene)
        levels += std::string("LEVEL ") + kSampleSecondLevel + "\r\n";
    // A LEVEL line with no name, which ends the list.
    levels += "LEVEL\r\n";
    // The text is copied byte for byte, so its CRLF line ends stay as they are.
    writeBytes(root / "initscripts/LEVELS/levels.txt", std::vector<uint8_t>(levels.begin(), levels.end()));
}

std::vector<uint8_t> writeSampleSplines() {
    // Two paths: intro_pan runs from x -8 to 8 at z 8, peaking at height 4 in the middle;
    // intro_look drops from (0, 1, 0) to (0, 1, -4).
    return writeSplines({{{{-8, 3, 8}, {0, 4, 8}, {8, 3, 8}}}, {{{0, 1, 0}, {0, 1, -4}}}});
}

std::vector<uint8_t> writeSampleGraph() {
    // Node n = 5r + c at file (-8 + 4c, -8 + 4r, 0): rows 0-2 are the yard, rows 3-4 the hall.
    std::vector<GrfNodeRecord> nodes = gridNodes(5, 4.0f, -8.0f, -8.0f);
    // Nodes 15 to 24 are rows 3 and 4. They take area 1, the second name ("hall") in the list
    // passed to writeGrf.
    for (int n = 15; n < 25; ++n)
        nodes[size_t(n)].area = 1;
    // Node 10 is row 2, column 0, so it sits at file (-8 + 0, -8 + 8, 0) = (-8, 0, 0), 1.5 m along
    // x from the door.
    nodes[10].secondName = "gate"; // 1.5 m inside the door at file (-9.5, 0, 0)
    // The patrol visits nodes 0, 4, 24 and 20, which are the corners (-8, -8), (8, -8), (8, 8) and
    // (-8, 8).
    return writeGrf(nodes, {{"patrol1", {0, 4, 24, 20}}}, {"yard", "hall"});
}

} // namespace TestSupport
