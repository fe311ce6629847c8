#include "tests/support/test_level.h"

#include "tests/support/gxt_writer.h"
#include "tests/support/rw_writer.h"

#include <bit>

namespace TestSupport {

// The door and inventory natives' files (beside the world-object tests' door01): a sliding door
// slide01 1 m wide at file (-15, 5, 0); the trigger trig_link (radius 1) at file (0, 1, 0), 1 m beside
// the graph's link d0 - l0 and far from every other link; the item types Knife_(CT) (BELT_LEFT melee
// weapon, ct_knife 18), Key_(CT) (no weapon, ct_key 70) and Shotgun_(CT) (BACK firearm, ct_shotgun 44)
// beside the brick (56); and the game text with the items' pick-up keys, GASTANK in colour markup.
void addDoorAndInventoryNativeFiles(TestLevelFiles& files) {
    files.instances.push_back({"Slide_(SD)", "slide01", {-15, 5, 0}, {0, 0, 0, 1}, "Base_Inst", {}});
    files.instances.push_back({"Gen_Trigger",
                               "trig_link",
                               {0, 1, 0},
                               {0, 0, 0, 1},
                               "Trigger_Inst",
                               {0, std::bit_cast<int32_t>(1.0f)}});
    RwWriter::Bytes& models = files.levelFiles["pak/modelspc.dff"];
    models = RwWriter::join({models, RwWriter::quadClump("Slide_(SD)", 1, 2, "item")});
    files.entityTypes.push_back({"Slide_(SD)", {{"MODEL", "Slide_(SD)"}}});

    files.entityTypes.push_back({"Knife_(CT)",
                                 {{"CLASS", "EC_WEAPON"},
                                  {"MODEL", "brick"},
                                  {"WEAPON", "Knife"},
                                  {"COLLECTABLE_TYPE", "CT_KNIFE"},
                                  {"HOLSTER_SLOT", "BELT_LEFT"}}});
    files.entityTypes.push_back(
        {"Key_(CT)", {{"CLASS", "EC_COLLECTABLE"}, {"MODEL", "brick"}, {"COLLECTABLE_TYPE", "CT_KEY"}}});
    files.entityTypes.push_back({"Shotgun_(CT)",
                                 {{"CLASS", "EC_WEAPON"},
                                  {"MODEL", "glock_gun"},
                                  {"WEAPON", "Shotgun"},
                                  {"COLLECTABLE_TYPE", "CT_SHOTGUN"},
                                  {"HOLSTER_SLOT", "BACK"}}});
    if (files.extraPackFiles) {
        const std::string shotgun = writeRecordText({{"Shotgun",
                                                      {{"CLASS", "WC_AMMO"},
                                                       {"SHOT_TYPE_1", "bullet"},
                                                       {"CLIP_AMMO", "6"},
                                                       {"MAX_CLIPS", "3"},
                                                       {"DROPPED_AMMO", "4"}}}});
        bool appended = false;
        for (PackedFile& file : *files.extraPackFiles)
            if (file.storedName == "levels\\global\\data\\WeaponTypeData.ini") {
                file.data += shotgun;
                appended = true;
            }
        if (!appended)
            files.extraPackFiles->push_back({"levels\\global\\data\\WeaponTypeData.ini", shotgun});
    }
    files.constants += "ct_knife 18\nct_key 70\nct_shotgun 44\n";
    files.rootFiles["levels/GLOBAL/PC_TEXT/pc_game.gxt"] = writeGxt({{"CHEKPNT", u"Checkpoint"},
                                                                     {"SWAPINV", u"Swap for"},
                                                                     {"SHO_TOR", u"Shotgun"},
                                                                     {"KNIFE", u"Knife"},
                                                                     {"KEY", u"Key"},
                                                                     {"SHOTGUN", u"Shotgun"},
                                                                     {"BRICK", u"Brick"},
                                                                     {"GASTANK", u"~green~Gas can"}});
}

} // namespace TestSupport
