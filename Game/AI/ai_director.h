#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Game {

// One idle behaviour of an entity; at most one per kind. Kind 1 is the patrol.
struct AiIdleAction {
    int32_t kind = 2;
    int32_t priority = 3; // the lowest value is preferred
    float minTime = 1.0f;
    float maxTime = 2.0f;
    float radius = 0.0f;
    std::string path; // patrol path name, stored as given
};

struct AiPatrolStop {
    std::string node;
    float waitTime = 0.0f;
    bool stopFlag = false;
};

// An entity that level scripts name to the AI: a hunter, a leader or any other entity.
struct AiEntity {
    std::string name;
    bool added = false;
    bool blind = false;
    bool deaf = false;
    bool onRadar = true;
    bool isLeader = false;
    bool leaderInvisible = false;
    float runTime = 10.0f;
    bool ignoreDeadBodies = false;
    bool ignoreIfDead = false;
    bool hostage = false;
    bool buddyFollow = true;
    bool hasIdleDirection = false;
    Math::Vector3 idleDirection{0.0f, 0.0f, -1.0f};
    std::string lookAtEntity;
    std::string idleHomeNode;
    std::vector<AiIdleAction> idleActions;
    std::vector<AiPatrolStop> patrolStops;
    std::string leader;  // leader of the subpack last joined; never cleared
    std::string subpack; // empty when in none
};

enum class AiGoalType : int32_t {
    GoToNode = 0,
    HuntEnemy = 1,
    Guard = 2,
    GoToEntity = 3,
    GoToPosition = 4,
    GuardLookAt = 5,
    ShootAtPosition = 6,
    OrbitEntity = 7,
    MeleeAttackPosition = 8,
    BeBuddy = 9,
    SeekCoverBackwards = 10,
    Hide = 11
};

// A named goal that subpacks list by name.
struct AiGoalDefinition {
    std::string name;
    AiGoalType type = AiGoalType::GoToNode;
    int32_t priority = 1; // lower value preferred
    std::string node;
    bool run = false;
    std::string target;
    Math::Vector3 direction{0.0f, 0.0f, -1.0f};
    float param1 = 0.0f;
    float param2 = 0.0f;
    int32_t param3 = 0;
    std::string entity; // stored as given, not lower-cased
    Math::Vector3 position;
    float orbitMin = 0.0f;
    float orbitMax = 0.0f;
    bool shootOnTheMove = false;
    float followDistance = 0.0f;
    bool crouch = false;
    bool aim = false;
};

struct AiSubpack {
    std::string name;
    int32_t combatType = -1;
    std::vector<std::string> goals;
    std::vector<std::string> members;
    std::vector<std::string> areas;
    bool stayInTerritory = false;
    std::string leader;
    bool stayInHuntEnemy = false;
};

struct AiAreaAssociation {
    std::string activeArea;
    std::string playerArea;
};

struct AiLeaderEnemies {
    std::string leader;
    std::vector<std::string> enemies;
};

// The level's store of the AI organisation that scripts declare. Names are lower-cased (ASCII)
// when stored and when asked for; entities, subpacks, goal definitions and leaders are found by name
// through hash indexes, in the order of their lists. The lists are for reading: only these methods
// change them, which keeps the indexes true.
// A record pointer or reference stays valid only until a record is next added to or removed from
// the same list: look records up again after any call that may create one.
// Every list has a cap far above what a level declares, so scripts that name new records in a loop
// cannot grow the store (and the work of the hunters that read it) without end: what would go beyond
// a cap is refused, with one "[ai] " line the first time for each kind of record.
class AiDirector {
public:
    static constexpr size_t kMaxEntities = 2048;
    static constexpr size_t kMaxSubpacks = 256;
    static constexpr size_t kMaxGoalDefinitions = 1024;
    static constexpr size_t kMaxLeaders = 512; // leaders with an enemy list
    static constexpr size_t kMaxAreaAssociations = 1024;
    // Names one record lists (a subpack's goals and areas, a leader's enemies) and an entity's patrol
    // stops and idle actions.
    static constexpr size_t kMaxListEntries = 128;

    std::vector<AiEntity> entities;
    std::vector<AiGoalDefinition> goalDefinitions;
    std::vector<AiSubpack> subpacks;
    std::vector<AiAreaAssociation> areaAssociations; // duplicates kept
    std::vector<AiLeaderEnemies> leaderEnemies;

    // Entities. Beyond kMaxEntities, entityRecord of a new name gives a scratch record that is not
    // kept: what is written to it is dropped.
    AiEntity& entityRecord(std::string_view name);
    AiEntity* findEntity(std::string_view name);
    const AiEntity* findEntity(std::string_view name) const;
    void addEntity(std::string_view name);
    void setLeader(std::string_view name);
    void setLeaderInvisible(std::string_view name);
    void setIgnoreIfDead(std::string_view name);
    void setBlind(std::string_view name, bool value);
    void setDeaf(std::string_view name, bool value);
    void setOnRadar(std::string_view name, bool value);
    void setIgnoreDeadBodies(std::string_view name, bool value);
    void setHostage(std::string_view name, bool value);
    void setRunTime(std::string_view name, float seconds);
    void setBuddyMode(std::string_view name, bool follow);
    void setIdleDirection(std::string_view name, const Math::Vector3& direction);
    void setLookAtEntity(std::string_view hunter, std::string_view entity);

