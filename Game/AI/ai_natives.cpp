/*
 * Registers the AI natives of level scripts into the script engine, each as a closure that acts on
 * the director. Three local helpers give them their shape: command runs a body against the
 * director and returns nil, query wraps a body's bool as a boolean Value, and goal takes its body
 * from goalNative. Arguments are read through the AiReading conversions, so names, integers, reals
 * and flags each follow those rules. The projector is used only by goalNative and by the two
 * idle-direction natives, through horizontalDirection.
 */
#include "Game/AI/ai_natives.h"

#include "Game/AI/ai_goal_natives.h"
#include "Game/AI/ai_native_readings.h"
#include "Game/Script/engine.h"

#include <cmath>

namespace Game {

using Script::NativeCall;
using Script::Value;
namespace R = AiReading;

namespace {

// The horizontal facing of a script direction: the projector's linear part applied, y dropped,
// normalised; (0, 0, -1) when nearly vertical.
Math::Vector3 horizontalDirection(const AiProjector& projector, const Math::Vector3& v) {
    // Projecting both the origin and v and then subtracting cancels any fixed offset the projector
    // adds, so an affine projector leaves only its linear part acting on v.
    const Math::Vector3 a = projector(Math::Vector3{});
    const Math::Vector3 b = projector(v);
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    // With the identity projector and v = (3, 7, 4), h = 5 and the result is (0.6, 0, 0.8). A zero
    // or nearly vertical v falls under the threshold and gets the default facing.
    const float h = std::sqrt(dx * dx + dz * dz);
    if (h > 0.0001f)
        return {dx / h, 0.0f, dz / h};
    return {0.0f, 0.0f, -1.0f};
}

// Every idle-action native shares this argument layout: hunter name at 0, kind at 1 (patrol fixes
// its own kind), priority at 2. The callers fill the remaining fields.
AiIdleAction idleAction(const NativeCall& call, int32_t kind) {
    AiIdleAction action;
    action.kind = kind;
    action.priority = R::integer32(call.arg(2));
    return action;
}

// Subpack combat types are 0 to 3; anything else (judged on the full 64-bit value) is none.
int32_t combatType(const Value& v) {
    // The check uses the full 64-bit value, so 2^32 + 1 is none, although its low 32 bits would
    // read as 1. Likewise 5 and -1 are none.
    const int64_t type = R::integer(v);
    return type >= 0 && type <= 3 ? int32_t(type) : -1;
}

} // namespace

void bindAiNatives(Script::Engine& engine, AiDirector& director, AiProjector projector) {
    // With an empty projector replaced by the identity, horizontalDirection and the goal bodies
    // can call it without a check.
    if (!projector)
        projector = [](const Math::Vector3& p) { return p; };
    // The helper lambdas capture locals by reference, so they are usable only during this call.
    // The closures they register capture the director by reference and copy their body.
    auto add = [&](const char* name, Script::NativeFunction function) {
        engine.registerNative(name, std::move(function));
    };
    // A command: runs and returns nil.
    auto command = [&](const char* name, auto body) {
        // The body lambda is copied into the closure, so the registered native stays valid after
        // bindAiNatives returns. Only the director must outlive the native table.
        add(name, [&director, body](NativeCall& call) {
            body(director, call);
            return Value::nil();
        });
    };
    auto query = [&](const char* name, auto body) {
        add(name, [&director, body](NativeCall& call) { return Value::fromBoolean(body(director, call)); });
    };
    // goalNative receives the projector after the identity fallback has been applied.
    auto goal = [&](const char* name) { add(name, goalNative(name, director, projector)); };

    command("aiaddentity", [](AiDirector& d, NativeCall& c) { d.addEntity(c.argName(0)); });
    command("aisetentityasleader", [](AiDirector& d, NativeCall& c) { d.setLeader(c.argName(0)); });
    command("aisetleaderinvisible", [](AiDirector& d, NativeCall& c) { d.setLeaderInvisible(c.argName(0)); });
    command("aiaddleaderenemy",
            [](AiDirector& d, NativeCall& c) { d.addLeaderEnemy(c.argName(0), c.argName(1)); });
    command("aiaddsubpackforleader",
            [](AiDirector& d, NativeCall& c) { d.addSubpack(c.argName(0), c.argName(1)); });
    command("aiaddgoalforsubpack", [](AiDirector& d, NativeCall& c) {
        d.addGoalToSubpack(c.argName(0), c.argName(1), c.argName(2));
    });
    command("airemovegoalfromsubpack", [](AiDirector& d, NativeCall& c) {
        d.removeGoalFromSubpack(c.argName(0), c.argName(1), c.argName(2));
    });
    query("aiisgoalnameinsubpack", [](AiDirector& d, NativeCall& c) {
        return d.subpackHasGoal(c.argName(0), c.argName(1), c.argName(2));
    });
    command("aiaddhuntertoleadersubpack", [](AiDirector& d, NativeCall& c) {
        d.addHunterToSubpack(c.argName(0), c.argName(1), c.argName(2));
    });
    command("airemovehunterfromleadersubpack", [](AiDirector& d, NativeCall& c) {
        d.removeHunterFromSubpack(c.argName(0), c.argName(1), c.argName(2));
    });
    command("aiaddareaforsubpack",
            [](AiDirector& d, NativeCall& c) { d.addSubpackArea(c.argName(0), c.argName(1)); });
    command("aisetsubpackcombattype", [](AiDirector& d, NativeCall& c) {
        d.setCombatType(c.argName(0), c.argName(1), combatType(c.arg(2)));
    });
    command("aisubpackstayinterritory", [](AiDirector& d, NativeCall& c) {
        d.setStayInTerritory(c.argName(0), c.argName(1), R::flag(c.arg(2)));
    });
    command("aiassociateoneactiveareawithplayerarea",
            [](AiDirector& d, NativeCall& c) { d.associateArea(c.argName(0), c.argName(1)); });
    command("aiclearallactiveareaassociations",
            [](AiDirector& d, NativeCall&) { d.clearAreaAssociations(); });

    // Each of these names takes its body from goalNative, which builds a goal definition from the
    // call's arguments.
    for (const char* name :
         {"aidefinegoalgotonodeidle", "aidefinegoalgotonode", "aidefinegoalguard", "aidefinegoalhuntenemy",
          "aidefinegoalguarddirection", "aidefinegoalgotoentity", "aidefinegoalgotoentityidle",
          "aidefinegoalgotoentitystayonpath", "aidefinegoalgotonodestayonpath", "aidefinegoalgotovector",
          "aidefinegoalgotovectoridle", "aidefinegoalmeleeattackvector", "aidefinegoalguardlookatentity",
          "aidefinegoalshootvector", "aidefinegoalorbitentity"})
        goal(name);

    command("aisethunteridleactionminmax", [](AiDirector& d, NativeCall& c) {
        // Arguments 3 and 4 are read as min and max times. No ordering between them is enforced
        // here.
        AiIdleAction action = idleAction(c, R::integer32(c.arg(1)));
        action.minTime = R::real(c.arg(3));
        action.maxTime = R::real(c.arg(4));
        d.setIdleAction(c.argName(0), std::move(action));
    });
    command("aisethunteridleactionminmaxradius", [](AiDirector& d, NativeCall& c) {
        AiIdleAction action = idleAction(c, R::integer32(c.arg(1)));
        action.minTime = R::real(c.arg(3));
        action.maxTime = R::real(c.arg(4));
        action.radius = R::real(c.arg(5));
        d.setIdleAction(c.argName(0), std::move(action));
    });
    // The patrol takes its times in milliseconds.
    command("aisethunteridlepatrol", [](AiDirector& d, NativeCall& c) {
        // The kind is fixed at 1, so argument 1 is never read. Millisecond times become seconds
        // here: 2500 gives 2.5.
        AiIdleAction action = idleAction(c, 1);
        action.minTime = R::real(c.arg(3)) / 1000.0f;
        action.maxTime = R::real(c.arg(4)) / 1000.0f;
        action.path = c.argName(5);
        d.setIdleAction(c.argName(0), std::move(action));
    });
    command("aicancelhunteridleaction",
            [](AiDirector& d, NativeCall& c) { d.cancelIdleAction(c.argName(0), R::integer32(c.arg(1))); });
    command("aisetidlepatrolstop", [](AiDirector& d, NativeCall& c) {
        d.addIdlePatrolStop(c.argName(0), {c.argName(1), R::real(c.arg(2)), R::flag(c.arg(3))});
    });
    command("aisetidlehomenode",
            [](AiDirector& d, NativeCall& c) { d.setIdleHomeNode(c.argName(0), c.argName(1)); });
    command("airemoveleaderenemy",
            [](AiDirector& d, NativeCall& c) { d.removeLeaderEnemy(c.argName(0), c.argName(1)); });
    command("aiaddallhuntersinpackasleaderenemies",
            [](AiDirector& d, NativeCall& c) { d.addPackAsLeaderEnemies(c.argName(0), c.argName(1)); });
    query("aiisenemy", [](AiDirector& d, NativeCall& c) { return d.isEnemy(c.argName(0), c.argName(1)); });
    // Only arguments 1 and 2 are read; argument 0 is ignored.
    query("aiisinsubpack",
          [](AiDirector& d, NativeCall& c) { return d.isInSubpack(c.argName(1), c.argName(2)); });
    // Argument 3 acts as an out parameter and always receives the name, even when it is empty. An
    // empty name makes the native return false.
    add("aireturnsubpackentityname", [&director](NativeCall& c) {
        const std::string name = director.subpackMemberName(c.argName(1), R::integer32(c.arg(2)));
        c.setArg(3, Value::fromString(name));
        return Value::fromBoolean(!name.empty());
    });
    command("aideletegoaldefinition",
            [](AiDirector& d, NativeCall& c) { d.deleteGoalDefinition(c.argName(0)); });
    command("airemoveallgoalsfromsubpack",
            [](AiDirector& d, NativeCall& c) { d.clearSubpackGoals(c.argName(0), c.argName(1)); });
    command("airemovesubpackfromleader",
            [](AiDirector& d, NativeCall& c) { d.removeSubpack(c.argName(0), c.argName(1)); });
    command("aistayinhuntenemy",
            [](AiDirector& d, NativeCall& c) { d.setStayInHuntEnemy(c.argName(1), R::flag(c.arg(2))); });
    command("aimodifygoalcrouch",
            [](AiDirector& d, NativeCall& c) { d.setGoalCrouch(c.argName(0), R::flag(c.arg(1))); });
    command("aisethunteridleaction", [](AiDirector& d, NativeCall& c) {
        d.setIdleAction(c.argName(0), idleAction(c, R::integer32(c.arg(1))));
    });
    // Registered through add rather than command because the closure also needs a copy of the
    // projector. The home node is set before the facing.
    add("aisethunterhomenodedirection", [&director, projector](NativeCall& c) {
        director.setIdleHomeNode(c.argName(0), c.argName(1));
        director.setIdleDirection(c.argName(0), horizontalDirection(projector, c.arg(2).vector));
        return Value::nil();
    });
    add("aisethunteridledirection", [&director, projector](NativeCall& c) {
        director.setIdleDirection(c.argName(0), horizontalDirection(projector, c.arg(1).vector));
        return Value::nil();
    });
    command("ailookatentity",
            [](AiDirector& d, NativeCall& c) { d.setLookAtEntity(c.argName(0), c.argName(1)); });
    command("aiignoreentityifdead", [](AiDirector& d, NativeCall& c) { d.setIgnoreIfDead(c.argName(0)); });
    command("aisethunterashostage",
            [](AiDirector& d, NativeCall& c) { d.setHostage(c.argName(0), R::flag(c.arg(1))); });
    // Both buddy natives call the same director setter and differ only in the mode flag, true for
    // follow and false for wait.
    command("aisetbuddyfollow", [](AiDirector& d, NativeCall& c) { d.setBuddyMode(c.argName(0), true); });
    command("aisetbuddywait", [](AiDirector& d, NativeCall& c) { d.setBuddyMode(c.argName(0), false); });

    // Accepted for the base game's scripts and ignored.
    const Script::NativeFunction ignored = [](NativeCall&) { return Value::nil(); };
    // Registering these names lets scripts that call them run on; each call returns nil with no
    // effect.
    for (const char* name : {"aisetsearchparams", "aisetsubpacksearchparams",
                             "aisetentitystorenoisepositions", "aisetentitystayonpath"})
        add(name, ignored);

    for (const char* name : {"aidefinegoalbebuddy", "aidefinegoalseekcoverbackwards",
                             "aidefinegoalhideunnamedhunters", "aidefinegoalhidenamedhunter"})
        goal(name);

    // notFlag inverts the reading. An argument of 0 makes the entity blind, 1 clears blindness,
    // and a real 0.5 also counts as 0.
    command("aimakeentityblind",
            [](AiDirector& d, NativeCall& c) { d.setBlind(c.argName(0), R::notFlag(c.arg(1))); });
    command("aimakeentitydeaf",
            [](AiDirector& d, NativeCall& c) { d.setDeaf(c.argName(0), R::notFlag(c.arg(1))); });
    command("aisethunteronradar",
            [](AiDirector& d, NativeCall& c) { d.setOnRadar(c.argName(0), R::flag(c.arg(1))); });
    command("aientityignoredeadbodies",
            [](AiDirector& d, NativeCall& c) { d.setIgnoreDeadBodies(c.argName(0), R::flag(c.arg(1))); });
    // The run time is passed on as a single-precision real, with no unit conversion.
    command("sethunterruntime",
            [](AiDirector& d, NativeCall& c) { d.setRunTime(c.argName(0), R::real(c.arg(1))); });
}

} // namespace Game
