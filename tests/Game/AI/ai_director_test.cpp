/*
 * Exercises AiDirector, which keeps entity records, subpacks, goal definitions, area associations
 * and per-leader enemy lists in vectors ordered by first addition, found by name through indexes.
 * Names are folded to lower case in ASCII only, so a lookup matches any spelling. Entity setters
 * create a missing record with defaults, while find calls never create one. Removals shift later
 * records up, so lookups are also checked after removals, a clear and a copy.
 */
#include "Game/AI/ai_director.h"

#include <gtest/gtest.h>

using Game::AiDirector;
using Game::AiGoalDefinition;
using Game::AiGoalType;
using Game::AiIdleAction;

namespace {

// Builds a definition with only name, priority and type set; every other field keeps its default.
AiGoalDefinition goal(std::string name, int32_t priority, AiGoalType type = AiGoalType::GoToNode) {
    AiGoalDefinition g;
    g.name = std::move(name);
    g.priority = priority;
    g.type = type;
    return g;
}

// Turns a null result into (none), so a missing goal compares and prints as a readable name.
std::string goalName(const Game::AiGoalDefinition* g) {
    return g ? g->name : "(none)";
}

} // namespace

TEST(AiDirector, NamesAreStoredLowerCaseAndFoundInAnyCase) {
    AiDirector d;
    d.addEntity("Hunter_01");
    ASSERT_NE(d.findEntity("HUNTER_01"), nullptr);
    EXPECT_EQ(d.findEntity("hunter_01")->name, "hunter_01");
    EXPECT_TRUE(d.findEntity("hunter_01")->added);
    EXPECT_EQ(d.findEntity("hunter_02"), nullptr); // finding never creates
    EXPECT_EQ(d.entities.size(), 1u);
    // Only ASCII letters change; other bytes compare exactly.
    d.addEntity("\xC4gir");
    // The first byte here is outside ASCII, so only the last three letters are folded, and a
    // different first byte does not match.
    EXPECT_NE(d.findEntity("\xC4GIR"), nullptr);
    EXPECT_EQ(d.findEntity("\xE4gir"), nullptr);
    // The empty name is an ordinary name.
    d.setHostage("", true);
    ASSERT_NE(d.findEntity(""), nullptr);
    EXPECT_TRUE(d.findEntity("")->hostage);
}

// setHostage on an unknown name builds the record: added stays false, and the idle direction holds
// a value while its flag says none was set.
TEST(AiDirector, ASetterCreatesARecordWithTheDefaults) {
    AiDirector d;
    d.setHostage("Guard", true);
    const Game::AiEntity* e = d.findEntity("guard");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->added);
    EXPECT_TRUE(e->onRadar);
    EXPECT_EQ(e->runTime, 10.0f);
    EXPECT_TRUE(e->buddyFollow);
    EXPECT_EQ(e->idleDirection, (Math::Vector3{0, 0, -1}));
    EXPECT_FALSE(e->hasIdleDirection);
    EXPECT_TRUE(e->hostage);
    EXPECT_FALSE(e->blind || e->deaf || e->isLeader || e->leaderInvisible || e->ignoreDeadBodies ||
                 e->ignoreIfDead);

    d.setLookAtEntity("Guard", "Player");
    d.setIdleDirection("guard", {1, 0, 0});
    d.setRunTime("GUARD", 4.5f);
    e = d.findEntity("guard");
    // The looked-at name is folded like any other, and three spellings of guard all reached the
    // one record.
    EXPECT_EQ(e->lookAtEntity, "player");
    EXPECT_TRUE(e->hasIdleDirection);
    EXPECT_EQ(e->idleDirection, (Math::Vector3{1, 0, 0}));
    EXPECT_EQ(e->runTime, 4.5f);
    EXPECT_EQ(d.entities.size(), 1u);
}

