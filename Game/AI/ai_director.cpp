/*
 * Keeps the AI organisation that level scripts declare: entity records, subpacks with their
 * members, goals and areas, goal definitions, leaders' enemy lists and area associations. Every
 * public method lower-cases the names it is given and goes through the private lookups, which read
 * a name-to-position index kept beside each list. Adding a record writes its index entry at the
 * list's current size just before the push, and removing records rebuilds the index. Every growth
 * passes through admits, which turns away additions past a cap and reports each kind of refusal
 * once. Queries read records without creating any; entity setters create the record they name,
 * while subpack and goal setters leave unknown names alone.
 */
#include "Game/AI/ai_director.h"

#include "Game/Script/value.h"

#include <algorithm>
#include <iostream>

namespace Game {

using Script::toLower;

namespace {

// A linear scan with exact comparison, so callers pass names that are already lower-cased.
bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Removes every copy of the name, not only the first; an absent name leaves the list unchanged.
void eraseAll(std::vector<std::string>& list, const std::string& name) {
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

// Null when the name has no index entry or the entry points past the list's end; otherwise a
// pointer into the list, valid until that list next grows or shrinks.
template <typename Record>
const Record* indexed(const std::vector<Record>& list, const std::unordered_map<std::string, size_t>& index,
                      const std::string& lower) {
    const auto found = index.find(lower);
    return found != index.end() && found->second < list.size() ? &list[found->second] : nullptr;
}

// Example: owner "pack1", size 128, what "goals" and name "g9" give "pack1 lists 128 goals; g9 and
// further entries beyond a list's cap are refused".
std::string listRefusal(const std::string& owner, size_t size, const char* what, const std::string& name) {
    return owner + " lists " + std::to_string(size) + " " + what + "; " + name +
           " and further entries beyond a list's cap are refused";
}

// Example: recordRefusal(256, "subpacks are recorded", "s9", "new subpacks") gives "256 subpacks
// are recorded; s9 and further new subpacks are refused".
std::string recordRefusal(size_t size, const char* state, const std::string& name, const char* further) {
    return std::to_string(size) + " " + state + "; " + name + " and further " + further + " are refused";
}

// The index of a list whose records are named by `key`; the first of equal names wins.
template <typename Record, typename Key>
void reindex(const std::vector<Record>& list, Key key, std::unordered_map<std::string, size_t>& index) {
    // Cleared first so that entries of erased records, and the old positions of records that moved
    // down, do not survive.
    index.clear();
    for (size_t i = 0; i < list.size(); ++i)
        index.emplace(list[i].*key, i);
}

} // namespace

// describe is only called when a refusal is printed, so accepted additions and repeated refusals
// build no message text.
template <typename Describe>
bool AiDirector::admits(Refusal kind, size_t size, size_t cap, Describe describe) {
    // Example: with cap 128, a list of 127 entries admits one more; at 128 every further addition
    // is refused.
    if (size < cap)
        return true;
    // One flag per kind, never reset, not even by clear; goals, areas, enemies, idle actions and
    // patrol stops all share the ListEntry flag, so only the first full list among them is
    // reported.
    bool& reported = m_reported[size_t(kind)];
    if (!reported)
        std::cerr << "[ai] " << describe() << "\n";
    reported = true;
    return false;
}

bool AiDirector::appendName(std::vector<std::string>& list, const std::string& name, const std::string& owner,
                            const char* what) {
    // An already listed name counts as success without a cap check, so re-adding a name to a full
    // list still returns true.
    if (contains(list, name))
        return true;
    if (!admits(Refusal::ListEntry, list.size(), kMaxListEntries,
                [&] { return listRefusal(owner, list.size(), what, name); }))
        return false;
    list.push_back(name);
    return true;
}

// --- Entities ---

const AiEntity* AiDirector::entityNamed(const std::string& lower) const {
    return indexed(entities, m_entityIndex, lower);
}

AiEntity* AiDirector::keptEntityRecord(const std::string& lower) {
    if (AiEntity* found = const_cast<AiEntity*>(entityNamed(lower)))
        return found;
    if (!admits(Refusal::Entity, entities.size(), kMaxEntities, [&] {
            return recordRefusal(entities.size(), "entities are recorded", lower, "new entities");
        }))
        return nullptr;
    // The index entry takes the current size, which is the position emplace_back gives the new
    // record; that emplace_back may reallocate entities and invalidate earlier AiEntity pointers.
    m_entityIndex.emplace(lower, entities.size());
    AiEntity& created = entities.emplace_back();
    created.name = lower;
    return &created;
}

AiEntity& AiDirector::entityRecord(std::string_view name) {
    std::string lower = toLower(name);
    if (AiEntity* kept = keptEntityRecord(lower))
        return *kept;
    // A refused name gets the scratch record, reset on each use so that writes made for an earlier
    // refused name do not carry over; it is never indexed, so findEntity never returns it and
    // whatever is written is lost.
    m_scratchEntity = {};
    // The name is kept so that refusal lines built from record.name, as in setIdleAction, still
    // name the entity.
    m_scratchEntity.name = std::move(lower);
    return m_scratchEntity;
}

// Never creates a record, unlike entityRecord.
AiEntity* AiDirector::findEntity(std::string_view name) {
    return const_cast<AiEntity*>(entityNamed(toLower(name)));
}

const AiEntity* AiDirector::findEntity(std::string_view name) const {
    return entityNamed(toLower(name));
}

// This setter and those below create the record when the name is new: setBlind("Guard1", true) on
// an unknown name adds entity "guard1" with blind set and every other field at its default.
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
    // Marks the direction as set, since the default (0, 0, -1) would otherwise be
    // indistinguishable from an explicit one.
    record.hasIdleDirection = true;
}

// The looked-at name is stored lower-cased, the same form entity records use.
void AiDirector::setLookAtEntity(std::string_view hunter, std::string_view entity) {
    entityRecord(hunter).lookAtEntity = toLower(entity);
}

// --- Leaders and enemies ---

const AiLeaderEnemies* AiDirector::leaderNamed(const std::string& lower) const {
    return indexed(leaderEnemies, m_leaderIndex, lower);
}

void AiDirector::addLeaderEnemy(std::string_view leader, std::string_view enemy) {
    const std::string lowerLeader = toLower(leader);
    // A known leader gains the enemy only through appendName: a repeated enemy is ignored and the
    // 129th distinct one is refused.
    if (auto* entry = const_cast<AiLeaderEnemies*>(leaderNamed(lowerLeader))) {
        appendName(entry->enemies, toLower(enemy), lowerLeader, "enemies");
        return;
    }
    // A new leader counts against kMaxLeaders even though its list starts with just this one
    // enemy.
    if (!admits(Refusal::Leader, leaderEnemies.size(), kMaxLeaders, [&] {
            return recordRefusal(leaderEnemies.size(), "leaders have enemies recorded", lowerLeader,
                                 "new leaders");
        }))
        return;
    // As in keptEntityRecord, the index entry takes the position push_back is about to fill.
    m_leaderIndex.emplace(lowerLeader, leaderEnemies.size());
    leaderEnemies.push_back({lowerLeader, {toLower(enemy)}});
}

// The leader's entry stays even when its list becomes empty, and isPlayerEnemy then answers false
// for that leader's entities.
void AiDirector::removeLeaderEnemy(std::string_view leader, std::string_view enemy) {
    if (auto* entry = const_cast<AiLeaderEnemies*>(leaderNamed(toLower(leader))))
        eraseAll(entry->enemies, toLower(enemy));
}

// Adds every entity whose leader field names packLeader; that field is never cleared, so entities
// that have since left that leader's subpacks are added too.
void AiDirector::addPackAsLeaderEnemies(std::string_view leader, std::string_view packLeader) {
    const std::string lowerPackLeader = toLower(packLeader);
    // addLeaderEnemy never adds entity records, so the walk over `entities` stays valid.
    for (const AiEntity& record : entities)
        if (record.leader == lowerPackLeader)
            addLeaderEnemy(leader, record.name);
}

// False when the leader has no enemy list at all.
bool AiDirector::isEnemy(std::string_view leader, std::string_view entity) const {
    const AiLeaderEnemies* entry = leaderNamed(toLower(leader));
    return entry && contains(entry->enemies, toLower(entity));
}

bool AiDirector::isPlayerEnemy(std::string_view entity) const {
    const AiEntity* record = findEntity(entity);
    // Unknown entities count as enemies, and hostages never do.
    if (!record)
        return true;
    if (record->hostage)
        return false;
    // An entity with no subpack leader answers as its own leader. Example: "guard" with leader
    // "boss", where boss's enemies are {"rival"}, is not a player enemy; if boss has no enemy
    // list, guard is one.
    const std::string& leader = record->leader.empty() ? record->name : record->leader;
    const AiLeaderEnemies* entry = leaderNamed(leader);
    return !entry || contains(entry->enemies, "player");
}

// m_reported and the scratch record are left as they are, so a kind of refusal already reported
// stays silent after clear.
void AiDirector::clear() {
    entities.clear();
    goalDefinitions.clear();
    subpacks.clear();
    areaAssociations.clear();
    leaderEnemies.clear();
    m_entityIndex.clear();
    m_subpackIndex.clear();
    m_goalIndex.clear();
    m_leaderIndex.clear();
}

// --- Subpacks ---

const AiSubpack* AiDirector::subpackNamed(const std::string& lower) const {
    return indexed(subpacks, m_subpackIndex, lower);
}

// Needed after subpacks are erased, because the later ones move down and their recorded positions
// go stale.
void AiDirector::reindexSubpacks() {
    reindex(subpacks, &AiSubpack::name, m_subpackIndex);
}

AiSubpack* AiDirector::findSubpack(std::string_view subpack) {
    return const_cast<AiSubpack*>(subpackNamed(toLower(subpack)));
}

const AiSubpack* AiDirector::findSubpack(std::string_view subpack) const {
    return subpackNamed(toLower(subpack));
}

AiSubpack* AiDirector::keptSubpack(std::string_view leader, std::string_view subpack) {
    const std::string lower = toLower(subpack);
    // An existing subpack is returned unchanged: its leader stays the one it was created with,
    // whatever leader is passed now.
    if (AiSubpack* found = const_cast<AiSubpack*>(subpackNamed(lower)))
        return found;
    if (!admits(Refusal::Subpack, subpacks.size(), kMaxSubpacks, [&] {
            return recordRefusal(subpacks.size(), "subpacks are recorded", lower, "new subpacks");
        }))
        return nullptr;
    m_subpackIndex.emplace(lower, subpacks.size());
    AiSubpack& created = subpacks.emplace_back();
    created.name = lower;
    created.leader = toLower(leader);
    return &created;
}

void AiDirector::addSubpack(std::string_view leader, std::string_view subpack) {
    keptSubpack(leader, subpack);
    // The leader is marked even when the subpack was refused; this may add an entity record and
    // reallocate entities.
    entityRecord(leader).isLeader = true;
}

void AiDirector::removeSubpack(std::string_view, std::string_view subpack) {
    const std::string lower = toLower(subpack);
    if (!subpackNamed(lower))
        return;
    // Members lose only their subpack field; their leader field stays.
    for (AiEntity& record : entities)
        if (record.subpack == lower)
            record.subpack.clear();
    std::erase_if(subpacks, [&](const AiSubpack& s) { return s.name == lower; });
    reindexSubpacks();
}

// Compares with the leader stored when the subpack was created.
bool AiDirector::leaderHasSubpack(std::string_view leader, std::string_view subpack) const {
    const AiSubpack* found = findSubpack(subpack);
    return found && found->leader == toLower(leader);
}

// No effect on an unknown subpack, as with the setters that follow; the leader argument is
// ignored.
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
    // Looked up again because addSubpack returns nothing; null means the subpack was refused at
    // its cap.
    AiSubpack* joined = findSubpack(subpack);
    // A member always has a record, which caps the members of all subpacks together.
    AiEntity* record = joined ? keptEntityRecord(lowerHunter) : nullptr;
    // keptEntityRecord is used instead of entityRecord so a refused hunter is left out rather than
    // joining through the scratch record; it is fetched after addSubpack, whose entityRecord call
    // may have moved entities.
    if (!record)
        return;
    // Removing the hunter from every subpack keeps it a member of at most one, the one its subpack
    // field names; rejoining the same subpack moves it to the end of members.
    for (AiSubpack& each : subpacks)
        eraseAll(each.members, lowerHunter);
    joined->members.push_back(lowerHunter);
    // The leader given here is used, which can differ from the leader stored on an existing
    // subpack.
    record->leader = toLower(leader);
    record->subpack = joined->name;
}

