#pragma once

#include "Game/Script/constants.h"
#include "Game/Script/native_call.h"
#include "Game/Script/program.h"
#include "Game/Script/qls_file.h"
#include "Game/Script/task.h"
#include "Game/Script/value.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Game::Script {

// Runs a level's compiled scripts as cooperative tasks and is the scripts' interface to the game.
class Engine {
public:
    static constexpr uint32_t kSliceInstructions = 50000;
    static constexpr size_t kMaxFrames = 257;
    static constexpr int kMaxReferenceHops = 16;
    // Tasks created during one update pass that may run in that pass; the rest wait for the next.
    static constexpr size_t kMaxNewTasksPerUpdate = 1000;
    // Tasks alive at once; a start beyond it is refused, so handlers that start themselves cannot
    // grow the task list without end.
    static constexpr size_t kMaxTasks = 4096;
    // Programs one entity may hold; a copy beyond it is refused, so scripts that copy programs in a
    // loop cannot grow the program list without end.
    static constexpr size_t kMaxEntityPrograms = 64;
    // Programs of the whole level, copies included; a copy beyond it is refused, so copies onto ever
    // new names cannot grow the program list without end either.
    static constexpr size_t kMaxPrograms = 4096;
    // Longest string a script can build with Add.
    static constexpr size_t kMaxStringBytes = 65536;

    std::vector<Program> programs;
    std::unordered_map<std::string, std::vector<uint32_t>> entityPrograms;
    std::vector<Value> levelVars;
    std::unordered_map<std::string, uint32_t> levelVarIndex;
    // Changed through registerNative and registerBuiltins only: calls keep what a name finds until then.
    std::unordered_map<std::string, NativeFunction> natives;
    std::unordered_map<std::string, uint32_t> entityHandles;
    std::vector<std::unique_ptr<Task>> tasks;
    std::vector<std::string> failedPrograms;
    std::set<std::string> reportedNatives;
    double clock = 0.0;
    ConstantTable constants;

    // Adds a built program: fills its globals, binds its level variables by name (creating those
    // that do not exist yet), takes its entity's handle and lists it under its entity.
    uint32_t addProgram(Program program);

    // Compiles one source text for an entity and adds it; a failure is recorded and reported.
    bool compileProgram(const std::string& entityName, const std::string& source,
                        const ConstantTable& scriptConstants);
    // Compiles every record with source text, registers the builtins and prints the totals.
    void compileAll(const std::vector<Assets::QlsFile::Script>& records,
                    const ConstantTable& scriptConstants);
    bool compileOne(const std::string& entityName, const std::string& source,
                    const ConstantTable& scriptConstants);

    // Entity interface. Names are lower-cased here.
    void bindEntity(const std::string& entityName, uint32_t handle);
    bool startScript(const std::string& entityName, const std::string& scriptName);
    bool hasHandler(const std::string& entityName, const std::string& scriptName) const;
    void killEntityScripts(const std::string& entityName);
    void reviveEntityScripts(const std::string& entityName);
    int32_t findProgram(const std::string& entityName) const;
    Value getGlobal(const std::string& entityName, const std::string& variableName) const;
    bool setGlobal(const std::string& entityName, const std::string& variableName, const Value& value);
    // Stops the handler's tasks and keeps it from starting again until revived.
    void stopScript(const std::string& entityName, const std::string& scriptName);
    // Stops the handler's tasks only.
    void removeScript(const std::string& entityName, const std::string& scriptName);
    bool cloneProgram(const std::string& sourceEntity, const std::string& targetEntity);
    std::vector<std::string> unboundNatives() const;
    void startScriptForAll(const std::string& scriptName);
    Value getLevelVar(const std::string& name) const;

    // Natives.
    void registerNative(const std::string& name, NativeFunction function);
    void registerBuiltins();

    // Advances the script clock and gives every due task a slice.
    void update(double dt);

    // Interpreter pieces.
    void runTask(Task& task);
    void callRoutine(Task& task, uint32_t routineIndex, uint32_t argCount);
    Value callNative(Task& task, uint32_t nameIndex, uint32_t argCount);
    Value& resolveSlot(Task& task, Scope scope, uint32_t slot, uint32_t depth);
    Value deref(Task& task, Value value);
    Value popValue(Task& task);
    Value& globalSlot(Program& program, uint32_t slot);
    const Value& globalSlot(const Program& program, uint32_t slot) const;
    // The variable a Reference finally names, following up to 16 references; null when a step
    // cannot be resolved. Used for write-back from natives.
    Value* findVariable(Task& task, const RefLocation& location);

private:
    Value& resolveVariable(Task& task, Scope scope, uint32_t slot, uint32_t depth);
    void execute(Task& task, Instruction ins);
    void returnFromRoutine(Task& task);
    bool enterRoutine(Task& task, const Routine& routine, uint32_t routineIndex, int32_t count);
    bool enterWithInteger(Task& task, const Routine& routine, uint32_t routineIndex, int64_t argument);
    void runSteps(Task& task, uint32_t budget);
    void runCounted(Task& task, uint32_t budget);
    Program* runnableProgram(Task& task);
    const Value* referencedVariable(Task& task, const Value& reference);
    void followReferences(NativeCall& call, Value* args);
    bool referencesResolvable(Task& task, const Routine& routine, const Value* args, size_t count);
    void bindArguments(Task& task, const Routine& routine, Value* args, Value* locals, size_t count);
    void reportError(Task& task, const char* message);
    const std::vector<uint32_t>* programsOf(const std::string& entityName) const;
    Task* createTask(uint32_t program, const std::string& scriptName, uint32_t routine);
    // The kinds of a routine's locals, from its call plan.
    const std::vector<ValueKind>& localKinds(uint32_t program, uint32_t routine);
    // Adds a frame for the routine with its locals at their defaults.
    void pushFrame(Task& task, uint32_t program, uint32_t routine);
    void applyPendingNatives();

    // The functions a program's native names find, looked up again whenever a registration may
    // have changed what they find (m_nativeGeneration).
    struct NativeLookup {
        uint64_t generation = 0;
        std::vector<const NativeFunction*> functions; // null for a name that finds nothing
    };
    // The function a program's native name finds; null when it finds none.
    const NativeFunction* boundNative(uint32_t program, uint32_t nameIndex) {
        if (program < m_nativeLookups.size()) {
            const NativeLookup& lookup = m_nativeLookups[program];
            if (lookup.generation == m_nativeGeneration && nameIndex < lookup.functions.size())
                return lookup.functions[nameIndex];
        }
        return lookUpNatives(program, nameIndex);
    }
    const NativeFunction* lookUpNatives(uint32_t program, uint32_t nameIndex);
    uint64_t m_nativeGeneration = 1;
    std::vector<NativeLookup> m_nativeLookups; // one per program, made when it first calls a native
    // Reused lists of argument locations, one per depth of native calls, so that native calls
    // allocate nothing once warm.
    std::vector<std::vector<std::optional<RefLocation>>> m_nativeRefs;
    // Natives running now; a registration that would replace one of them waits until they return.
    int m_nativeDepth = 0;
    std::vector<std::pair<std::string, NativeFunction>> m_pendingNatives;
    bool m_refusedTaskReported = false;
    bool m_refusedCopyReported = false;
    bool m_refusedProgramReported = false;
};

} // namespace Game::Script