// isPlayerEnemy resolves an entity to its recorded leader, or to itself when none is recorded. A
// leader with no enemy entry counts as an enemy of the player; once it has an entry, only a player
// item in that entry does.
TEST(AiDirector, PlayerEnemyFollowsTheRecordedLeadersList) {
    AiDirector d;
    d.setHostage("hostage", true);
    d.addHunterToSubpack("Boss", "pack", "grunt");
    d.addEntity("loner");
    struct Case {
        const char* entity;
        bool before, afterAdd, afterRemove;
    };
    // No record: everyone's enemy. Hostage: never. A leader without an enemy entry: enemy.
    // "grunt" goes by its recorded leader "boss"; "loner" is its own leader.
    const Case cases[] = {{"nobody", true, true, true},
                          {"hostage", false, false, false},
                          {"grunt", true, true, false},
                          {"boss", true, true, false},
                          {"loner", true, true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(d.isPlayerEnemy(c.entity), c.before) << c.entity;
    // Leader and enemy are folded, so BOSS and Player reach the entry for boss.
    d.addLeaderEnemy("BOSS", "Player");
    for (const Case& c : cases)
        EXPECT_EQ(d.isPlayerEnemy(c.entity), c.afterAdd) << c.entity;
    d.removeLeaderEnemy("boss", "PLAYER");
    for (const Case& c : cases)
        EXPECT_EQ(d.isPlayerEnemy(c.entity), c.afterRemove) << c.entity;
    ASSERT_EQ(d.leaderEnemies.size(), 1u); // the emptied entry remains
    EXPECT_TRUE(d.leaderEnemies[0].enemies.empty());
    // Leaving the subpack keeps the recorded leader.
    d.removeSubpack("boss", "pack");
    // grunt still resolves to boss, whose entry is now empty.
    EXPECT_FALSE(d.isPlayerEnemy("grunt"));
}

TEST(AiDirector, LeaderEnemyListsKeepOneLowerCaseNameEach) {
    AiDirector d;
    d.addLeaderEnemy("Leader1", "Rival");
    // The repeat differs only in case, so it adds neither a second entry nor a second name.
    d.addLeaderEnemy("leader1", "RIVAL");
    ASSERT_EQ(d.leaderEnemies.size(), 1u);
    EXPECT_EQ(d.leaderEnemies[0].enemies, std::vector<std::string>{"rival"});
    EXPECT_TRUE(d.isEnemy("LEADER1", "rIvAl"));
    EXPECT_FALSE(d.isEnemy("leader2", "rival"));
    EXPECT_EQ(d.findEntity("leader1"), nullptr); // the leader's record is not touched
    d.removeLeaderEnemy("nobody", "rival");      // a leader without an entry changes nothing
    EXPECT_TRUE(d.isEnemy("leader1", "rival"));
}

TEST(AiDirector, PackAsEnemiesTakesEveryRecordNamingThePackLeader) {
    AiDirector d;
    d.addHunterToSubpack("Red", "a", "r1");
    d.addHunterToSubpack("red", "b", "R2");
    d.addHunterToSubpack("blue", "c", "b1");
    d.removeHunterFromSubpack("red", "a", "r1"); // left its subpack: still counts
    d.addHunterToSubpack("red", "b", "red");     // the pack leader names itself
    d.addHunterToSubpack("red", "b", "r2");      // a repeat adds nothing new
    // Every entity whose recorded leader is red is added, in entity order: r1 left its subpack but
    // keeps red as leader, and b1 is skipped because its leader is blue.
    d.addPackAsLeaderEnemies("Blue", "RED");
    ASSERT_EQ(d.leaderEnemies.size(), 1u);
    EXPECT_EQ(d.leaderEnemies[0].leader, "blue");
    // Record order: red (created as leader first), r1, r2.
    EXPECT_EQ(d.leaderEnemies[0].enemies, (std::vector<std::string>{"red", "r1", "r2"}));
    // green leads no one, so blue's list and the entry count stay as they were.
    d.addPackAsLeaderEnemies("blue", "green");
    EXPECT_EQ(d.leaderEnemies[0].enemies.size(), 3u);
    EXPECT_EQ(d.leaderEnemies.size(), 1u);
}

TEST(AiDirector, SubpackMembershipMovesAndLeaves) {
    AiDirector d;
    d.addSubpack("Leader1", "SP1");
    d.addSubpack("leader2", "sp1"); // another leader's name: the subpack keeps its leader
    ASSERT_EQ(d.subpacks.size(), 1u);
    EXPECT_EQ(d.subpacks[0].leader, "leader1");
    // The refused addSubpack still marks leader2 as a leader, though the subpack's leader stays
    // leader1.
    EXPECT_TRUE(d.findEntity("leader2")->isLeader);
    EXPECT_TRUE(d.leaderHasSubpack("LEADER1", "sp1"));
    EXPECT_FALSE(d.leaderHasSubpack("leader2", "sp1"));

    d.addHunterToSubpack("leader1", "sp1", "a");
    d.addHunterToSubpack("leader1", "sp1", "b");
    d.addHunterToSubpack("leader2", "sp2", "a"); // moves a
    // Moving a hunter takes it out of the old subpack's members; subpackOf follows the hunter's
    // current subpack field.
    EXPECT_EQ(d.findSubpack("sp1")->members, std::vector<std::string>{"b"});
    EXPECT_EQ(d.subpackOf("A")->name, "sp2");
    d.addHunterToSubpack("leader2", "sp2", "c");
    d.addHunterToSubpack("leader2", "sp2", "a"); // again: one entry, at the end
    EXPECT_EQ(d.findSubpack("sp2")->members, (std::vector<std::string>{"c", "a"}));

    // The subpack existed under leader1: the record names the leader of this call.
    d.addHunterToSubpack("Leader3", "sp1", "d");
    EXPECT_EQ(d.findEntity("d")->leader, "leader3");

    const struct {
        int32_t index;
        const char* name;
    } members[] = {{1, "c"}, {2, "a"}, {0, ""}, {-1, ""}, {3, ""}};
    for (const auto& m : members)
        EXPECT_EQ(d.subpackMemberName("SP2", m.index), m.name) << m.index;
    EXPECT_EQ(d.subpackMemberName("nope", 1), "");
    EXPECT_TRUE(d.isInSubpack("sp2", "C"));
    EXPECT_FALSE(d.isInSubpack("sp1", "c"));

    // Removing from a subpack that is not the hunter's current one keeps its subpack field.
    d.removeHunterFromSubpack("x", "sp1", "a");
    EXPECT_EQ(d.findEntity("a")->subpack, "sp2");
    d.removeHunterFromSubpack("x", "sp9", "newcomer"); // creates the record
    ASSERT_NE(d.findEntity("newcomer"), nullptr);
    EXPECT_EQ(d.findEntity("newcomer")->subpack, "");

    // The leader argument is not checked; the combat type sits on sp2 and is read through each
    // hunter's subpack, so it becomes -1 once that subpack is gone, and is -1 for an unknown name.
    d.setCombatType("ignored", "sp2", 2);
    EXPECT_EQ(d.combatTypeOf("a"), 2);
    d.removeSubpack("ignored", "SP2");
    EXPECT_EQ(d.subpackOf("a"), nullptr);
    EXPECT_EQ(d.combatTypeOf("a"), -1);
    // Removing the subpack clears a's subpack but keeps its recorded leader.
    EXPECT_EQ(d.findEntity("a")->leader, "leader2");
    EXPECT_EQ(d.combatTypeOf("unknown"), -1);
    d.setCombatType("x", "sp2", 1); // gone: nothing
    EXPECT_EQ(d.findSubpack("sp2"), nullptr);
}

TEST(AiDirector, CurrentGoalPrefersTheLowestPriorityAndEligibleHunts) {
    AiDirector d;
    d.addHunterToSubpack("l", "sp", "h1");
    for (const char* g : {"A", "B", "missing", "C", "H"})
        d.addGoalToSubpack("l", "sp", g);
    d.defineGoal(goal("a", 5));
    d.defineGoal(goal("b", 2));
    d.defineGoal(goal("c", 2));
    d.defineGoal(goal("h", 9, AiGoalType::HuntEnemy));
    // Not alerted, the HuntEnemy goal h is not eligible and missing has no definition; b and c tie
    // at 2, and b, first in both the subpack's list and the definitions, wins.
    EXPECT_EQ(goalName(d.currentGoal("H1", false)), "b");
    // Alerted, h is returned even though its priority 9 is the highest number.
    EXPECT_EQ(goalName(d.currentGoal("h1", true)), "h");
    // Staying in HuntEnemy makes h eligible the same way without the alert.
    d.setStayInHuntEnemy("SP", true);
    EXPECT_EQ(goalName(d.currentGoal("h1", false)), "h");
    d.setStayInHuntEnemy("sp", false);

    // A redefinition in another case replaces in place, type and priority included.
    d.defineGoal(goal("C", 1, AiGoalType::Guard));
    ASSERT_EQ(d.goalDefinitions.size(), 4u);
    // The definitions are a, b, c, h; index 2 is still c, now a Guard goal.
    EXPECT_EQ(d.goalDefinitions[2].type, AiGoalType::Guard);
    EXPECT_EQ(goalName(d.currentGoal("h1", false)), "c");

    // Deleting removes the name from every subpack; defining again does not bring it back.
    d.deleteGoalDefinition("c");
    EXPECT_FALSE(d.subpackHasGoal("l", "sp", "c"));
    d.defineGoal(goal("c", 0));
    // c is defined again at priority 0 but is no longer in the subpack's list, so b wins.
    EXPECT_EQ(goalName(d.currentGoal("h1", false)), "b");

    // Only hunts while not alerted, or only undefined names: none.
    d.clearSubpackGoals("l", "sp");
    d.addGoalToSubpack("l", "sp", "h");
    d.addGoalToSubpack("l", "sp", "undefined");
    EXPECT_EQ(d.currentGoal("h1", false), nullptr);
    // An entity with no subpack has no goal even when alerted.
    EXPECT_EQ(d.currentGoal("nobody", true), nullptr);
}

TEST(AiDirector, GoalListsAndDefinitionFlags) {
    AiDirector d;
    d.addGoalToSubpack("Lead", "Sp", "G1"); // creates the subpack, no definition needed
    // G1 and g1 fold to the same goal, so the list holds it once.
    d.addGoalToSubpack("lead", "sp", "g1");
    d.addGoalToSubpack("lead", "sp", "g2");
    EXPECT_EQ(d.findSubpack("sp")->goals, (std::vector<std::string>{"g1", "g2"}));
    EXPECT_TRUE(d.findEntity("lead")->isLeader);
    d.removeGoalFromSubpack("x", "sp", "G1");
    EXPECT_EQ(d.findSubpack("sp")->goals, std::vector<std::string>{"g2"});
    // Both calls name a subpack that does not exist and must not fail.
    d.removeGoalFromSubpack("x", "none", "g2");
    d.clearSubpackGoals("x", "none");

    AiGoalDefinition g = goal("Mixed", 1);
    g.node = "Gate";
    g.target = "Player";
    g.entity = "Door01";
    d.defineGoal(g);
    const AiGoalDefinition* stored = d.findGoalDefinition("MIXED");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->node, "gate");
    EXPECT_EQ(stored->target, "player");
    EXPECT_EQ(stored->entity, "Door01"); // kept as given
    d.setGoalCrouch("mixed", true);
    d.setGoalAim("MIXED", true);
    EXPECT_TRUE(d.findGoalDefinition("mixed")->crouch);
    EXPECT_TRUE(d.findGoalDefinition("mixed")->aim);
    d.setGoalAim("absent", true); // creates nothing
    EXPECT_EQ(d.goalDefinitions.size(), 1u);
}

TEST(AiDirector, AreasAndAssociations) {
    AiDirector d;
    d.addSubpack("l", "a");
    d.addSubpack("l", "b");
    d.addSubpackArea("A", "Yard");
    d.addSubpackArea("a", "yard");
    d.addSubpackArea("a", "Hall");
    d.addSubpackArea("b", "hall");
    d.addSubpackArea("none", "yard");
    d.copySubpackAreas("a", "b");
    // Copying appends the source areas the target lacks: b had hall and gains only yard.
    EXPECT_EQ(d.findSubpack("b")->areas, (std::vector<std::string>{"hall", "yard"}));
    d.copySubpackAreas("a", "a");
    d.copySubpackAreas("a", "none");
    d.copySubpackAreas("none", "a");
    // Copying onto itself, or to or from the missing subpack, leaves a unchanged.
    EXPECT_EQ(d.findSubpack("a")->areas, (std::vector<std::string>{"yard", "hall"}));

    d.associateArea("Yard", "Hall");
    d.associateArea("yard", "hall");
    ASSERT_EQ(d.areaAssociations.size(), 2u); // duplicates kept
    EXPECT_EQ(d.areaAssociations[1].activeArea, "yard");
    EXPECT_EQ(d.areaAssociations[1].playerArea, "hall");
    d.clearAreaAssociations();
    EXPECT_TRUE(d.areaAssociations.empty());
}

TEST(AiDirector, IdleActionsReplaceByKindAndPatrolStopsKeepDuplicates) {
    AiDirector d;
    auto action = [](int32_t kind, int32_t priority, const char* path = "") {
        AiIdleAction a;
        a.kind = kind;
        a.priority = priority;
        a.path = path;
        return a;
    };
    d.setIdleAction("H", action(1, 4, "Patrol1"));
    d.setIdleAction("h", action(2, 3));
    d.setIdleAction("h", action(1, 3, "Other"));
    const auto& actions = d.findEntity("h")->idleActions;
    // Setting kind 1 again replaces the earlier kind 1 action, and the replacement goes to the
    // end, after kind 2.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].kind, 2);
    EXPECT_EQ(actions[1].kind, 1);
    EXPECT_EQ(actions[1].path, "Other"); // stored as given
    // The first with the lowest priority.
    EXPECT_EQ(d.currentIdleAction("h")->kind, 2);
    EXPECT_EQ(d.currentIdleAction("nobody"), nullptr);

    d.cancelIdleAction("h", 2);
    EXPECT_EQ(d.findEntity("h")->idleActions.size(), 1u);
    d.cancelIdleAction("fresh", 7); // nothing to cancel, but the record is created
    EXPECT_NE(d.findEntity("fresh"), nullptr);

    d.addIdlePatrolStop("h", {"Gate", 5.0f, true});
    d.addIdlePatrolStop("h", {"GATE", 5.0f, true});
    const auto& stops = d.findEntity("h")->patrolStops;
    // Patrol stops are not merged: the second stop, differing only in case, is stored as another
    // entry with its node folded.
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1].node, "gate");
    EXPECT_EQ(stops[1].waitTime, 5.0f);
    EXPECT_TRUE(stops[1].stopFlag);
    d.setIdleHomeNode("h", "Yard_Corner");
    EXPECT_EQ(d.findEntity("h")->idleHomeNode, "yard_corner");
}