void AiDirector::removeHunterFromSubpack(std::string_view, std::string_view subpack,
                                         std::string_view hunter) {
    const std::string lowerSubpack = toLower(subpack);
    const std::string lowerHunter = toLower(hunter);
    if (AiSubpack* found = findSubpack(lowerSubpack))
        eraseAll(found->members, lowerHunter);
    // Creates the hunter's record when unknown. The subpack field is cleared only when it names
    // this subpack, so removing a hunter from a subpack it is not in leaves its membership alone.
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
    // The index is 1-based. Example with members {"a", "b"}: 1 gives "a", 2 gives "b", while 0, 3
    // or a negative index give an empty string, as does an unknown subpack.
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
    // -1 for an entity in no subpack, the same value a subpack holds until setCombatType.
    return found ? found->combatType : -1;
}

// --- Goals of a subpack ---

void AiDirector::addGoalToSubpack(std::string_view leader, std::string_view subpack, std::string_view goal) {
    // Creates the subpack and marks the leader when needed; the goal need not be defined yet,
    // since currentGoal skips names without a definition.
    addSubpack(leader, subpack);
    if (AiSubpack* found = findSubpack(subpack))
        appendName(found->goals, toLower(goal), found->name, "goals");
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
    return indexed(goalDefinitions, m_goalIndex, lower);
}

