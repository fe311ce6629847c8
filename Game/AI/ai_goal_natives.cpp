/*
 * Turns each goal-defining script native into a function that builds an AiGoalDefinition from the
 * call's arguments and hands it to AiDirector::defineGoal. A table gives, for each native name,
 * the goal type, a starting priority and which definition field each of arguments 1 to 6 fills;
 * argument 0 is always the goal's name. goalNative picks the table row by exact name and returns a
 * closure over it. When the script calls it, buildGoal reads the arguments in order through store,
 * and fields that no argument names keep their defaults.
 */
#include "Game/AI/ai_goal_natives.h"

#include "Game/AI/ai_native_readings.h"

#include <array>

namespace Game {

using Script::NativeCall;
using Script::Value;
namespace R = AiReading;

namespace {

// Where one argument of a goal native goes, and how it is read.
enum class Field {
    None,
    Priority,       // integer
    Node,           // name
    Run,            // not-flag
    Target,         // name
    Param1,         // real
    Param2,         // real
    Param3,         // integer
    Entity,         // name
    Direction,      // vector, kept as given
    Position,       // vector through the projector
    OrbitMin,       // real
    OrbitMax,       // real
    ShootOnTheMove, // flag
    FollowDistance  // real
};

struct GoalLayout {
    std::string_view name;
    AiGoalType type;
    int32_t priority;          // before any argument is read
    std::array<Field, 6> args; // arguments 1 to 6; argument 0 is always the goal's name
};

using F = Field;
using T = AiGoalType;
// Marks an argument that fills no field.
constexpr F _ = F::None;

// Names are matched exactly, so only these lower-case spellings are found. Example:
// aidefinegoalhuntenemy keeps priority 0, takes its target from argument 1 and param3 from
// argument 3, and ignores argument 2.
constexpr std::array kGoalNatives = {
    GoalLayout{"aidefinegoalgotonodeidle", T::GoToNode, 1, {_, F::Priority, F::Node, F::Run, _, _}},
    GoalLayout{"aidefinegoalgotonode", T::GoToNode, 1, {_, F::Priority, F::Node, F::Run, _, _}},
    GoalLayout{"aidefinegoalgotonodestayonpath", T::GoToNode, 1, {_, F::Priority, F::Node, F::Run, _, _}},
    GoalLayout{"aidefinegoalhuntenemy", T::HuntEnemy, 0, {F::Target, _, F::Param3, _, _, _}},
    GoalLayout{"aidefinegoalguard", T::Guard, 1, {F::Priority, F::Node, F::Param1, F::Param2, F::Param3, _}},
    GoalLayout{"aidefinegoalguarddirection",
               T::Guard,
               1,
               {F::Priority, F::Node, F::Param1, F::Param2, F::Param3, F::Direction}},
    GoalLayout{"aidefinegoalgotoentity",
               T::GoToEntity,
               1,
               {_, F::Priority, F::Entity, F::Run, F::ShootOnTheMove, _}},
    GoalLayout{"aidefinegoalgotoentityidle",
               T::GoToEntity,
               1,
               {_, F::Priority, F::Entity, F::Run, F::ShootOnTheMove, _}},
    GoalLayout{"aidefinegoalgotoentitystayonpath",
               T::GoToEntity,
               1,
               {_, F::Priority, F::Entity, F::Run, F::ShootOnTheMove, _}},
    GoalLayout{"aidefinegoalgotovector",
               T::GoToPosition,
               1,
               {_, F::Priority, _, F::Position, F::Run, F::ShootOnTheMove}},
    GoalLayout{"aidefinegoalgotovectoridle",
               T::GoToPosition,
               1,
               {_, F::Priority, _, F::Position, F::Run, F::ShootOnTheMove}},
    GoalLayout{"aidefinegoalmeleeattackvector",
               T::MeleeAttackPosition,
               1,
               {_, F::Priority, F::Node, F::Position, _, _}},
    GoalLayout{"aidefinegoalguardlookatentity",
               T::GuardLookAt,
               1,
               {F::Priority, F::Node, F::Param1, F::Param2, F::Param3, F::Entity}},
    GoalLayout{
        "aidefinegoalshootvector", T::ShootAtPosition, 1, {_, F::Priority, F::Node, F::Direction, _, _}},
    GoalLayout{"aidefinegoalorbitentity",
               T::OrbitEntity,
               1,
               {_, F::Priority, F::Entity, F::OrbitMin, F::OrbitMax, F::ShootOnTheMove}},
    GoalLayout{
        "aidefinegoalbebuddy", T::BeBuddy, 0, {F::Entity, F::Target, F::Node, F::FollowDistance, _, _}},
    GoalLayout{
        "aidefinegoalseekcoverbackwards", T::SeekCoverBackwards, 1, {_, F::Priority, F::Target, _, _, _}},
    GoalLayout{"aidefinegoalhideunnamedhunters", T::Hide, 1, {F::Priority, F::Target, _, _, _, _}},
    GoalLayout{"aidefinegoalhidenamedhunter", T::Hide, 1, {_, F::Priority, F::Target, _, _, _}},
};

void store(AiGoalDefinition& goal, Field field, const NativeCall& call, uint64_t i,
           const AiProjector* projector) {
    const Value& v = call.arg(i);
    switch (field) {
    case F::None:
        break;
    case F::Priority:
        goal.priority = R::integer32(v);
        break;
    case F::Node:
        goal.node = call.argName(i);
        break;
    case F::Run:
        // Run is stored as the inverse of the argument's flag.
        goal.run = R::notFlag(v);
        break;
    case F::Target:
        goal.target = call.argName(i);
        break;
    case F::Param1:
        goal.param1 = R::real(v);
        break;
    case F::Param2:
        goal.param2 = R::real(v);
        break;
    case F::Param3:
        goal.param3 = R::integer32(v);
        break;
    case F::Entity:
        goal.entity = call.argName(i);
        break;
    case F::Direction:
        // Kept as given, unlike Position.
        goal.direction = v.vector;
        break;
    case F::Position:
        // projector must be non-null here; goalNative supplies one for every layout that has a
        // Position field.
        goal.position = (*projector)(v.vector);
        break;
    case F::OrbitMin:
        goal.orbitMin = R::real(v);
        break;
    case F::OrbitMax:
        goal.orbitMax = R::real(v);
        break;
    case F::ShootOnTheMove:
        goal.shootOnTheMove = R::flag(v);
        break;
    case F::FollowDistance:
        goal.followDistance = R::real(v);
        break;
    }
}

AiGoalDefinition buildGoal(const GoalLayout& layout, const NativeCall& call, const AiProjector* projector) {
    AiGoalDefinition goal;
    goal.name = call.argName(0);
    goal.type = layout.type;
    // Set before the arguments so that a Priority argument, where the layout has one, overwrites
    // it.
    goal.priority = layout.priority;
    for (size_t k = 0; k < layout.args.size(); ++k)
        store(goal, layout.args[k], call, k + 1, projector);
    return goal;
}

} // namespace

Script::NativeFunction goalNative(std::string_view name, AiDirector& director, const AiProjector& projector) {
    for (const GoalLayout& layout : kGoalNatives) {
        if (layout.name != name)
            continue;
        // Only layouts with a Position field get a closure holding a copy of projector; the others
        // pass null, which store never dereferences for them.
        bool projects = false;
        for (Field f : layout.args)
            projects = projects || f == F::Position;
        if (projects)
            return [&director, &layout, projector](NativeCall& call) {
                director.defineGoal(buildGoal(layout, call, &projector));
                return Value::nil();
            };
        return [&director, &layout](NativeCall& call) {
            director.defineGoal(buildGoal(layout, call, nullptr));
            return Value::nil();
        };
    }
    // No row matches: a default-constructed NativeFunction.
    return {};
}

} // namespace Game
