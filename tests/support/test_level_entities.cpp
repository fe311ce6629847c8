/*
 * Adds the files that the entity, trigger, player and hunter natives tests need on top of the core
 * level: a prop with levels of detail, a graph with an extra unnamed node, a fuel collectable type
 * and a second level program that builds squads. addGuards adds the harness hunters that this
 * program names. addEntityNativeFiles adds the world-object instances only when door01 is missing,
 * so it can follow addObjectInstances without adding them twice.
 */
#include "tests/support/test_level_entities.h"

#include "tests/support/grf_writer.h"
#include "tests/support/rw_writer.h"
#include "tests/support/test_level_view.h"

#include <algorithm>

namespace TestSupport {

namespace {

using namespace RwWriter;

// The core level's four chained nodes and the unnamed node 4, 30 m out along x.
Bytes graphWithUnnamedNode() {
    const auto node = [](const char* name, int32_t area, float x, float y) {
        GrfNodeRecord record;
        record.name = name;
        record.area = area;
        record.x = x;
        record.y = y;
        record.radius = 2.0f;
        return record;
    };
    std::vector<GrfNodeRecord> nodes = {node("d0", 0, -10, 0), node("d1", 0, -10, 10), node("l0", 1, 10, 0),
                                        node("l1", 1, 10, -10), node("", 1, 30, 0)};
    const auto link = [&](int32_t a, int32_t b) {
        nodes[size_t(a)].links.push_back({b, 1, {}});
        nodes[size_t(b)].links.push_back({a, 1, {}});
    };
    link(1, 0);
    link(0, 2);
    link(2, 3);
    link(3, 4);
    return writeGrf(nodes, {}, {"area_dark", "area_lit"});
}

// Three numbered levels of detail below the root frame and one part that every level shows.
Bytes lodBoxModel() {
    ClumpDesc box;
    box.frames[0].nodeName = "lodbox";
    // The four parts become frames 1 to 4, each a child of root frame 0.
    for (const char* part : {"lodbox_L0", "lodbox_L1", "lodbox_L2", "lodbox_top"}) {
        FrameDesc frame;
        frame.parent = 0;
        frame.nodeName = part;
        box.frames.push_back(frame);
    }
    for (int k = 0; k < 4; ++k) {
        box.geometries.push_back(uprightQuad(1.0f, 1.0f + float(k), "item"));
        // Atomic k ties frame k+1 to geometry k; the quads are 1, 2, 3 and 4 m tall.
        box.atomics.push_back({k + 1, k});
    }
    return clump(box);
}

QlsScriptChunk squadsProgram() {
    QlsScriptChunk program;
    program.name = "testlvlsquads";
    program.entityName = TestLevel::kName;
    // The names guard1 to guard3 match the hunters that addGuards adds. guard3 goes to "Beta",
    // which gets no goal or area.
    program.source = "scriptmain testlvlsquads;\nentity testlvl : et_level;\n"
                     "script Squads;\nbegin\n"
                     "  aiaddentity('guard1'); aiaddentity('guard2'); aiaddentity('guard3');\n"
                     "  aiaddleaderenemy('boss1', 'player');\n"
                     "  aiaddhuntertoleadersubpack('boss1', 'Alpha', 'guard1');\n"
                     "  aiaddhuntertoleadersubpack('boss1', 'Alpha', 'guard2');\n"
                     "  aiaddhuntertoleadersubpack('boss1', 'Beta', 'guard3');\n"
                     "  aidefinegoalguard('g_watch', 1, 'd0', 0, 0, 0);\n"
                     "  aiaddgoalforsubpack('boss1', 'Alpha', 'g_watch');\n"
                     "  aiaddareaforsubpack('Alpha', 'area_dark');\n"
                     "end;\n"
                     "end\n";
    return program;
}

} // namespace

void addEntityNativeFiles(TestLevelFiles& files) {
    if (std::none_of(files.instances.begin(), files.instances.end(),
                     [](const InstRecordDesc& instance) { return instance.name == "door01"; }))
        addObjectInstances(files);
    addLamp(files);
    files.instances.push_back({"lodbox", "lodbox01", {-6, -6, 0}, {0, 0, 0, 1}, "Base_Inst", {}});
    // operator[] creates an empty model file when no part made one, and the box is appended after
    // any clumps already there.
    Bytes& models = files.levelFiles["pak/modelspc.dff"];
    const Bytes lodBox = lodBoxModel();
    models.insert(models.end(), lodBox.begin(), lodBox.end());
    // Replaces the core graph outright.
    files.levelFiles["mapAI.grf"] = graphWithUnnamedNode();
    files.entityTypes.push_back(
        {"Fuel_(CT)", {{"CLASS", "EC_COLLECTABLE"}, {"MODEL", "brick"}, {"COLLECTABLE_TYPE", "CT_FUEL"}}});
    files.constants += "ct_fuel 2\n";
    files.scripts.push_back(squadsProgram());
}

void addGuards(TestLevel& level) {
    level.addHunter("guard1", {2, 0, 2});
    level.addHunter("guard2", {-2, 0, 2}).state = Game::HunterState::Dead;
    level.addHunter("guard3", {0, 0, -3});
}

} // namespace TestSupport