TEST(AiDirector, ClearEmptiesEveryList) {
    AiDirector d;
    d.addHunterToSubpack("l", "s", "h");
    d.defineGoal(goal("g", 1));
    d.associateArea("a", "b");
    d.addLeaderEnemy("l", "player");
    d.clear();
    EXPECT_TRUE(d.entities.empty() && d.goalDefinitions.empty() && d.subpacks.empty() &&
                d.areaAssociations.empty() && d.leaderEnemies.empty());
}

// Names are found through indexes: they must follow removals (which move the later records up), a
// clear, and a copy of the director, while the lists keep their order of first addition.
TEST(AiDirector, LookupsFollowRemovalsClearAndCopies) {
    AiDirector d;
    for (const char* name : {"A", "b", "c"})
        d.addSubpack("l", name);
    d.removeSubpack("l", "a");
    d.addSubpack("l", "d");
    // Re-adding a removed name appends it at the end, folded, so the order becomes b, c, d, a.
    d.addSubpack("l", "A");
    std::vector<std::string> order;
    for (const Game::AiSubpack& s : d.subpacks)
        order.push_back(s.name);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "d", "a"}));
    // Each name must resolve to its own record after the removal shifted b, c and d up one place.
    for (const std::string& name : order) {
        ASSERT_NE(d.findSubpack(name), nullptr) << name;
        EXPECT_EQ(d.findSubpack(name)->name, name);
    }
    d.removeSubpack("l", "nothing"); // no such subpack: nothing moves
    // A failed removal must leave every index as it was; d is third.
    EXPECT_EQ(d.findSubpack("d"), &d.subpacks[2]);

    for (const char* name : {"g1", "g2", "g3"})
        d.defineGoal(goal(name, 1));
    d.deleteGoalDefinition("G1");
    // After g1 is deleted, g3 moves to index 1; a stale index would set crouch on the wrong
    // definition, which the next checks catch.
    d.setGoalCrouch("g3", true);
    ASSERT_NE(d.findGoalDefinition("g3"), nullptr);
    EXPECT_EQ(d.findGoalDefinition("g3")->name, "g3");
    EXPECT_TRUE(d.findGoalDefinition("g3")->crouch);
    EXPECT_FALSE(d.findGoalDefinition("g2")->crouch);
    EXPECT_EQ(d.findGoalDefinition("g1"), nullptr);
    // A redefinition after deletion is appended at the end, not put back at its old place.
    d.defineGoal(goal("G1", 4));
    EXPECT_EQ(d.goalDefinitions.back().name, "g1");
    EXPECT_EQ(d.findGoalDefinition("g1")->priority, 4);

    d.addEntity("h");
    d.addLeaderEnemy("l", "player");
    const AiDirector copy = d;
    // A copy's lookups must return addresses inside the copy's own lists, not the original's.
    EXPECT_EQ(copy.findSubpack("c"), &copy.subpacks[1]);
    EXPECT_EQ(copy.findEntity("h"), &copy.entities.back());
    EXPECT_TRUE(copy.isEnemy("l", "player"));

    d.clear();
    EXPECT_EQ(d.findSubpack("b"), nullptr);
    EXPECT_EQ(d.findGoalDefinition("g2"), nullptr);
    EXPECT_EQ(d.findEntity("h"), nullptr);
    EXPECT_FALSE(d.isEnemy("l", "player"));
    d.addEntity("other");
    // After clear, an entity added first must sit at index 0 and be found there, so no old index
    // survives.
    EXPECT_EQ(d.findEntity("other"), &d.entities[0]);
}
