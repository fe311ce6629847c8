#include "tests/support/gxt_writer.h"
#include "tests/support/rw_writer.h"
#include "tests/support/test_level.h"

namespace TestSupport {

namespace {

using namespace RwWriter;

// One quad of a world sector, every corner of one prelit grey.
void addQuad(WorldSector& sector, const std::array<std::array<float, 3>, 4>& corners,
             std::array<int8_t, 3> normal, uint8_t grey) {
    const auto base = uint16_t(sector.positions.size());
    for (const auto& corner : corners) {
        sector.positions.push_back(corner);
        sector.normals.push_back(normal);
        sector.colours.push_back({grey, grey, grey, 255});
    }
    sector.uvs.insert(sector.uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    sector.triangles.push_back({base, uint16_t(base + 1), uint16_t(base + 2), 0});
    sector.triangles.push_back({base, uint16_t(base + 2), uint16_t(base + 3), 0});
}

// The core floor (dark where x < 0, white where x > 0) and a wall 4 m high across x -3..3 at z 16.
// The bounds stay the floor's, so the world's centre is the core level's.
Bytes worldWithWall() {
    WorldSector sector;
    addQuad(sector, {{{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}}}, {0, 127, 0}, 10);
    addQuad(sector, {{{0, 0, -20}, {0, 0, 20}, {20, 0, 20}, {20, 0, -20}}}, {0, 127, 0}, 255);
    addQuad(sector, {{{-3, 0, 16}, {-3, 4, 16}, {3, 4, 16}, {3, 0, 16}}}, {0, 0, -127}, 128);
    sector.boundsMin = {-20, 0, -20};
    sector.boundsMax = {20, 0, 20};
    return world({materialList({-1}, {"floor"}), atomicSector(sector)});
}

} // namespace

// A buddy for the HUD's markers and a wall to hide a hunter from the radar: crate01's program
// "crate01hud" makes hunter01 the buddy of subpack "pals" (MakeBuddy, goal g_buddy) and takes the goal
// away again (DropBuddy); crate01 and switch01 count their timer ends in the level variables crateends
// and switchends; the level text holds CAPTION1 ("Hello there"); the world gains a wall at z 16 (x -3..3, 4 m
// high), so a hunter at z 18 stands behind it for a player at the origin.
void addHudNativeFiles(TestLevelFiles& files) {
    files.levelFiles["scene1.bsp"] = worldWithWall();
    QlsScriptChunk crate;
    crate.name = "crate01hud";
    crate.entityName = "crate01";
    crate.source = "scriptmain crate01hud;\nentity crate01 : et_name;\n"
                   "var crateends : level_var integer;\n"
                   "script MakeBuddy;\nbegin\n"
                   "  aiaddentity('hunter01');\n"
                   "  aiaddsubpackforleader('leader2', 'pals');\n"
                   "  aiaddhuntertoleadersubpack('leader2', 'pals', 'hunter01');\n"
                   "  aidefinegoalbebuddy('g_buddy', 'player', 'player', '', 2.0);\n"
                   "  aiaddgoalforsubpack('leader2', 'pals', 'g_buddy');\n"
                   "end;\n"
                   "script DropBuddy;\nbegin airemovegoalfromsubpack('leader2', 'pals', 'g_buddy'); end;\n"
                   "script OnTimerEnded;\nbegin crateends := crateends + 1; end;\n"
                   "end\n";
    files.scripts.push_back(crate);
    QlsScriptChunk switcher;
    switcher.name = "switch01hud";
    switcher.entityName = "switch01";
    switcher.source = "scriptmain switch01hud;\nentity switch01 : et_name;\n"
                      "var switchends : level_var integer;\n"
                      "script OnTimerEnded;\nbegin switchends := switchends + 1; end;\n"
                      "end\n";
    files.scripts.push_back(switcher);
    files.levelFiles["pc_text/pc_testlvl.gxt"] = writeGxt({{"CAPTION1", u"Hello there"}});
}

} // namespace TestSupport