void AiDirector::reindexGoals() {
    reindex(goalDefinitions, &AiGoalDefinition::name, m_goalIndex);
}

void AiDirector::defineGoal(AiGoalDefinition definition) {
    // Name, node and target are lower-cased; entity is kept as given.
    definition.name = toLower(definition.name);
    definition.node = toLower(definition.node);
    definition.target = toLower(definition.target);
    // Redefining a name replaces the whole definition in place: its list position and index entry
    // stay, and any crouch or aim set earlier is overwritten by the new values.
    if (auto* existing = const_cast<AiGoalDefinition*>(goalNamed(definition.name))) {
        *existing = std::move(definition);
        return;
    }
    if (!admits(Refusal::Goal, goalDefinitions.size(), kMaxGoalDefinitions, [&] {
            return recordRefusal(goalDefinitions.size(), "goals are defined", definition.name, "new goals");
        }))
        return;
    m_goalIndex.emplace(definition.name, goalDefinitions.size());
    goalDefinitions.push_back(std::move(definition));
}

const AiGoalDefinition* AiDirector::findGoalDefinition(std::string_view goal) const {
    return goalNamed(toLower(goal));
}

void AiDirector::deleteGoalDefinition(std::string_view goal) {
    const std::string lower = toLower(goal);
    if (goalNamed(lower)) {
        std::erase_if(goalDefinitions, [&](const AiGoalDefinition& g) { return g.name == lower; });
        reindexGoals();
    }
    // Subpack goal lists are purged even when no definition existed, so the name stops being
    // listed anywhere.
    for (AiSubpack& subpack : subpacks)
        eraseAll(subpack.goals, lower);
}

