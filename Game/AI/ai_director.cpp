#include "Game/AI/ai_director.h"

#include "Game/Script/value.h"

#include <algorithm>

namespace Game {

using Script::toLower;

namespace {

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

void appendUnique(std::vector<std::string>& list, const std::string& name) {
    if (!contains(list, name))
        list.push_back(name);
}

void eraseAll(std::vector<std::string>& list, const std::string& name) {
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

template <typename Record, typename Key>
const Record* firstNamed(const std::vector<Record>& list, Key key, const std::string& lower) {
    for (const Record& record : list)
        if (record.*key == lower)
            return &record;
    return nullptr;
}

} // namespace

// --- Entities ---

const AiEntity* AiDirector::entityNamed(const std::string& lower) const {
    return firstNamed(entities, &AiEntity::name, lower);
}

AiEntity& AiDirector::entityRecord(std::string_view name) {
    std::string lower = toLower(name);
    if (AiEntity* found = const_cast<AiEntity*>(entityNamed(lower)))
        return *found;
    AiEntity& created = entities.emplace_back();
    created.name = std::move(lower);
    return created;
}

AiEntity* AiDirector::findEntity(std::string_view name) {
    return const_cast<AiEntity*>(entityNamed(toLower(name)));
}

const AiEntity* AiDirector::findEntity(std::string_view name) const {
    return entityNamed(toLower(name));
}

void AiDirector::addEntity(std::string_view name) {
    entityRecord(name).added = true;
}
void AiDirector::setLeader(std::string_view name) {
    entityRecord(name).isLeader = true;
}
void AiDirector::setLeaderInvisible(std::string_view name) {
    entityRecord(name).leaderInvisible = true;
}
void AiDirector::setIgnoreIfDead(std::string_view name) {
    entityRecord(name).ignoreIfDead = true;
}
void AiDirector::setBlind(std::string_view name, bool value) {
    entityRecord(name).blind = value;
}
void AiDirector::setDeaf(std::string_view name, bool value) {
    entityRecord(name).deaf = value;
}
void AiDirector::setOnRadar(std::string_view name, bool value) {
    entityRecord(name).onRadar = value;
}
void AiDirector::setIgnoreDeadBodies(std::string_view name, bool value) {
    entityRecord(name).ignoreDeadBodies = value;
}
void AiDirector::setHostage(std::string_view name, bool value) {
    entityRecord(name).hostage = value;
}
void AiDirector::setRunTime(std::string_view name, float seconds) {
    entityRecord(name).runTime = seconds;
}
void AiDirector::setBuddyMode(std::string_view name, bool follow) {
    entityRecord(name).buddyFollow = follow;
}

void AiDirector::setIdleDirection(std::string_view name, const Math::Vector3& direction) {
    AiEntity& record = entityRecord(name);
    record.idleDirection = direction;
    record.hasIdleDirection = true;
}

void AiDirector::setLookAtEntity(std::string_view hunter, std::string_view entity) {
    entityRecord(hunter).lookAtEntity = toLower(entity);
}

// --- Leaders and enemies ---

void AiDirector::addLeaderEnemy(std::string_view leader, std::string_view enemy) {
    const std::string lowerLeader = toLower(leader);
    for (AiLeaderEnemies& entry : leaderEnemies)
        if (entry.leader == lowerLeader) {
            appendUnique(entry.enemies, toLower(enemy));
            return;
        }
    leaderEnemies.push_back({lowerLeader, {toLower(enemy)}});
}

void AiDirector::removeLeaderEnemy(std::string_view leader, std::string_view enemy) {
    const std::string lowerLeader = toLower(leader);
    const std::string lowerEnemy = toLower(enemy);
    for (AiLeaderEnemies& entry : leaderEnemies)
        if (entry.leader == lowerLeader)
            eraseAll(entry.enemies, lowerEnemy);
}

void AiDirector::addPackAsLeaderEnemies(std::string_view leader, std::string_view packLeader) {
    const std::string lowerPackLeader = toLower(packLeader);
    // addLeaderEnemy never adds entity records, so the walk over `entities` stays valid.
    for (const AiEntity& record : entities)
        if (record.leader == lowerPackLeader)
            addLeaderEnemy(leader, record.name);
}

bool AiDirector::isEnemy(std::string_view leader, std::string_view entity) const {
    const AiLeaderEnemies* entry = firstNamed(leaderEnemies, &AiLeaderEnemies::leader, toLower(leader));
    return entry && contains(entry->enemies, toLower(entity));
}

bool AiDirector::isPlayerEnemy(std::string_view entity) const {
    const AiEntity* record = findEntity(entity);
    if (!record)
        return true;
    if (record->hostage)
        return false;
    const std::string& leader = record->leader.empty() ? record->name : record->leader;
    const AiLeaderEnemies* entry = firstNamed(leaderEnemies, &AiLeaderEnemies::leader, leader);
    return !entry || contains(entry->enemies, "player");
}

void AiDirector::clear() {
    entities.clear();
    goalDefinitions.clear();
    subpacks.clear();
    areaAssociations.clear();
    leaderEnemies.clear();
}

// --- Subpacks ---

const AiSubpack* AiDirector::subpackNamed(const std::string& lower) const {
    return firstNamed(subpacks, &AiSubpack::name, lower);
}

AiSubpack* AiDirector::findSubpack(std::string_view subpack) {
    return const_cast<AiSubpack*>(subpackNamed(toLower(subpack)));
}

const AiSubpack* AiDirector::findSubpack(std::string_view subpack) const {
    return subpackNamed(toLower(subpack));
}

void AiDirector::addSubpack(std::string_view leader, std::string_view subpack) {
    if (!findSubpack(subpack)) {
        AiSubpack& created = subpacks.emplace_back();
        created.name = toLower(subpack);
        created.leader = toLower(leader);
    }
    entityRecord(leader).isLeader = true;
}

void AiDirector::removeSubpack(std::string_view, std::string_view subpack) {
    const std::string lower = toLower(subpack);
    for (AiEntity& record : entities)
        if (record.subpack == lower)
            record.subpack.clear();
    std::erase_if(subpacks, [&](const AiSubpack& s) { return s.name == lower; });
}

bool AiDirector::leaderHasSubpack(std::string_view leader, std::string_view subpack) const {
    const AiSubpack* found = findSubpack(subpack);
    return found && found->leader == toLower(leader);
}

void AiDirector::setCombatType(std::string_view, std::string_view subpack, int32_t value) {
    if (AiSubpack* found = findSubpack(subpack))
        found->combatType = value;
}

void AiDirector::setStayInTerritory(std::string_view, std::string_view subpack, bool value) {
    if (AiSubpack* found = findSubpack(subpack))
        found->stayInTerritory = value;
}

void AiDirector::setStayInHuntEnemy(std::string_view subpack, bool value) {
    if (AiSubpack* found = findSubpack(subpack))
        found->stayInHuntEnemy = value;
}

void AiDirector::addHunterToSubpack(std::string_view leader, std::string_view subpack,
                                    std::string_view hunter) {
    addSubpack(leader, subpack);
    const std::string lowerHunter = toLower(hunter);
    for (AiSubpack& each : subpacks)
        eraseAll(each.members, lowerHunter);
    findSubpack(subpack)->members.push_back(lowerHunter);
    AiEntity& record = entityRecord(lowerHunter);
    record.leader = toLower(leader);
    record.subpack = toLower(subpack);
}

void AiDirector::removeHunterFromSubpack(std::string_view, std::string_view subpack,
                                         std::string_view hunter) {
    const std::string lowerSubpack = toLower(subpack);
    const std::string lowerHunter = toLower(hunter);
    if (AiSubpack* found = findSubpack(lowerSubpack))
        eraseAll(found->members, lowerHunter);
    AiEntity& record = entityRecord(lowerHunter);
    if (record.subpack == lowerSubpack)
        record.subpack.clear();
}

bool AiDirector::isInSubpack(std::string_view subpack, std::string_view hunter) const {
    const AiSubpack* found = findSubpack(subpack);
    return found && contains(found->members, toLower(hunter));
}

std::string AiDirector::subpackMemberName(std::string_view subpack, int32_t index) const {
    const AiSubpack* found = findSubpack(subpack);
    if (!found || index < 1 || size_t(index) > found->members.size())
        return {};
    return found->members[size_t(index) - 1];
}

const AiSubpack* AiDirector::subpackOf(std::string_view entity) const {
    const AiEntity* record = findEntity(entity);
    if (!record || record->subpack.empty())
        return nullptr;
    return subpackNamed(record->subpack);
}

int32_t AiDirector::combatTypeOf(std::string_view entity) const {
    const AiSubpack* found = subpackOf(entity);
    return found ? found->combatType : -1;
}

// --- Goals of a subpack ---

void AiDirector::addGoalToSubpack(std::string_view leader, std::string_view subpack, std::string_view goal) {
    addSubpack(leader, subpack);
    appendUnique(findSubpack(subpack)->goals, toLower(goal));
}

void AiDirector::removeGoalFromSubpack(std::string_view, std::string_view subpack, std::string_view goal) {
    if (AiSubpack* found = findSubpack(subpack))
        eraseAll(found->goals, toLower(goal));
}

void AiDirector::clearSubpackGoals(std::string_view, std::string_view subpack) {
    if (AiSubpack* found = findSubpack(subpack))
        found->goals.clear();
}

bool AiDirector::subpackHasGoal(std::string_view, std::string_view subpack, std::string_view goal) const {
    const AiSubpack* found = findSubpack(subpack);
    return found && contains(found->goals, toLower(goal));
}

// --- Goal definitions ---

const AiGoalDefinition* AiDirector::goalNamed(const std::string& lower) const {
    return firstNamed(goalDefinitions, &AiGoalDefinition::name, lower);
}

void AiDirector::defineGoal(AiGoalDefinition definition) {
    definition.name = toLower(definition.name);
    definition.node = toLower(definition.node);
    definition.target = toLower(definition.target);
    if (auto* existing = const_cast<AiGoalDefinition*>(goalNamed(definition.name)))
        *existing = std::move(definition);
    else
        goalDefinitions.push_back(std::move(definition));
}

const AiGoalDefinition* AiDirector::findGoalDefinition(std::string_view goal) const {
    return goalNamed(toLower(goal));
}

void AiDirector::deleteGoalDefinition(std::string_view goal) {
    const std::string lower = toLower(goal);
    std::erase_if(goalDefinitions, [&](const AiGoalDefinition& g) { return g.name == lower; });
    for (AiSubpack& subpack : subpacks)
        eraseAll(subpack.goals, lower);
}

void AiDirector::setGoalCrouch(std::string_view goal, bool value) {
    const std::string lower = toLower(goal);
    for (AiGoalDefinition& definition : goalDefinitions)
        if (definition.name == lower)
            definition.crouch = value;
}

void AiDirector::setGoalAim(std::string_view goal, bool value) {
    const std::string lower = toLower(goal);
    for (AiGoalDefinition& definition : goalDefinitions)
        if (definition.name == lower)
            definition.aim = value;
}

const AiGoalDefinition* AiDirector::currentGoal(std::string_view entity, bool alerted) const {
    const AiSubpack* subpack = subpackOf(entity);
    if (!subpack)
        return nullptr;
    const AiGoalDefinition* best = nullptr;
    for (const std::string& name : subpack->goals) {
        const AiGoalDefinition* definition = goalNamed(name);
        if (!definition)
            continue;
        if (definition->type == AiGoalType::HuntEnemy) {
            if (alerted || subpack->stayInHuntEnemy)
                return definition;
            continue;
        }
        if (!best || definition->priority < best->priority)
            best = definition;
    }
    return best;
}

// --- Areas ---

void AiDirector::addSubpackArea(std::string_view subpack, std::string_view area) {
    if (AiSubpack* found = findSubpack(subpack))
        appendUnique(found->areas, toLower(area));
}

void AiDirector::copySubpackAreas(std::string_view from, std::string_view to) {
    const AiSubpack* source = findSubpack(from);
    AiSubpack* target = findSubpack(to);
    if (!source || !target || source == target)
        return;
    for (const std::string& area : source->areas)
        appendUnique(target->areas, area);
}

void AiDirector::associateArea(std::string_view activeArea, std::string_view playerArea) {
    areaAssociations.push_back({toLower(activeArea), toLower(playerArea)});
}

void AiDirector::clearAreaAssociations() {
    areaAssociations.clear();
}

// --- Idle settings ---

void AiDirector::setIdleAction(std::string_view hunter, AiIdleAction action) {
    std::vector<AiIdleAction>& actions = entityRecord(hunter).idleActions;
    std::erase_if(actions, [&](const AiIdleAction& a) { return a.kind == action.kind; });
    actions.push_back(std::move(action));
}

void AiDirector::cancelIdleAction(std::string_view hunter, int32_t kind) {
    std::erase_if(entityRecord(hunter).idleActions, [&](const AiIdleAction& a) { return a.kind == kind; });
}

void AiDirector::addIdlePatrolStop(std::string_view hunter, AiPatrolStop stop) {
    stop.node = toLower(stop.node);
    entityRecord(hunter).patrolStops.push_back(std::move(stop));
}

void AiDirector::setIdleHomeNode(std::string_view hunter, std::string_view node) {
    entityRecord(hunter).idleHomeNode = toLower(node);
}

const AiIdleAction* AiDirector::currentIdleAction(std::string_view entity) const {
    const AiEntity* record = findEntity(entity);
    if (!record)
        return nullptr;
    const AiIdleAction* best = nullptr;
    for (const AiIdleAction& action : record->idleActions)
        if (!best || action.priority < best->priority)
            best = &action;
    return best;
}

} // namespace Game
