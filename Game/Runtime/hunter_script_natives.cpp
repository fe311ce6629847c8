// The hunter natives that set up and question single hunters (clips, speech, aim, accuracy, traits,
// squads, idleness, guarding, sight and distance, the nearest node) and ask the director about
// subpacks and goals.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

// The argument's integer is taken as 64 bits and clamped into int32, so 3000000000 becomes
// 2147483647.
int32_t clampedInteger(const Value& value) {
    return static_cast<int32_t>(std::clamp<int64_t>(intArg(value), INT32_MIN, INT32_MAX));
}

// The text of a string argument as the script wrote it; empty for other kinds.
std::string clipArgument(const Value& value) {
    return value.kind == ValueKind::String ? value.text : std::string();
}

} // namespace

void LevelRuntime::bindHunterScriptNatives() {
    // This resolves an argument to a hunter, giving null for an unknown entity or an entity that
    // is not a hunter.
    const auto hunterOf = [this](const Value& argument) -> Hunter* {
        const EntityRecord* record = entity(entityArgument(argument));
        return record ? record->hunter : nullptr;
    };
    // A setter of the hunter named by the first argument, dead or alive.
    const auto setter = [this, hunterOf](const char* name, auto set) {
        // The registered native always returns nil. set runs whenever the first argument names a
        // hunter, with no check that it is alive.
        scripts.registerNative(name, [hunterOf, set](NativeCall& call) {
            if (Hunter* hunter = hunterOf(call.arg(0)))
                set(*hunter, call);
            return Value::nil();
        });
    };
    // Where a source or target entity stands: the player's position, a hunter's feet, else the record's.
    const auto positionOf = [this](const EntityRecord& record) {
        // For the player, the live snapshot position is used instead of the record's position.
        if (record.kind == EntityKind::Player)
            return playerSnapshot.position;
        if (record.hunter)
            return record.hunter->feet();
        return record.position;
    };

    scripts.registerNative("aientityplayanim", [hunterOf](NativeCall& call) {
        Hunter* hunter = hunterOf(call.arg(0));
        // Dead hunters ignore clip requests. A non-string argument reaches playClip as an empty
        // name.
        if (hunter && living(*hunter))
            hunter->playClip(clipArgument(call.arg(1)));
        return Value::nil();
    });
    scripts.registerNative("aientityplayanimlooped", [hunterOf](NativeCall& call) {
        Hunter* hunter = hunterOf(call.arg(0));
        if (hunter && living(*hunter)) {
            // The looped clip doubles as the idle clip, which is why aientitycancelanim clears
            // both.
            hunter->scriptAnim = clipArgument(call.arg(1));
            hunter->idleClip = hunter->scriptAnim;
        }
        return Value::nil();
    });
    setter("aientitycancelanim", [](Hunter& h, NativeCall&) {
        h.idleClip.clear();
        h.scriptAnim.clear();
    });
    // Looked up by name only: a handle designates nothing.
    scripts.registerNative("aisetspeechtypes", [this](NativeCall& call) {
        const Value& name = call.arg(0);
        // Only a string first argument is looked up. The flag comes from the third argument; the
        // second is never read.
        const EntityRecord* record = name.kind == ValueKind::String ? entity(findEntity(name.text)) : nullptr;
        if (record && record->hunter)
            record->hunter->speechEnabled = boolArg(call.arg(2));
        return Value::nil();
    });
    setter("aisetentityaim", [](Hunter& h, NativeCall& c) { h.scriptAim = boolArg(c.arg(1)); });
    setter("sethunteraimtarget", [this](Hunter& h, NativeCall& c) {
        // The vector is converted to world coordinates. aimTargetSet tells a real target apart
        // from the zero vector that clearing leaves behind.
        h.aimTarget = toWorld(vectorArg(c.arg(1)));
        h.aimTargetSet = true;
    });
    setter("clearhunteraimtarget", [](Hunter& h, NativeCall&) {
        h.aimTarget = {};
        h.aimTargetSet = false;
    });
    setter("sethunterhitaccuracy",
           [](Hunter& h, NativeCall& c) { h.hitAccuracy = float(realArg(c.arg(1))); });
    setter("sethunterblockaccuracy",
           [](Hunter& h, NativeCall& c) { h.blockAccuracy = float(realArg(c.arg(1))); });
    setter("sethunterhidehealth",
           [](Hunter& h, NativeCall& c) { h.hideHealthPercent = clampedInteger(c.arg(1)); });
    setter("sethuntermeleetraits",
           [](Hunter& h, NativeCall& c) { h.meleeTraits = clampedInteger(c.arg(1)); });
    setter("sethunterexecutable", [](Hunter& h, NativeCall& c) { h.executable = boolArg(c.arg(1)); });

    // Hunters are owned one by one and never erased, so the leader's address stays valid; the goal
    // behaviour forgets a leader that dies or is removed.
    scripts.registerNative("joinmysquad", [hunterOf](NativeCall& call) {
        Hunter* leader = hunterOf(call.arg(0));
        Hunter* member = hunterOf(call.arg(1));
        // A hunter cannot lead itself, and a later call replaces any earlier leader.
        if (leader && member && leader != member)
            member->squadLeader = leader;
        return Value::nil();
    });
    scripts.registerNative("abandonmysquad", [hunterOf](NativeCall& call) {
        // Only the second argument, the member, is read.
        if (Hunter* member = hunterOf(call.arg(1)))
            member->squadLeader = nullptr;
        return Value::nil();
    });

    // This check is shared by aiisidle and aiisguardidle: it is true only for a living hunter
    // whose alertMode is NotOnAlert.
    const auto idle = [hunterOf](NativeCall& call) {
        const Hunter* hunter = hunterOf(call.arg(0));
        return Value::fromBoolean(hunter && living(*hunter) && hunter->alertMode == AlertMode::NotOnAlert);
    };
    scripts.registerNative("aiisidle", idle);
    scripts.registerNative("aiisguardidle", idle);
    scripts.registerNative("aiisentityguard", [this, hunterOf](NativeCall& call) {
        const Hunter* hunter = hunterOf(call.arg(0));
        if (!hunter)
            return Value::fromBoolean(false);
        const AiGoalDefinition* goal =
            director.currentGoal(hunter->name, static_cast<int32_t>(hunter->alertMode) > 0);
        return Value::fromBoolean(goal &&
                                  (goal->type == AiGoalType::Guard || goal->type == AiGoalType::GuardLookAt));
    });
    scripts.registerNative("aiisenemyinsight", [this, hunterOf](NativeCall& call) {
        const Hunter* hunter = hunterOf(call.arg(0));
        const EntityRecord* other = entity(entityArgument(call.arg(1)));
        // Only the player counts as an enemy, and any sightingLevel other than -1 counts as in
        // sight, whatever its value.
        return Value::fromBoolean(hunter && other && other->kind == EntityKind::Player && living(*hunter) &&
                                  hunter->sightingLevel != -1);
    });
    scripts.registerNative("aiisenemyinradius", [this, positionOf](NativeCall& call) {
        const EntityRecord* first = entity(entityArgument(call.arg(0)));
        const EntityRecord* second = entity(entityArgument(call.arg(1)));
        if (!first || !second)
            return Value::fromBoolean(false);
        const Math::Vector3 d = positionOf(*second) - positionOf(*first);
        // The distance is computed in double between the two positions, and the boundary is
        // inclusive. For example, entities 3 m apart in x and 4 m in z are in radius 5.
        const double distance = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        return Value::fromBoolean(distance <= realArg(call.arg(2)));
    });
    scripts.registerNative("aigethunterlastnodename", [this, hunterOf](NativeCall& call) {
        const Hunter* hunter = hunterOf(call.arg(0));
        // No hunter, or no node within the height tolerance, gives an empty string. An unnamed
        // node reports its index as text, so node 12 returns "12".
        const int32_t node = hunter ? graph.nearestNode(hunter->feet(), kNodeHeightTolerance) : -1;
        if (node < 0)
            return Value::fromString("");
        const std::string& name = graph.nodes[size_t(node)].name;
        return Value::fromString(name.empty() ? std::to_string(node) : name);
    });

    scripts.registerNative("ainumberinsubpack", [this](NativeCall& call) {
        // This counts living hunters whose lowercased subpack name equals the second argument
        // exactly as argName returns it.
        const std::string wanted = call.argName(1);
        int64_t count = 0;
        for (const std::unique_ptr<Hunter>& hunter : hunters) {
            if (!living(*hunter))
                continue;
            const AiSubpack* subpack = director.subpackOf(hunter->name);
            if (subpack && Script::toLower(subpack->name) == wanted)
                ++count;
        }
        return Value::fromInteger(count);
    });
    scripts.registerNative("aidoesleaderhavesubpack", [this](NativeCall& call) {
        return Value::fromBoolean(director.leaderHasSubpack(call.argName(0), call.argName(1)));
    });
    scripts.registerNative("aicopysubpacksareastoanothersubpack", [this](NativeCall& call) {
        director.copySubpackAreas(call.argName(0), call.argName(1));
        return Value::nil();
    });
    scripts.registerNative("aimodifygoalaim", [this](NativeCall& call) {
        director.setGoalAim(call.argName(0), boolArg(call.arg(1)));
        return Value::nil();
    });
}

} // namespace Game