// No effect on an undefined goal; a later defineGoal of the same name overwrites the value.
void AiDirector::setGoalCrouch(std::string_view goal, bool value) {
    if (auto* definition = const_cast<AiGoalDefinition*>(goalNamed(toLower(goal))))
        definition->crouch = value;
}

void AiDirector::setGoalAim(std::string_view goal, bool value) {
    if (auto* definition = const_cast<AiGoalDefinition*>(goalNamed(toLower(goal))))
        definition->aim = value;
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
        // A HuntEnemy goal is returned at once, ahead of any later goal, only when alerted or the
        // subpack stays in hunt; otherwise it is never a candidate.
        if (definition->type == AiGoalType::HuntEnemy) {
            if (alerted || subpack->stayInHuntEnemy)
                return definition;
            continue;
        }
        // Strict < keeps the earliest of equal priorities. Example: goals {"patrol" priority 2,
        // "hunt" HuntEnemy, "guard" priority 1} give guard when not alerted and hunt when alerted.
        if (!best || definition->priority < best->priority)
            best = definition;
    }
    return best;
}

// --- Areas ---

void AiDirector::addSubpackArea(std::string_view subpack, std::string_view area) {
    if (AiSubpack* found = findSubpack(subpack))
        appendName(found->areas, toLower(area), found->name, "areas");
}

