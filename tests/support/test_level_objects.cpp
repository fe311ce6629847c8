#include "tests/support/test_level.h"

#include "tests/support/gxt_writer.h"
#include "tests/support/rw_writer.h"

namespace TestSupport {

namespace {

using namespace RwWriter;

// Adds records to a text of the tuning pack, after those other parts put there.
void appendToPack(TestLevelFiles& files, const std::string& path, const std::string& text) {
    for (PackedFile& file : *files.extraPackFiles)
        if (file.storedName == path) {
            file.data += text;
            return;
        }
    files.extraPackFiles->push_back({path, text});
}

} // namespace

// The placed objects of the world-object tests (added only by them, so that the core level's counts
// stay): a hinged door door01 (1 m wide, file (-15, -1, 0)), a pistol glock01 lying at file (4, 0, 0),
// a gas can gascan01 at file (-4, -4, 0) and the mover cart01 (the "_(M)" tag) at file (-8, 8, 0),
// with the cart's handlers.
void addObjectInstances(TestLevelFiles& files) {
    files.instances.push_back({"Test_Door", "door01", {-15, -1, 0}, {0, 0, 0, 1}, "Door_Inst", {}});
    files.instances.push_back({"Pistol_(CT)", "glock01", {4, 0, 0}, {0, 0, 0, 1}, "Base_Inst", {}});
    files.instances.push_back({"GasCan", "gascan01", {-4, -4, 0}, {0, 0, 0, 1}, "Base_Inst", {}});
    files.instances.push_back({"Cart_(M)", "cart01", {-8, 8, 0}, {0, 0, 0, 1}, "Mover_Inst", {}});
    // The cart's handlers: sent 4 m along x (its idle position in script coordinates), slowed to nothing,
    // and the mover natives given names that designate no mover.
    QlsScriptChunk cart;
    cart.name = cart.entityName = "cart01";
    cart.source =
        "scriptmain cart01;\nentity cart01 : et_name;\n"
        "script Go;\nvar p : vec3d;\nbegin setvector(p, -4, 0, -8); setmoveridleposition('cart01', p); "
        "movemovertoidleposition('cart01'); end;\n"
        "script Crawl;\nbegin setmoverspeed('CART01', 0); end;\n"
        "script Nobody;\nbegin setmoverspeed('nomover', 5); movemovertoidleposition('crate01'); "
        "movemovertoidleposition(0); end;\n"
        "end\n";
    files.scripts.push_back(cart);
}

// The test level's files for doors, items, save points and movers: the item types of a pistol, a
// pump gun of the pistol's holster slot, a brick, a bottle, a piece of gore, first aid, a gas can and the
// severed head, their firearm and throwing records, the game text with CHEKPNT and SWAPINV, and the
// models of the door, the pistol, the brick and the can appended to the level's model file.
void addObjectFiles(TestLevelFiles& files) {
    Bytes& models = files.levelFiles["pak/modelspc.dff"];
    models = join({models, quadClump("Test_Door", 1, 2, "item"), quadClump("Pistol_(CT)", 0.1f, 0.2f, "item"),
                   quadClump("glock_gun", 0.1f, 0.2f, "item"), quadClump("brick", 0.2f, 0.1f, "item"),
                   quadClump("GasCan", 0.3f, 0.4f, "item")});

    const auto weapon = [](const char* weaponName, const char* collectable, const char* slot,
                           const char* material) {
        std::vector<std::vector<std::string>> lines = {
            {"CLASS", "EC_WEAPON"},
            {"MODEL", std::string(material) == "" ? "glock_gun" : "brick"},
            {"WEAPON", weaponName},
            {"COLLECTABLE_TYPE", collectable}};
        if (*slot)
            lines.push_back({"HOLSTER_SLOT", slot});
        if (*material)
            lines.push_back({"MATERIAL", material});
        return lines;
    };
    files.entityTypes.push_back({"Pistol_(CT)", weapon("Glock", "CT_GLOCK", "BELT_RIGHT", "")});
    files.entityTypes.push_back({"Pumpgun_(CT)", weapon("Pumpgun", "CT_PUMPGUN", "BELT_RIGHT", "")});
    files.entityTypes.push_back({"Brick_(CT)", weapon("Brick", "CT_BRICK", "", "MATERIAL_BRICK")});
    auto bottle = weapon("Brick", "CT_BOTTLE", "", "MATERIAL_BOTTLE");
    bottle.push_back({"SMASHABLE"});
    files.entityTypes.push_back({"Bottle_(CT)", bottle});
    files.entityTypes.push_back({"Gore_(CT)", weapon("Brick", "CT_GORE", "", "MATERIAL_GORE")});
    files.entityTypes.push_back(
        {"FirstAid_(CT)",
         {{"CLASS", "EC_COLLECTABLE"}, {"MODEL", "brick"}, {"COLLECTABLE_TYPE", "CT_G_FIRST_AID"}}});
    files.entityTypes.push_back({"GasCan", {{"CLASS", "EC_COLLECTABLE"}, {"MODEL", "GasCan"}, {"GAS_CAN"}}});
    files.entityTypes.push_back(
        {"Severed_Head_(CT)",
         {{"CLASS", "EC_COLLECTABLE"}, {"MODEL", "brick"}, {"COLLECTABLE_TYPE", "CT_HEAD"}}});
    files.entityTypes.push_back({"Test_Door", {{"MODEL", "Test_Door"}}});

    if (files.extraPackFiles) {
        appendToPack(files, "levels\\global\\data\\WeaponTypeData.ini",
                     writeRecordText({{"Glock",
                                       {{"CLASS", "WC_AMMO"},
                                        {"SHOT_TYPE_1", "bullet"},
                                        {"CLIP_AMMO", "10"},
                                        {"MAX_CLIPS", "3"},
                                        {"DROPPED_AMMO", "8"}}},
                                      {"Pumpgun",
                                       {{"CLASS", "WC_AMMO"},
                                        {"SHOT_TYPE_1", "bullet"},
                                        {"CLIP_AMMO", "6"},
                                        {"MAX_CLIPS", "3"},
                                        {"DROPPED_AMMO", "4"}}},
                                      {"Brick", {{"CLASS", "WC_THROWING"}, {"SHOT_TYPE_1", "brick"}}}}));
        appendToPack(files, "levels\\global\\data\\ShotTypeData.ini",
                     writeRecordText({{"bullet", {{"DAMAGE", "20"}, {"SIZE", "16"}}},
                                      {"brick", {{"DAMAGE", "15"}, {"PLAYER_DAMAGE", "9"}}}}));
    }
    files.constants +=
        "ct_glock 40\nct_pumpgun 45\nct_brick 56\nct_bottle 22\nct_g_first_aid 9\nct_head 101\n";
    files.rootFiles["levels/GLOBAL/PC_TEXT/pc_game.gxt"] =
        writeGxt({{"CHEKPNT", u"Checkpoint"}, {"SWAPINV", u"Swap for"}, {"SHO_TOR", u"Shotgun"}});
}

} // namespace TestSupport
