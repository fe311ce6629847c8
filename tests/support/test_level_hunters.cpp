/*
 * Supplies the hunter and weapon part of the test level. boxClump builds a one-quad rigid model.
 * addHunterFiles appends body, head and gun models to the level's model file and writes weapon and
 * shot tables into the pack. It also registers the weapon collectables, their constants and a
 * crate01 script that counts shots. addHunterFiles dereferences extraPackFiles directly, so it
 * needs the optional to hold a vector, as it does by default.
 */
#include "tests/support/rw_writer.h"
#include "tests/support/test_level.h"

namespace TestSupport {

using namespace RwWriter;

// A rigid upright quad clump standing on its origin, named by its top frame, with one textured material.
Bytes boxClump(const char* name, float width, float height, const char* texture) {
    ClumpDesc desc;
    desc.frames[0].nodeName = name;
    GeometryDesc g;
    // The quad stands in the plane z = -w, centred on x and rising from y 0 to height; Test_BodM1
    // (0.6 by 1.5) spans x -0.3..0.3 and y 0..1.5.
    const float w = width / 2;
    g.positions = {{-w, 0, -w}, {w, 0, -w}, {w, height, -w}, {-w, height, -w}};
    g.normals.assign(4, {0, 0, -1});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles use material 0, the only entry in g.materials.
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    g.materials = {{{255, 255, 255, 255}, texture}};
    desc.geometries = {g};
    desc.atomics = {{0, 0}};
    return clump(desc);
}

// The test level's files for hunters' models, weapons and the player's gunshot: rigid body and head
// models of Test_BodM1 and two gun models in pak/modelspc.dff (after whatever the effects put there),
// the revolver "6shooter" and an 8-pellet "shotgun" with their items, the revolver's collectable
// constant and an OnBeingShot handler on crate01.
void addHunterFiles(TestLevelFiles& files) {
    // Appends after any clumps already in the model file, so earlier parts' models keep their
    // place.
    std::vector<uint8_t>& models = files.levelFiles["pak/modelspc.dff"];
    for (const Bytes& clump :
         {boxClump("Test_BodM1", 0.6f, 1.5f, "Test_BodM1A_128"),
          boxClump("Test_HedM1", 0.3f, 0.35f, "Test_HedM1A_128"),
          boxClump("revolver_gun", 0.05f, 0.2f, "gun"), boxClump("shotgun_gun", 0.05f, 0.8f, "gun")})
        models.insert(models.end(), clump.begin(), clump.end());

    // The shotgun fires 8 pellets (MAX_SHOTS) with SHOT_SPREAD 8; the revolver has no MAX_SHOTS
    // entry.
    files.extraPackFiles->push_back(
        {"levels\\global\\data\\WeaponTypeData.ini", writeRecordText({{"6shooter",
                                                                       {{"CLASS", "WC_AMMO"},
                                                                        {"SHOT_TYPE_1", "revolver_bullet"},
                                                                        {"CLIP_AMMO", "12"},
                                                                        {"MAX_CLIPS", "4"},
                                                                        {"DROPPED_AMMO", "12"},
                                                                        {"NUM_HEAD_SHOTS", "3"}}},
                                                                      {"shotgun",
                                                                       {{"CLASS", "WC_AMMO"},
                                                                        {"SHOT_TYPE_1", "shotgun_pellet"},
                                                                        {"CLIP_AMMO", "6"},
                                                                        {"MAX_CLIPS", "4"},
                                                                        {"DROPPED_AMMO", "6"},
                                                                        {"MAX_SHOTS", "8"},
                                                                        {"SHOT_SPREAD", "8"}}}})});
    // Each weapon's SHOT_TYPE_1 names one of these records, revolver_bullet or shotgun_pellet.
    files.extraPackFiles->push_back(
        {"levels\\global\\data\\ShotTypeData.ini",
         writeRecordText(
             {{"revolver_bullet", {{"DAMAGE", "30"}, {"PLAYER_DAMAGE", "12"}, {"SIZE", "50"}}},
              {"shotgun_pellet",
               {{"DAMAGE", "10"}, {"PLAYER_DAMAGE", "6"}, {"SIZE", "30"}, {"BODIES_HIT", "1"}}}})});
    files.entityTypes.push_back({"Revolver_(CT)",
                                 {{"CLASS", "EC_WEAPON"},
                                  {"MODEL", "revolver_gun"},
                                  {"COLLECTABLE_TYPE", "CT_6SHOOTER"},
                                  {"WEAPON", "6shooter"},
                                  {"HOLSTER_SLOT", "BELT_RIGHT"}}});
    files.entityTypes.push_back({"Shotgun_(CT)",
                                 {{"CLASS", "EC_WEAPON"},
                                  {"MODEL", "shotgun_gun"},
                                  {"COLLECTABLE_TYPE", "CT_SHOTGUN"},
                                  {"WEAPON", "shotgun"},
                                  {"HOLSTER_SLOT", "BACK"}}});
    // A revolver whose weapon kind has layered shot sounds.
    files.entityTypes.push_back({"Kind39_(CT)",
                                 {{"CLASS", "EC_WEAPON"},
                                  {"MODEL", "revolver_gun"},
                                  {"COLLECTABLE_TYPE", "CT_KIND39"},
                                  {"WEAPON", "6shooter"},
                                  {"HOLSTER_SLOT", "BELT_RIGHT"}}});
    // Each COLLECTABLE_TYPE above gets a lower-case constant: CT_6SHOOTER 9, CT_SHOTGUN 3 and
    // CT_KIND39 39.
    files.constants += "ct_6shooter 9\nct_shotgun 3\nct_kind39 39\n";
    // The chunk and its entity are both named crate01; OnBeingShot adds one to the level variable
    // shots on each call.
    QlsScriptChunk crate;
    crate.name = crate.entityName = "crate01";
    crate.source = "scriptmain crate01;\nentity crate01 : et_object;\n"
                   "var shots : level_var integer;\n"
                   "script OnBeingShot;\nbegin shots := shots + 1; end;\n"
                   "end\n";
    files.scripts.push_back(crate);
}

} // namespace TestSupport
