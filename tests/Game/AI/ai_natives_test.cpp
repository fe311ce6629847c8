/*
 * Tests the AI natives that bindAiNatives puts into a script engine, checking what each one leaves
 * in the AiDirector. NativeHarness binds the natives to a fresh engine and director, calls one
 * through the engine's name table, and the test then reads the director back with findEntity,
 * findSubpack or goalDefinitions. The cases cover several readings of arguments. Names are
 * lowered. Reals are truncated where integers belong, and NaN reads as 0. A flag is true for a
 * real other than 0.0. A projector shifts some positions and leaves directions alone. Missing or
 * wrongly typed arguments fall back to defaults.
 */
#include "Game/AI/ai_natives.h"
#include "Game/Script/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <sstream>

using Game::AiDirector;
using Game::AiGoalDefinition;
using Game::Script::NativeCall;
using Game::Script::Value;
using Game::Script::ValueKind;

namespace {

// Short builders for the integer, real, string and vector script values the natives receive.
Value I(int64_t v) {
    return Value::fromInteger(v);
}
Value Rl(double v) {
    return Value::fromReal(v);
}
Value S(const char* v) {
    return Value::fromString(v);
}
Value V(float x, float y, float z) {
    return Value::fromVector({x, y, z});
}
// Used to show that a NaN real reads as the integer 0 where a number is wanted, but as true where
// a flag is wanted.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The AI natives bound to a fresh engine and director, called directly by name.
struct NativeHarness {
    Game::Script::Engine engine;
    AiDirector director;
    Game::Script::Task task;

