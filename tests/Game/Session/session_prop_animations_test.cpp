/*
 * Checks that updatePropAnimations turns the runtime's queued object-animation requests into one
 * animated character per level instance, and hides that instance's static meshes while the
 * character is shown. Each test finds the "switch01" instance in the sample level, fills
 * runtime.objectAnimations, runs one update with the log captured, and then checks the log lines,
 * propCharacters, the character's world matrix and mesh visibility. Each update is expected to
 * empty the request queue. A request that finds no model creates nothing and leaves the statics
 * visible, and a later request tries again.
 */
#include "Game/Session/game_session.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "tests/Game/Session/sample_session_fixture.h"

#include <gtest/gtest.h>

using SessionTests::logOf;
using SessionTests::SampleSession;

namespace {

// Linear search by name that returns the first matching record, or nullptr when none matches;
// callers turn nullptr into a failed ASSERT.
const Assets::InstRecord* instanceNamed(const Game::LevelWorld& world, const std::string& name) {
    for (const Assets::InstRecord& record : world.instances)
        if (record.name == name)
            return &record;
    return nullptr;
}

// An empty list returns false, so a prop with no meshes cannot pass a visibility check just
// because there is nothing to check.
bool allVisible(const std::vector<Renderer::Mesh*>& meshes, bool visible) {
    for (const Renderer::Mesh* mesh : meshes)
        if (mesh->visible != visible)
            return false;
    return !meshes.empty();
}

} // namespace

TEST(SessionPropAnimations, LeverPlaysWhereAsked) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    Game::LevelRuntime& runtime = *s.runtime;
    ASSERT_NE(runtime.levelWorld, nullptr);
    const Assets::InstRecord* lever = instanceNamed(*runtime.levelWorld, "switch01");
    ASSERT_NE(lever, nullptr);
    // Held by reference into the level world, so later checks see visibility changes made by the
    // updates.
    const std::vector<Renderer::Mesh*>& statics = runtime.levelWorld->atomicsOfInstance(*lever);
    ASSERT_TRUE(allVisible(statics, true));

    // Two requests in one frame: one character, placed twice, the second clip (looping) wins.
    runtime.objectAnimations = {{lever, {1, 2, 3}, "Lever_Swing", false},
                                {lever, {4, 0.5f, 6}, "Lever_Swing", true}};
    std::string log = logOf([&] { s.updatePropAnimations(0.1f); });
    // Positions are logged in plain float form, so 0.5 prints as "0.5" and whole numbers print
    // without decimals; "(loop)" marks a request whose last field is true.
    const size_t first = log.find("session: prop Gen_Switch plays Lever_Swing at (1, 2, 3)\n");
    const size_t second = log.find("session: prop Gen_Switch plays Lever_Swing (loop) at (4, 0.5, 6)\n");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    // Requests are handled in queue order, so the looping one is applied second and its state is
    // the one that remains.
    EXPECT_LT(first, second);
    EXPECT_TRUE(runtime.objectAnimations.empty());
    // Both requests name the same instance, so the map keyed by instance id holds a single
    // character, re-placed by the second request.
    ASSERT_EQ(s.propCharacters.size(), 1u);
    const Game::Character& character = *s.propCharacters.at(lever->id);
    EXPECT_EQ(character.currentClipName(), "Lever_Swing");
    EXPECT_TRUE(character.main.loop);
    EXPECT_EQ(character.preferredBlock, "EntityAnims");
    // Column 3 of the world matrix is the translation; (4, 0.5, 6) shows the second placement
    // replaced (1, 2, 3).
    EXPECT_EQ(character.world.at(0, 3), 4.0f);
    EXPECT_EQ(character.world.at(1, 3), 0.5f);
    EXPECT_EQ(character.world.at(2, 3), 6.0f);
    EXPECT_TRUE(allVisible(statics, false));
    EXPECT_TRUE(allVisible(character.meshes, true));

    // Hidden by the runtime: the character hides, and shows again with the instance; the statics
    // stay hidden.
    runtime.hiddenInstances.insert(lever->id);
    // hiddenInstances is read again on every update, so inserting and then erasing the id hides
    // the character and then shows it again.
    s.updatePropAnimations(0.1f);
    EXPECT_TRUE(allVisible(character.meshes, false));
    runtime.hiddenInstances.erase(lever->id);
    s.updatePropAnimations(0.1f);
    EXPECT_TRUE(allVisible(character.meshes, true));
    EXPECT_TRUE(allVisible(statics, false));

    // A clip the prop lacks: the character stays as it was, moved.
    runtime.objectAnimations = {{lever, {7, 0, 7}, "No_Such_Clip", false}};
    // With an unknown clip nothing plays and no character is added, but the position still
    // changes: x becomes 7.
    log = logOf([&] { s.updatePropAnimations(0.1f); });
    EXPECT_NE(log.find("session: prop Gen_Switch cannot play No_Such_Clip\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(" plays "), std::string::npos) << log;
    EXPECT_EQ(s.propCharacters.size(), 1u);
    EXPECT_EQ(character.world.at(0, 3), 7.0f);
}

TEST(SessionPropAnimations, PropWithoutModelStaysStatic) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    Game::LevelRuntime& runtime = *s.runtime;
    const Assets::InstRecord* lever = instanceNamed(*runtime.levelWorld, "switch01");
    ASSERT_NE(lever, nullptr);
    const std::vector<Renderer::Mesh*>& statics = runtime.levelWorld->atomicsOfInstance(*lever);
    // A copy of the lever with a model name the file lacks and its own id, so it cannot reuse the
    // lever's slot in propCharacters.
    Assets::InstRecord ghost = *lever;
    ghost.typeName = "no_such_model";
    ghost.id = 9999;
    // Compared at the end to show that failed attempts left no meshes behind in the scene.
    const size_t meshes = s.scene.entities.size();

    const struct Case {
        const char* name;
        const Assets::InstRecord* prop;
        bool library;
        const char* line;
    } cases[] = {
        {"no model library", lever, false, "session: prop Gen_Switch has no model to animate\n"},
        {"not in the model file", &ghost, true, "session: prop no_such_model has no model to animate\n"},
    };
    for (const Case& c : cases) {
        // The library is saved and put back after each case, so later cases and the final retry
        // have it again.
        const auto saved = runtime.modelLibrary;
        if (!c.library)
            runtime.modelLibrary.reset();
        runtime.objectAnimations = {{c.prop, {0, 0, 0}, "Lever_Swing", true}};
        const std::string log = logOf([&] { s.updatePropAnimations(0.1f); });
        runtime.modelLibrary = saved;
        EXPECT_NE(log.find(c.line), std::string::npos) << c.name << "\n" << log;
        EXPECT_EQ(log.find(" plays "), std::string::npos) << c.name;
        EXPECT_TRUE(s.propCharacters.empty()) << c.name;
        EXPECT_TRUE(allVisible(statics, true)) << c.name;
    }
    EXPECT_EQ(s.scene.entities.size(), meshes);
    // A later request tries again.
    runtime.objectAnimations = {{lever, {0, 0, 0}, "Lever_Swing", true}};
    const std::string log = logOf([&] { s.updatePropAnimations(0.1f); });
    EXPECT_NE(log.find("session: prop Gen_Switch plays Lever_Swing (loop) at (0, 0, 0)\n"), std::string::npos)
        << log;
    EXPECT_EQ(s.propCharacters.size(), 1u);
}
