/*
 * Keeps the engine's books on programs, entities, level variables and tasks. addProgram fills a
 * program's globals, binds its level variables by name and lists its index under its lower-cased
 * entity name in entityPrograms. The entity-facing calls look up those index lists and then act on
 * each listed program or on the tasks whose program index is in the list. Level variables are one
 * shared vector addressed through levelVarIndex, so programs naming the same variable share its
 * slot. Entity handles can be bound before or after a program is added, since both addProgram and
 * bindEntity copy the handle into programs.
 */
#include "Game/Script/engine.h"

#include <algorithm>
#include <cstdio>

namespace Game::Script {

namespace {

// Returns the named level variable's slot; only the first program to name it sets its initial
// value, and later ones reuse the slot whatever their own initial value is.
uint32_t findOrCreateLevelVar(Engine& engine, const std::string& name, const Value& initial) {
    auto it = engine.levelVarIndex.find(name);
    if (it != engine.levelVarIndex.end())
        return it->second;
    // The index is taken before push_back, so it is the position the new value lands at.
    auto index = static_cast<uint32_t>(engine.levelVars.size());
    engine.levelVarIndex.emplace(name, index);
    engine.levelVars.push_back(initial);
    return index;
}

} // namespace

uint32_t Engine::addProgram(Program program) {
    // Lower-cased so it matches the keys of entityHandles and entityPrograms, which the entity
    // calls also lower-case.
    program.entityName = toLower(program.entityName);
    // Globals are rebuilt from their types, so any values the program arrives with are dropped.
    program.globals.clear();
    for (const auto& type : program.globalTypes)
        program.globals.push_back(defaultValue(type));
    program.globalLevelVars.clear();
    // Only level programs share their globals: globalLevelVars[i] becomes the level slot of global
    // i, found by that global's name.
    if (program.entityType == "et_level") {
        for (size_t i = 0; i < program.globals.size(); ++i) {
            const std::string name = i < program.globalNames.size() ? program.globalNames[i] : std::string();
            program.globalLevelVars.push_back(findOrCreateLevelVar(*this, name, program.globals[i]));
        }
    }
    program.levelVarSlots.clear();
    // Declared level variables are bound for every program, whatever its entity type.
    for (size_t i = 0; i < program.levelVarNames.size(); ++i) {
        const std::string type = i < program.levelVarTypes.size() ? program.levelVarTypes[i] : std::string();
        program.levelVarSlots.push_back(
            findOrCreateLevelVar(*this, program.levelVarNames[i], defaultValue(type)));
    }
    // A handle bound earlier through bindEntity is taken; otherwise the entity stays 0 until
    // bindEntity names it.
    auto handle = entityHandles.find(program.entityName);
    program.entity = handle != entityHandles.end() ? handle->second : 0;
    program.disabled = false;
    program.removedScripts.clear();
    // Linked in place before the move; linkRoutine reads the program's constants and routines.
    for (Routine& routine : program.routines)
        linkRoutine(routine, program);
    // Nothing in this file erases programs, so this index, stored in entityPrograms and in tasks,
    // keeps naming the same program.
    auto index = static_cast<uint32_t>(programs.size());
    entityPrograms[program.entityName].push_back(index);
    programs.push_back(std::move(program));
    return index;
}

// Points into entityPrograms; null for an entity never listed. Later insertions into the map leave
// the pointer valid.
const std::vector<uint32_t>* Engine::programsOf(const std::string& entityName) const {
    auto it = entityPrograms.find(toLower(entityName));
    return it == entityPrograms.end() ? nullptr : &it->second;
}

// The handle is remembered for programs added later and written into every program already listed
// under the name.
void Engine::bindEntity(const std::string& entityName, uint32_t handle) {
    const std::string key = toLower(entityName);
    entityHandles[key] = handle;
    if (const auto* list = programsOf(key)) {
        for (uint32_t p : *list)
            programs[p].entity = handle;
    }
}

Task* Engine::createTask(uint32_t program, const std::string& scriptName, uint32_t routine) {
    // The refusal is printed only once per engine, since nothing here clears
    // m_refusedTaskReported.
    if (tasks.size() >= kMaxTasks) {
        if (!m_refusedTaskReported)
            std::fprintf(stderr, "[script] %zu tasks are running; %s:%s and further starts are refused\n",
                         tasks.size(), programs[program].entityName.c_str(), scriptName.c_str());
        m_refusedTaskReported = true;
        return nullptr;
    }
    auto task = std::make_unique<Task>();
    task->program = program;
    // This "entity:script" name is what removeScript compares against to find a handler's tasks.
    task->name = programs[program].entityName + ":" + scriptName;
    pushFrame(*task, program, routine);
    task->wakeTime = clock;
    tasks.push_back(std::move(task));
    // The Task lives on the heap, so this pointer stays valid when the tasks vector grows.
    return tasks.back().get();
}

// Starts one task per listed program that has an enabled script routine of that name; true when at
// least one task was created.
bool Engine::startScript(const std::string& entityName, const std::string& scriptName) {
    const auto* list = programsOf(entityName);
    if (!list)
        return false;
    const std::string script = toLower(scriptName);
    const std::vector<uint32_t> indices = *list; // starting a task never changes the list, but stay safe
    bool started = false;
    for (uint32_t p : indices) {
        const Program& program = programs[p];
        // removedScripts holds the lower-cased names given to stopScript, so a stopped handler
        // stays off until reviveEntityScripts clears them.
        if (program.disabled || program.removedScripts.count(script))
            continue;
        auto it = program.routineIndex.find(script);
        // An index past the routines, or a routine that is not a script, is skipped rather than
        // started.
        if (it == program.routineIndex.end() || it->second >= program.routines.size() ||
            !program.routines[it->second].isScript)
            continue;
        if (createTask(p, script, it->second))
            started = true;
    }
    return started;
}

// Makes the same checks as startScript without starting anything; it can answer true where
// startScript is refused by kMaxTasks.
bool Engine::hasHandler(const std::string& entityName, const std::string& scriptName) const {
    const auto* list = programsOf(entityName);
    if (!list)
        return false;
    const std::string script = toLower(scriptName);
    for (uint32_t p : *list) {
        const Program& program = programs[p];
        if (program.disabled || program.removedScripts.count(script))
            continue;
        auto it = program.routineIndex.find(script);
        if (it != program.routineIndex.end() && it->second < program.routines.size() &&
            program.routines[it->second].isScript)
            return true;
    }
    return false;
}

// Disables every program of the entity and flags its running tasks as stopped; the tasks stay in
// the list.
void Engine::killEntityScripts(const std::string& entityName) {
    const auto* list = programsOf(entityName);
    if (!list)
        return;
    for (uint32_t p : *list)
        programs[p].disabled = true;
    // Each task's program index is checked against the entity's whole list, so tasks of copied
    // programs under that name stop too.
    for (auto& task : tasks) {
        if (std::find(list->begin(), list->end(), task->program) != list->end())
            task->stopped = true;
    }
}

// Re-enables the programs and forgets stopScript's removals; tasks already stopped are not
// resumed.
void Engine::reviveEntityScripts(const std::string& entityName) {
    const auto* list = programsOf(entityName);
    if (!list)
        return;
    for (uint32_t p : *list) {
        programs[p].disabled = false;
        programs[p].removedScripts.clear();
    }
}

// Only the first program listed under the entity; -1 when the name is unknown or its list is
// empty.
int32_t Engine::findProgram(const std::string& entityName) const {
    const auto* list = programsOf(entityName);
    return list && !list->empty() ? static_cast<int32_t>(list->front()) : -1;
}

// Reads from the first program only; an unknown entity or name gives a default Value.
Value Engine::getGlobal(const std::string& entityName, const std::string& variableName) const {
    int32_t p = findProgram(entityName);
    if (p < 0)
        return {};
    const Program& program = programs[p];
    const std::string name = toLower(variableName);
    // The lowered name must equal a stored name exactly, and the loop stays within both lists, so
    // names beyond the globals are never matched.
    for (size_t i = 0; i < program.globalNames.size() && i < program.globals.size(); ++i) {
        if (program.globalNames[i] == name)
            return globalSlot(program, static_cast<uint32_t>(i));
    }
    return {};
}

// Writes through globalSlot, the same slot getGlobal reads; false when the entity or the name is
// not found.
bool Engine::setGlobal(const std::string& entityName, const std::string& variableName, const Value& value) {
    int32_t p = findProgram(entityName);
    if (p < 0)
        return false;
    Program& program = programs[p];
    const std::string name = toLower(variableName);
    for (size_t i = 0; i < program.globalNames.size() && i < program.globals.size(); ++i) {
        if (program.globalNames[i] == name) {
            globalSlot(program, static_cast<uint32_t>(i)) = value;
            return true;
        }
    }
    return false;
}

// The name is recorded on every listed program, so startScript and hasHandler skip the handler
// until reviveEntityScripts.
void Engine::stopScript(const std::string& entityName, const std::string& scriptName) {
    const auto* list = programsOf(entityName);
    if (!list)
        return;
    const std::string script = toLower(scriptName);
    for (uint32_t p : *list)
        programs[p].removedScripts.insert(script);
    removeScript(entityName, scriptName);
}

void Engine::removeScript(const std::string& entityName, const std::string& scriptName) {
    const auto* list = programsOf(entityName);
    if (!list)
        return;
    const std::string script = toLower(scriptName);
    for (uint32_t p : *list) {
        // createTask built the names from the lower-cased entity name and the lowered script name,
        // so the comparison ignores case in both.
        const std::string taskName = programs[p].entityName + ":" + script;
        for (auto& task : tasks) {
            if (task->program == p && task->name == taskName)
                task->stopped = true;
        }
    }
}

// Adds a new program per source program under the target name, with code and routines copied as
// they are and fresh globals.
bool Engine::cloneProgram(const std::string& sourceEntity, const std::string& targetEntity) {
    const auto* list = programsOf(sourceEntity);
    if (!list || list->empty())
        return false;
    const std::string target = toLower(targetEntity);
    // Copying an entity onto itself succeeds without adding anything.
    if (target == toLower(sourceEntity))
        return true; // it holds these programs already
    const std::vector<uint32_t> sources = *list;
    const auto held = entityPrograms.find(target);
    const size_t heldCount = held != entityPrograms.end() ? held->second.size() : 0;
    // Example: a target holding 60 programs and a source with 5 gives 65 > 64, so the copy is
    // refused and nothing is added.
    if (heldCount + sources.size() > kMaxEntityPrograms) {
        if (!m_refusedCopyReported)
            std::fprintf(
                stderr,
                "[script] %s has %zu programs; copying %s's onto it and further copies beyond the cap "
                "are refused\n",
                target.c_str(), heldCount, toLower(sourceEntity).c_str());
        m_refusedCopyReported = true;
        return false;
    }
    // Example: 4093 programs loaded and 5 to copy gives 4098 > 4096, refused in the same way.
    if (programs.size() + sources.size() > kMaxPrograms) {
        if (!m_refusedProgramReported)
            std::fprintf(stderr,
                         "[script] %zu programs are loaded; copying %s's onto %s and further copies beyond "
                         "the cap are refused\n",
                         programs.size(), toLower(sourceEntity).c_str(), target.c_str());
        m_refusedProgramReported = true;
        return false;
    }
    // Listed only once the copy is taken: a refused name leaves no entry behind.
    std::vector<uint32_t>& targetList = entityPrograms[target];
    auto handle = entityHandles.find(target);
    for (uint32_t p : sources) {
        // The copy keeps levelVarSlots and its linked steps, but is not passed through addProgram,
        // so globalLevelVars stays empty even for a level program.
        Program copy = programs[p];
        copy.entityName = target;
        copy.globals.clear();
        for (const auto& type : copy.globalTypes)
            copy.globals.push_back(defaultValue(type));
        copy.globalLevelVars.clear();
        // 0 when the target has no handle yet; a later bindEntity on the target fills it in.
        copy.entity = handle != entityHandles.end() ? handle->second : 0;
        copy.disabled = false;
        copy.removedScripts.clear();
        targetList.push_back(static_cast<uint32_t>(programs.size()));
        programs.push_back(std::move(copy));
    }
    return true;
}

// Collects, sorted and once each, every native name of any program that has neither a registered
// function testing true nor a non-script routine of that name in its own program.
std::vector<std::string> Engine::unboundNatives() const {
    std::set<std::string> names;
    for (const auto& program : programs) {
        for (const auto& name : program.nativeNames) {
            auto native = natives.find(name);
            if (native != natives.end() && native->second)
                continue;
            auto routine = program.routineIndex.find(name);
            if (routine != program.routineIndex.end() && routine->second < program.routines.size() &&
                !program.routines[routine->second].isScript)
                continue;
            names.insert(name);
        }
    }
    return {names.begin(), names.end()};
}

// Entities of level programs come first (pass 0), then the rest, each entity once in the order of
// its first program: programs door, level, door give level, door.
void Engine::startScriptForAll(const std::string& scriptName) {
    std::vector<std::string> order;
    std::set<std::string> seen;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& program : programs) {
            if ((program.entityType == "et_level") == (pass == 0) && seen.insert(program.entityName).second)
                order.push_back(program.entityName);
        }
    }
    for (const auto& name : order)
        startScript(name, scriptName);
}

// Lower-cased lookup; a default Value when the name is unknown or its index lies beyond levelVars.
Value Engine::getLevelVar(const std::string& name) const {
    auto it = levelVarIndex.find(toLower(name));
    return it != levelVarIndex.end() && it->second < levelVars.size() ? levelVars[it->second] : Value{};
}

} // namespace Game::Script