    // The projector is fixed when the natives are bound, so a test that wants one must build a new
    // harness. The cases pass either an empty projector or one that subtracts (1, 2, 3), to see
    // which natives project positions.
    explicit NativeHarness(Game::AiProjector projector = {}) {
        Game::bindAiNatives(engine, director, std::move(projector));
    }
    Value call(const std::string& name, std::vector<Value> args) {
        // argCount is set from the vector after the move, so the native sees exactly the arguments
        // the test passed.
        NativeCall c{engine, task, std::move(args), 0, {}, 0};
        c.argCount = c.args.size();
        // at() throws std::out_of_range for an unregistered name, so a misspelt native fails the
        // test instead of doing nothing; the keys are the lowered names.
        return engine.natives.at(name)(c);
    }
};

// Formats a vector as "(x, y, z)" for describe.
std::string text(const Math::Vector3& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// Every field of a goal definition, for exact comparisons with readable failures.
std::string describe(const AiGoalDefinition& g) {
    // Casting the type to int lets the enum be printed. Comparing the two strings shows every
    // differing field in one failure message.
    std::ostringstream out;
    out << g.name << " type " << int(g.type) << " pri " << g.priority << " node '" << g.node << "' run "
        << g.run << " target '" << g.target << "' dir " << text(g.direction) << " p " << g.param1 << "/"
        << g.param2 << "/" << g.param3 << " entity '" << g.entity << "' pos " << text(g.position) << " orbit "
        << g.orbitMin << "-" << g.orbitMax << " shoot " << g.shootOnTheMove << " follow " << g.followDistance
        << " crouch " << g.crouch << " aim " << g.aim;
    return out.str();
}

// The exact set of lowered names bindAiNatives must register; the first test compares sets, so
// adding or removing a native means editing this list.
const char* kAllNames[] = {"aiaddentity",
                           "aisetentityasleader",
                           "aisetleaderinvisible",
                           "aiaddleaderenemy",
                           "aiaddsubpackforleader",
                           "aiaddgoalforsubpack",
                           "airemovegoalfromsubpack",
                           "aiisgoalnameinsubpack",
                           "aiaddhuntertoleadersubpack",
                           "airemovehunterfromleadersubpack",
                           "aiaddareaforsubpack",
                           "aisetsubpackcombattype",
                           "aisubpackstayinterritory",
                           "aiassociateoneactiveareawithplayerarea",
                           "aiclearallactiveareaassociations",
                           "aidefinegoalgotonodeidle",
                           "aidefinegoalgotonode",
                           "aidefinegoalguard",
                           "aidefinegoalhuntenemy",
                           "aidefinegoalguarddirection",
                           "aidefinegoalgotoentity",
                           "aidefinegoalgotoentityidle",
                           "aidefinegoalgotoentitystayonpath",
                           "aidefinegoalgotonodestayonpath",
                           "aidefinegoalgotovector",
                           "aidefinegoalgotovectoridle",
                           "aidefinegoalmeleeattackvector",
                           "aidefinegoalguardlookatentity",
                           "aidefinegoalshootvector",
                           "aidefinegoalorbitentity",
                           "aisethunteridleactionminmax",
                           "aisethunteridleactionminmaxradius",
                           "aisethunteridlepatrol",
                           "aicancelhunteridleaction",
                           "aisetidlepatrolstop",
                           "aisetidlehomenode",
                           "airemoveleaderenemy",
                           "aiaddallhuntersinpackasleaderenemies",
                           "aiisenemy",
                           "aiisinsubpack",
                           "aireturnsubpackentityname",
                           "aideletegoaldefinition",
                           "airemoveallgoalsfromsubpack",
                           "airemovesubpackfromleader",
                           "aistayinhuntenemy",
                           "aimodifygoalcrouch",
                           "aisethunteridleaction",
                           "aisethunterhomenodedirection",
                           "aisethunteridledirection",
                           "ailookatentity",
                           "aiignoreentityifdead",
                           "aisethunterashostage",
                           "aisetbuddyfollow",
                           "aisetbuddywait",
                           "aisetsearchparams",
                           "aisetsubpacksearchparams",
                           "aisetentitystorenoisepositions",
                           "aisetentitystayonpath",
                           "aidefinegoalbebuddy",
                           "aidefinegoalseekcoverbackwards",
                           "aidefinegoalhideunnamedhunters",
                           "aidefinegoalhidenamedhunter",
                           "aimakeentityblind",
                           "aimakeentitydeaf",
                           "aisethunteronradar",
                           "aientityignoredeadbodies",
                           "sethunterruntime"};

} // namespace

// Checks that every name in kAllNames is registered with a callable function and no others are. It
// also checks that a later registerNative under the same name, written in any case, replaces the
// AI version.
TEST(AiNatives, RegisterEveryNameAndALaterRegistrationWins) {
    Game::Script::Engine engine;
    AiDirector director;
    Game::bindAiNatives(engine, director, {});
    std::set<std::string> expected(std::begin(kAllNames), std::end(kAllNames));
    std::set<std::string> registered;
    for (const auto& [name, function] : engine.natives) {
        registered.insert(name);
        EXPECT_TRUE(bool(function)) << name;
    }
    EXPECT_EQ(registered, expected);

    // The level's own natives are registered afterwards and replace the one of the same name.
    bool levelNativeRan = false;
    // Registered in mixed case but found below under the lowered key, so registerNative lowers
    // names before storing them.
    engine.registerNative("AiSetHunterOnRadar", [&](NativeCall&) {
        levelNativeRan = true;
        return Value::nil();
    });
    Game::Script::Task task;
    // The arguments are "h" and 0, with argCount 2, as the real native would take them.
    NativeCall call{engine, task, {S("h"), I(0)}, 2, {}, 0};
    engine.natives.at("aisethunteronradar")(call);
    EXPECT_TRUE(levelNativeRan);
    // The AI version of this native would create entity "h", as FlagAndNotFlagReadings shows;
    // finding none proves only the replacement ran.
    EXPECT_EQ(director.findEntity("h"), nullptr);
}

// The idle direction drops y and normalises x and z. For (3, 5, 4) the horizontal part (3, 4) has
// length 5, giving (0.6, 0, 0.8). A horizontal length near zero, such as 0.00005, falls back to
// (0, 0, -1), and so does an argument that is not a vector or is missing.
TEST(AiNatives, IdleDirectionIsTheHorizontalUnitVector) {
    const struct {
        const char* what;
        Value arg;
        Math::Vector3 expected;
        // The projected case expects the same result as the plain one, so the direction is not run
        // through the projector.
        bool subtracting; // under a projector that subtracts (1, 2, 3)
    } cases[] = {
        {"(3, 5, 4)", V(3, 5, 4), {0.6f, 0, 0.8f}, false},
        {"(3, 5, 4) projected", V(3, 5, 4), {0.6f, 0, 0.8f}, true},
        {"straight up", V(0, 7, 0), {0, 0, -1}, false},
        {"horizontal length 0.00005", V(0.00003f, 1, 0.00004f), {0, 0, -1}, false},
        {"a number", I(5), {0, 0, -1}, false},
        {"missing", Value::nil(), {0, 0, -1}, true},
    };
    for (const auto& c : cases) {
        NativeHarness h(c.subtracting ? Game::AiProjector([](const Math::Vector3& p) {
            return p - Math::Vector3{1, 2, 3};
        })
                                      : Game::AiProjector{});
        // The native returns nil, and the entity named "Hunter" is stored and found as "hunter".
        EXPECT_EQ(h.call("aisethunteridledirection", {S("Hunter"), c.arg}).kind, ValueKind::Nil);
        const Game::AiEntity* e = h.director.findEntity("hunter");
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_TRUE(e->hasIdleDirection) << c.what;
        EXPECT_NEAR(e->idleDirection.x, c.expected.x, 1e-6) << c.what;
        // Compared exactly: y is set to zero, not just made small.
        EXPECT_EQ(e->idleDirection.y, 0.0f) << c.what;
        EXPECT_NEAR(e->idleDirection.z, c.expected.z, 1e-6) << c.what;
    }
    NativeHarness h;
    // The home-node variant lowers the node name and normalises its direction too, so (0, 0, 2)
    // becomes (0, 0, 1).
    h.call("aisethunterhomenodedirection", {S("H"), S("Home_Node"), V(0, 0, 2)});
    EXPECT_EQ(h.director.findEntity("h")->idleHomeNode, "home_node");
    EXPECT_EQ(h.director.findEntity("h")->idleDirection, (Math::Vector3{0, 0, 1}));
}

// Each idle-action native fills AiIdleAction {kind, priority, minTime, maxTime, radius, path}. The
// patrol native always uses kind 1 and ignores its second argument, and turns 2000 and 5000 into 2
// s and 5 s. The plain action uses fixed times of 1 and 2. The minmax form truncates a real
// priority, 2.9 to 2.
TEST(AiNatives, IdleActionsTakeTheirFixedReadings) {
    const struct {
        const char* native;
        std::vector<Value> args;
        Game::AiIdleAction expected;
    } cases[] = {
        {"aisethunteridlepatrol",
         {S("h"), I(9), I(4), I(2000), I(5000), S("Patrol_A")},
         {1, 4, 2.0f, 5.0f, 0, "patrol_a"}},
        {"aisethunteridleaction", {S("h"), I(5), I(1)}, {5, 1, 1.0f, 2.0f, 0, ""}},
        {"aisethunteridleactionminmax", {S("h"), I(3), Rl(2.9), Rl(1.5), I(4)}, {3, 2, 1.5f, 4.0f, 0, ""}},
        {"aisethunteridleactionminmaxradius",
         {S("h"), I(3), I(-2), Rl(0.25), Rl(0.5), Rl(6.5)},
         {3, -2, 0.25f, 0.5f, 6.5f, ""}},
        // A NaN priority reads as 0; a kind of 2^32 + 7 keeps its low 32 bits.
        {"aisethunteridleaction", {S("h"), I((int64_t(1) << 32) + 7), Rl(kNaN)}, {7, 0, 1.0f, 2.0f, 0, ""}},
    };
    // A fresh harness for each case, so the single action checked is the one this native added.
    for (const auto& c : cases) {
        NativeHarness h;
        h.call(c.native, c.args);
        const auto& actions = h.director.findEntity("h")->idleActions;
        ASSERT_EQ(actions.size(), 1u) << c.native;
        const Game::AiIdleAction& a = actions[0];
        EXPECT_EQ(a.kind, c.expected.kind) << c.native;
        EXPECT_EQ(a.priority, c.expected.priority) << c.native;
        EXPECT_EQ(a.minTime, c.expected.minTime) << c.native;
        EXPECT_EQ(a.maxTime, c.expected.maxTime) << c.native;
        EXPECT_EQ(a.radius, c.expected.radius) << c.native;
        EXPECT_EQ(a.path, c.expected.path) << c.native;
    }
    NativeHarness h;
    h.call("aisethunteridleaction", {S("h"), I(5), I(1)});
    // The entity name is matched after lowering, and the cancel leaves the action list empty.
    h.call("aicancelhunteridleaction", {S("H"), Rl(5.7)});
    EXPECT_TRUE(h.director.findEntity("h")->idleActions.empty());
    // A patrol stop's wait of 5 stays 5 seconds, unlike the patrol's times, and a stop flag of 0.5
    // reads as true.
    h.call("aisetidlepatrolstop", {S("h"), S("Corner"), I(5), Rl(0.5)});
    const Game::AiPatrolStop& stop = h.director.findEntity("h")->patrolStops.at(0);
    EXPECT_EQ(stop.node, "corner");
    EXPECT_EQ(stop.waitTime, 5.0f);
    EXPECT_TRUE(stop.stopFlag);
}

// Integers 0 to 3 are kept; anything else stores -1. Reals are truncated toward zero before the
// range check: 2.9 gives 2, -0.5 gives 0, 7.5 gives -1. A NaN, nil or a string reads as 0, and the
// string "2" is not parsed.
TEST(AiNatives, CombatTypeOutsideZeroToThreeIsNone) {
    const struct {
        Value value;
        int32_t expected;
    } cases[] = {{I(3), 3},
                 {I(0), 0},
                 {I(4), -1},
                 {I(-1), -1},
                 {Rl(7.5), -1},
                 {Rl(2.9), 2},
                 {Rl(-0.5), 0},
                 {Rl(1e30), -1},
                 {Rl(-1e30), -1},
                 {Rl(kNaN), 0},
                 {I((int64_t(1) << 32) + 2), -1},
                 {Value::nil(), 0},
                 {S("2"), 0}};
    // Indexed so a failure names the case number.
    for (size_t i = 0; i < std::size(cases); ++i) {
        NativeHarness h;
        // The subpack must exist before its combat type can be set. "SP" in the next call finds it
        // because names are lowered.
        h.call("aiaddsubpackforleader", {S("l"), S("sp")});
        h.call("aisetsubpackcombattype", {S("l"), S("SP"), cases[i].value});
        EXPECT_EQ(h.director.findSubpack("sp")->combatType, cases[i].expected) << "case " << i;
    }
}

// Two readings of the same value. A not-flag is true only when the integer reading is 0, so 0.5,
// NaN and nil are all true. A flag is true for a real other than 0.0, else for a nonzero integer,
// so NaN is true and nil false.
TEST(AiNatives, FlagAndNotFlagReadings) {
    const struct {
        Value value;
        bool blind;   // not-flag: the integer reading is 0
        bool onRadar; // flag: a real unless 0.0, else the integer
    } cases[] = {{I(0), true, false},    {I(1), false, true},    {Rl(0.5), true, true},
                 {Rl(0.0), true, false}, {Rl(kNaN), true, true}, {Value::nil(), true, false},
                 {I(-3), false, true}};
    for (const auto& c : cases) {
        NativeHarness h;
        // The entity "E" is created here and found again as "e". Blind and deaf use the not-flag
        // reading; onRadar, ignoreDeadBodies and hostage use the flag reading.
        h.call("aimakeentityblind", {S("E"), c.value});
        h.call("aimakeentitydeaf", {S("e"), c.value});
        h.call("aisethunteronradar", {S("e"), c.value});
        h.call("aientityignoredeadbodies", {S("e"), c.value});
        h.call("aisethunterashostage", {S("e"), c.value});
        const Game::AiEntity* e = h.director.findEntity("e");
        EXPECT_EQ(e->blind, c.blind);
        EXPECT_EQ(e->deaf, c.blind);
        EXPECT_EQ(e->onRadar, c.onRadar);
        EXPECT_EQ(e->ignoreDeadBodies, c.onRadar);
        EXPECT_EQ(e->hostage, c.onRadar);
    }
    NativeHarness h;
    // A run time of 3 is stored as 3 seconds. Buddy wait clears buddyFollow, and the look-at
    // target is lowered.
    h.call("sethunterruntime", {S("e"), I(3)});
    h.call("aisetbuddywait", {S("e")});
    h.call("aiignoreentityifdead", {S("e")});
    h.call("ailookatentity", {S("e"), S("Player")});
    h.call("aisetleaderinvisible", {S("e")});
    const Game::AiEntity* e = h.director.findEntity("e");
    EXPECT_EQ(e->runTime, 3.0f);
    EXPECT_FALSE(e->buddyFollow);
    EXPECT_TRUE(e->ignoreIfDead && e->leaderInvisible);
    EXPECT_EQ(e->lookAtEntity, "player");
    // Buddy follow sets the flag back, so the two natives toggle the same field.
    h.call("aisetbuddyfollow", {S("e")});
    EXPECT_TRUE(h.director.findEntity("e")->buddyFollow);
}

TEST(AiNatives, GoalNativesStoreTheirArguments) {
    // Subtracting (1, 2, 3) shows which goal natives project their vectors: a projected (11, 12,
    // 13) is stored as (10, 10, 10).
    const auto minus123 = [](const Math::Vector3& p) { return p - Math::Vector3{1, 2, 3}; };
    // Builds the base expectation with name, type and priority set; every other field keeps its
    // default, so each case states only what its native changes.
    auto expect = [](const char* name, Game::AiGoalType type, int32_t priority) {
        AiGoalDefinition g;
        g.name = name;
        g.type = type;
        g.priority = priority;
        return g;
    };
    using T = Game::AiGoalType;
    struct Case {
        const char* native;
        std::vector<Value> args;
        AiGoalDefinition expected;
        bool subtracting = false;
    };
    std::vector<Case> cases;
    {
        AiGoalDefinition g = expect("g", T::GoToNode, 3);
        g.node = "gate";
        g.run = true;
        // The second argument ("anything") is ignored. A run argument of 0 gives run true, so run
        // is a not-flag. The idle and stay-on-path aliases must store the same definition.
        cases.push_back({"aidefinegoalgotonode", {S("G"), S("anything"), I(3), S("Gate"), I(0)}, g});
        for (const char* alias : {"aidefinegoalgotonodeidle", "aidefinegoalgotonodestayonpath"})
            cases.push_back({alias, {S("G"), S("anything"), I(3), S("Gate"), I(0)}, g});
    }
    {
        AiGoalDefinition g = expect("g", T::GoToNode, 2);
        g.run = true; // 0.5 reads as the integer 0
        // The real priority 2.9 truncates to 2, and a nil node stores an empty node name.
        cases.push_back({"aidefinegoalgotonode", {S("g"), I(0), Rl(2.9), Value::nil(), Rl(0.5)}, g});
        g.priority = -1;
        // -1.5 truncates toward zero, to -1.
        cases.push_back({"aidefinegoalgotonode", {S("g"), I(0), Rl(-1.5), Value::nil(), Rl(0.5)}, g});
        g.priority = 0; // a NaN priority reads as 0
        cases.push_back({"aidefinegoalgotonode", {S("g"), I(0), Rl(kNaN), Value::nil(), Rl(0.5)}, g});
        // With only name and ignored slot given, the missing priority reads 0 and the missing run
        // flag reads 0, so run is true. The result matches the NaN case.
        cases.push_back({"aidefinegoalgotonode", {S("g"), I(0)}, g}); // only two arguments
    }
    {
        AiGoalDefinition g = expect("h", T::HuntEnemy, 0);
        g.target = "player";
        g.param3 = 4;
        // The 7 is not used as the priority, which stays 0. The target is lowered and 4 goes to
        // param3.
        cases.push_back({"aidefinegoalhuntenemy", {S("H"), S("Player"), I(7), I(4)}, g});
    }
    {
        AiGoalDefinition g = expect("g1", T::Guard, 5);
        g.node = "gate";
        g.param1 = 1.5f;
        g.param2 = 2.5f;
        g.param3 = 3;
        // param3 takes the truncated 3.9, that is 3, while param1 and param2 keep their reals.
        cases.push_back({"aidefinegoalguard", {S("G1"), I(5), S("Gate"), Rl(1.5), Rl(2.5), Rl(3.9)}, g});
        g.direction = {1, 2, 3}; // kept as given: not projected, not normalised
        // Run under the subtracting projector, yet the expected direction stays (1, 2, 3).
        cases.push_back({"aidefinegoalguarddirection",
                         {S("G1"), I(5), S("Gate"), Rl(1.5), Rl(2.5), I(3), V(1, 2, 3)},
                         g,
                         true});
        // The look-at variant stores the lowered entity in place of a direction, which is expected
        // to be (0, 0, -1).
        g.type = T::GuardLookAt;
        g.direction = {0, 0, -1};
        g.entity = "door01";
        cases.push_back({"aidefinegoalguardlookatentity",
                         {S("G1"), I(5), S("Gate"), Rl(1.5), Rl(2.5), I(3), S("Door01")},
                         g});
    }
    {
        // The second argument 9 is ignored and the priority is 2. A run argument of 1 leaves run
        // false, since it is a not-flag. All three aliases store the same definition.
        AiGoalDefinition g = expect("ge", T::GoToEntity, 2);
        g.entity = "bob";
        g.shootOnTheMove = true; // 0.5 is not 0.0
        for (const char* alias :
             {"aidefinegoalgotoentity", "aidefinegoalgotoentityidle", "aidefinegoalgotoentitystayonpath"})
            cases.push_back({alias, {S("GE"), I(9), I(2), S("Bob"), I(1), Rl(0.5)}, g});
    }
    {
        AiGoalDefinition g = expect("gv", T::GoToPosition, 1);
        g.position = {11, 12, 13};
        g.run = true;
        // The fourth argument 0 gives run true, and without a projector the position is kept as
        // given.
        cases.push_back(
            {"aidefinegoalgotovector", {S("gv"), I(0), I(1), I(0), V(11, 12, 13), I(0), I(0)}, g});
        g.position = {10, 10, 10};
        for (const char* alias : {"aidefinegoalgotovector", "aidefinegoalgotovectoridle"})
            cases.push_back({alias, {S("gv"), I(0), I(1), I(0), V(11, 12, 13), I(0), I(0)}, g, true});
        g.position = {-1, -2, -3}; // a number where the vector belongs: the projection of the origin
        // I(4) stands where the vector belongs.
        cases.push_back({"aidefinegoalgotovector", {S("gv"), I(0), I(1), I(0), I(4), I(0), I(0)}, g, true});
    }
    {
        // Under the subtracting projector, (1, 2, 3) minus (1, 2, 3) stores the position (0, 0,
        // 0), so melee positions are projected.
        AiGoalDefinition g = expect("m", T::MeleeAttackPosition, 2);
        g.node = "n1";
        g.position = {0, 0, 0};
        cases.push_back(
            {"aidefinegoalmeleeattackvector", {S("m"), I(0), I(2), S("N1"), V(1, 2, 3)}, g, true});
    }
    {
        // The shoot vector is stored as a direction, and under the subtracting projector it stays
        // (5, 6, 7), unprojected.
        AiGoalDefinition g = expect("s", T::ShootAtPosition, 2);
        g.node = "n1";
        g.direction = {5, 6, 7};
        cases.push_back({"aidefinegoalshootvector", {S("s"), I(0), I(2), S("N1"), V(5, 6, 7)}, g, true});
    }
    {
        // "BOSS" is lowered. The integer 2 becomes orbitMin and the real 6.5 orbitMax, and the
        // final 1 sets shootOnTheMove.
        AiGoalDefinition g = expect("o", T::OrbitEntity, 1);
        g.entity = "boss";
        g.orbitMin = 2;
        g.orbitMax = 6.5f;
        g.shootOnTheMove = true;
        cases.push_back({"aidefinegoalorbitentity", {S("o"), I(0), I(1), S("BOSS"), I(2), Rl(6.5), I(1)}, g});
    }
    {
        // Takes no priority argument, so priority stays 0. The entity, target and node names are
        // lowered, and 3.5 becomes the follow distance.
        AiGoalDefinition g = expect("b", T::BeBuddy, 0);
        g.entity = "player";
        g.target = "rival";
        g.node = "home";
        g.followDistance = 3.5f;
        cases.push_back({"aidefinegoalbebuddy", {S("b"), S("Player"), S("Rival"), S("Home"), Rl(3.5)}, g});
    }
    {
        // The 9 is ignored. The named-hunter hide stores the same fields with type Hide, and the
        // unnamed form takes one argument fewer, without the ignored slot.
        AiGoalDefinition g = expect("c", T::SeekCoverBackwards, 4);
        g.target = "player";
        cases.push_back({"aidefinegoalseekcoverbackwards", {S("c"), I(9), I(4), S("Player")}, g});
        g.type = T::Hide;
        cases.push_back({"aidefinegoalhidenamedhunter", {S("c"), I(9), I(4), S("Player")}, g});
        cases.push_back({"aidefinegoalhideunnamedhunters", {S("c"), I(4), S("Player")}, g});
    }
    // Every goal native returns nil and must add exactly one definition, compared field by field
    // through describe.
    for (const Case& c : cases) {
        NativeHarness h(c.subtracting ? Game::AiProjector(minus123) : Game::AiProjector{});
        EXPECT_EQ(h.call(c.native, c.args).kind, ValueKind::Nil);
        ASSERT_EQ(h.director.goalDefinitions.size(), 1u) << c.native;
        EXPECT_EQ(describe(h.director.goalDefinitions[0]), describe(c.expected)) << c.native;
    }
}

TEST(AiNatives, UnusualArgumentsAndIgnoredNatives) {
    NativeHarness h;
    // A handle where a name belongs reads as the empty name.
    h.call("aiaddentity", {Value::fromEntity(3)});
    // The entity with the empty name is created and marked added.
    ASSERT_NE(h.director.findEntity(""), nullptr);
    EXPECT_TRUE(h.director.findEntity("")->added);
    // An empty goal name still defines a goal.
    h.call("aidefinegoalgotonode", {});
    ASSERT_EQ(h.director.goalDefinitions.size(), 1u);
    EXPECT_EQ(h.director.goalDefinitions[0].name, "");
    // Ignored natives change nothing.
    for (const char* name : {"aisetsearchparams", "aisetsubpacksearchparams",
                             "aisetentitystorenoisepositions", "aisetentitystayonpath"})
        EXPECT_EQ(h.call(name, {S("x"), I(1), Rl(2)}).kind, ValueKind::Nil);
    // The ignored natives add no entity and no goal, so the counts stay at one each.
    EXPECT_EQ(h.director.entities.size(), 1u);
    EXPECT_EQ(h.director.goalDefinitions.size(), 1u);
    // Queries answer Booleans.
    h.call("aiaddhuntertoleadersubpack", {S("L"), S("SP"), S("H")});
    h.call("aiaddgoalforsubpack", {S("l"), S("sp"), S("G")});
    h.call("aiaddleaderenemy", {S("l"), S("Player")});
    const struct {
        const char* native;
        std::vector<Value> args;
        bool expected;
    } queries[] = {{"aiisinsubpack", {I(0), S("sp"), S("h")}, true},
                   {"aiisinsubpack", {S("l"), S("sp"), S("x")}, false},
                   {"aiisgoalnameinsubpack", {S("x"), S("SP"), S("g")}, true},
                   {"aiisenemy", {S("L"), S("player")}, true},
                   {"aiisenemy", {S("h"), S("player")}, false}};
    for (const auto& q : queries) {
        const Value result = h.call(q.native, q.args);
        // Answers are Boolean values carrying 1 or 0 in their integer field.
        EXPECT_EQ(result.kind, ValueKind::Boolean) << q.native;
        EXPECT_EQ(result.integer, q.expected ? 1 : 0) << q.native;
    }
}