    // Leaders and their enemies.
    void addLeaderEnemy(std::string_view leader, std::string_view enemy);
    void removeLeaderEnemy(std::string_view leader, std::string_view enemy);
    void addPackAsLeaderEnemies(std::string_view leader, std::string_view packLeader);
    bool isEnemy(std::string_view leader, std::string_view entity) const;
    bool isPlayerEnemy(std::string_view entity) const;
    void clear();

    // Subpacks. The leader argument of some operations is accepted and not used.
    AiSubpack* findSubpack(std::string_view subpack);
    const AiSubpack* findSubpack(std::string_view subpack) const;
    void addSubpack(std::string_view leader, std::string_view subpack);
    void removeSubpack(std::string_view leader, std::string_view subpack);
    bool leaderHasSubpack(std::string_view leader, std::string_view subpack) const;
    void setCombatType(std::string_view leader, std::string_view subpack, int32_t value);
    void setStayInTerritory(std::string_view leader, std::string_view subpack, bool value);
    void setStayInHuntEnemy(std::string_view subpack, bool value);
    void addHunterToSubpack(std::string_view leader, std::string_view subpack, std::string_view hunter);
    void removeHunterFromSubpack(std::string_view leader, std::string_view subpack, std::string_view hunter);
    bool isInSubpack(std::string_view subpack, std::string_view hunter) const;
    std::string subpackMemberName(std::string_view subpack, int32_t index) const;
    const AiSubpack* subpackOf(std::string_view entity) const;
    int32_t combatTypeOf(std::string_view entity) const;

    // Goals of a subpack.
    void addGoalToSubpack(std::string_view leader, std::string_view subpack, std::string_view goal);
    void removeGoalFromSubpack(std::string_view leader, std::string_view subpack, std::string_view goal);
    void clearSubpackGoals(std::string_view leader, std::string_view subpack);
    bool subpackHasGoal(std::string_view leader, std::string_view subpack, std::string_view goal) const;

    // Goal definitions.
    void defineGoal(AiGoalDefinition definition);
    const AiGoalDefinition* findGoalDefinition(std::string_view goal) const;
    void deleteGoalDefinition(std::string_view goal);
    void setGoalCrouch(std::string_view goal, bool value);
    void setGoalAim(std::string_view goal, bool value);
    // The goal the entity's subpack follows: an eligible HuntEnemy goal at once, else the
    // defined goal with the lowest priority (the earliest among equals).
    const AiGoalDefinition* currentGoal(std::string_view entity, bool alerted) const;

    // Areas.
    void addSubpackArea(std::string_view subpack, std::string_view area);
    void copySubpackAreas(std::string_view from, std::string_view to);
    void associateArea(std::string_view activeArea, std::string_view playerArea);
    void clearAreaAssociations();

    // Idle settings of an entity.
    void setIdleAction(std::string_view hunter, AiIdleAction action);
    void cancelIdleAction(std::string_view hunter, int32_t kind);
    void addIdlePatrolStop(std::string_view hunter, AiPatrolStop stop);
    void setIdleHomeNode(std::string_view hunter, std::string_view node);
    const AiIdleAction* currentIdleAction(std::string_view entity) const;

private:
    enum class Refusal { Entity, Subpack, Goal, Leader, AreaAssociation, ListEntry, Count };
    using NameIndex = std::unordered_map<std::string, size_t>;

    // Lookups by a name that is already lower-case.
    const AiEntity* entityNamed(const std::string& lower) const;
    const AiSubpack* subpackNamed(const std::string& lower) const;
    const AiGoalDefinition* goalNamed(const std::string& lower) const;
    const AiLeaderEnemies* leaderNamed(const std::string& lower) const;
    // The entity's record, made when new; null when a new one would pass the cap.
    AiEntity* keptEntityRecord(const std::string& lower);
    // The subpack, made with this leader when new; null when a new one would pass the cap.
    AiSubpack* keptSubpack(std::string_view leader, std::string_view subpack);
    // Appends the name unless listed; false (with the first refusal's line) when the list is full.
    bool appendName(std::vector<std::string>& list, const std::string& name, const std::string& owner,
                    const char* what);
    // False, after the line `describe` gives the first time for this kind, when `size` reaches `cap`.
    template <typename Describe> bool admits(Refusal kind, size_t size, size_t cap, Describe describe);
    void reindexSubpacks();
    void reindexGoals();

    NameIndex m_entityIndex;
    NameIndex m_subpackIndex;
    NameIndex m_goalIndex;
    NameIndex m_leaderIndex;
    AiEntity m_scratchEntity;
    std::array<bool, size_t(Refusal::Count)> m_reported{};
};

} // namespace Game