void AiDirector::copySubpackAreas(std::string_view from, std::string_view to) {
    const AiSubpack* source = findSubpack(from);
    AiSubpack* target = findSubpack(to);
    // An unknown subpack on either side, or a copy onto itself, changes nothing.
    if (!source || !target || source == target)
        return;
    // Areas already in the target are skipped by appendName; copying stops at the first refusal,
    // keeping the areas copied before it.
    for (const std::string& area : source->areas)
        if (!appendName(target->areas, area, target->name, "areas"))
            return;
}

void AiDirector::associateArea(std::string_view activeArea, std::string_view playerArea) {
    const std::string active = toLower(activeArea);
    const std::string player = toLower(playerArea);
    // No duplicate check: the same pair given twice takes two slots toward the cap.
    if (admits(Refusal::AreaAssociation, areaAssociations.size(), kMaxAreaAssociations, [&] {
            return recordRefusal(areaAssociations.size(), "area associations are recorded",
                                 active + " with " + player, "associations");
        }))
        areaAssociations.push_back({active, player});
}

void AiDirector::clearAreaAssociations() {
    areaAssociations.clear();
}

// --- Idle settings ---

void AiDirector::setIdleAction(std::string_view hunter, AiIdleAction action) {
    AiEntity& record = entityRecord(hunter);
    std::vector<AiIdleAction>& actions = record.idleActions;
    // Any action of the same kind is removed before the cap check, so replacing an action never
    // fails on a full list; on the scratch record nothing is kept.
    std::erase_if(actions, [&](const AiIdleAction& a) { return a.kind == action.kind; });
    if (admits(Refusal::ListEntry, actions.size(), kMaxListEntries, [&] {
            return listRefusal(record.name, actions.size(), "idle actions",
                               "kind " + std::to_string(action.kind));
        }))
        actions.push_back(std::move(action));
}

void AiDirector::cancelIdleAction(std::string_view hunter, int32_t kind) {
    // Creates the entity's record when unknown, even though there is then nothing to cancel.
    std::erase_if(entityRecord(hunter).idleActions, [&](const AiIdleAction& a) { return a.kind == kind; });
}

void AiDirector::addIdlePatrolStop(std::string_view hunter, AiPatrolStop stop) {
    // Stops keep call order and duplicates are allowed; only the node is lower-cased.
    stop.node = toLower(stop.node);
    AiEntity& record = entityRecord(hunter);
    if (admits(Refusal::ListEntry, record.patrolStops.size(), kMaxListEntries, [&] {
            return listRefusal(record.name, record.patrolStops.size(), "patrol stops", stop.node);
        }))
        record.patrolStops.push_back(std::move(stop));
}

void AiDirector::setIdleHomeNode(std::string_view hunter, std::string_view node) {
    entityRecord(hunter).idleHomeNode = toLower(node);
}

const AiIdleAction* AiDirector::currentIdleAction(std::string_view entity) const {
    const AiEntity* record = findEntity(entity);
    if (!record)
        return nullptr;
    // Lowest priority wins and the earliest among equals; null for an unknown entity or one
    // without idle actions.
    const AiIdleAction* best = nullptr;
    for (const AiIdleAction& action : record->idleActions)
        if (!best || action.priority < best->priority)
            best = &action;
    return best;
}

} // namespace Game
