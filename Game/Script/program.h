#pragma once

#include "Game/Script/value.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Game::Script {

enum class Opcode : uint8_t {
    PushConst = 0,
    Load = 1,
    Store = 2,
    GetField = 3,
    SetField = 4,
    PushRef = 5,
    Neg = 6,
    Not = 7,
    Add = 8,
    Sub = 9,
    Mul = 10,
    Div = 11,
    IntDiv = 12,
    Mod = 13,
    And = 14,
    Or = 15,
    Eq = 16,
    Ne = 17,
    Lt = 18,
    Gt = 19,
    Le = 20,
    Ge = 21,
    Jump = 22,
    JumpIfFalse = 23,
    CallNative = 24,
    Call = 25,
    Return = 26,
    Pop = 27,
};

struct Instruction {
    Opcode opcode = Opcode::PushConst;
    Scope scope = Scope::Local;
    uint8_t field = 0; // vector component 0..3
    int32_t operand = 0;
    int32_t count = 0; // argument count of calls
    int32_t line = 0;  // source line for error reports
};

// A run of instructions starting with a Load that the machine computes in one step, without the
// stack: Load, then Load or PushConst, then one of + - * / and the six comparisons, followed by a
// JumpIfFalse (CompareJump), a Store (OperateStore, also taking a directly following Jump), a Call
// of one argument (OperateCall: the result becomes the called routine's first local) or none of
// them (Operate, the result is pushed). A Store into a function's result whose Return follows,
// directly or through a Jump, returns in the same step (OperateReturn, target is the Return's index;
// see linkRoutine). Found once per routine when its program is added.
enum class FusedShape : uint8_t {
    None = 0,
    Operate,
    CompareJump,
    OperateStore,
    OperateStoreJump,
    OperateCall,
    OperateReturn
};

// Where a fused operand comes from: the three scopes, or the program's constants.
enum class OperandSource : uint8_t { Local = 0, Global = 1, Level = 2, Constant = 3 };

struct FusedStep {
    FusedShape shape = FusedShape::None;
    Opcode op = Opcode::Add;
    OperandSource leftSource = OperandSource::Local;
    OperandSource rightSource = OperandSource::Local;
    Scope storeScope = Scope::Local;
    uint8_t length = 0; // instructions covered
    // Non-zero when the step has only locals, globals and number constants as operands and a
    // comparison as condition or + - * (and / where the result is pushed or stored) as operation:
    // names the specialised form (see fastFusedKind). A Real constant or a / is only taken by the
    // forms that compute reals.
    uint8_t fast = 0;
    bool realImmediate = false; // the right operand is a Real constant
    uint32_t left = 0, right = 0;
    uint32_t store = 0;  // Store's slot
    uint32_t target = 0; // JumpIfFalse's or the closing Jump's target
    // The right operand of a fast step when it is a number constant: an Integer in immediate, a Real
    // in realValue (realImmediate).
    union {
        int64_t immediate = 0;
        double realValue;
    };
};

// Small, so that the dispatch loop finds a step's entry with a shift.
static_assert(sizeof(void*) != 8 || sizeof(FusedStep) == 32);

// The specialised form of a fast fused step: its shape, operation and whether the right operand is
// an Integer constant.
constexpr uint8_t fastFusedKind(FusedShape shape, Opcode op, bool immediate) {
    return static_cast<uint8_t>(
        32 + (static_cast<int>(shape) * 16 + static_cast<int>(op) - static_cast<int>(Opcode::Add)) * 2 +
        (immediate ? 1 : 0));
}

// What the interpreter does for one instruction, numbered densely so that it dispatches through one
// small table. General runs the instruction with the full rules (the opcodes without a step of their
// own and unknown ones); FusedLoad starts a fused step without a fast form; JumpOut and JumpIfFalseOut
// jump past the routine's end; Guard closes the routine (reaching it is running off its end);
// LoadArgument is a PushRef whose variable a call reads by value with nothing run in between that
// could change it (see linkRoutine); StoreReturn is a Store into a function's result followed by its Return,
// directly or through a Jump; AddStore to DivStore are + - * or / followed by a plain Store into a
// local or global, whose scope and slot they take (the Store stays a step of its own for whatever
// jumps to it); the Top steps are a PushConst (Immediate) or a Load followed by + - * or /,
// which combine the stack's top with the constant or variable in place; the rest after Guard are the
// fast fused steps, by shape, operation and a number constant as right operand.
// clang-format off
#define TAVOMIRE_FAST_STEP_KINDS(X, shape, op) X(shape##op) X(shape##op##Immediate)
#define TAVOMIRE_STEP_KINDS(X)                                                                          \
    X(General) X(PushConst) X(Load) X(LoadArgument) X(Store) X(StoreReturn)                             \
    X(Add) X(Sub) X(Mul) X(Div) X(Eq) X(Ne) X(Lt) X(Gt) X(Le) X(Ge)                                     \
    X(AddStore) X(SubStore) X(MulStore) X(DivStore) X(PushRef)                                          \
    X(Jump) X(JumpIfFalse) X(Call) X(Return) X(CallNative) X(FusedLoad) X(JumpOut) X(JumpIfFalseOut)    \
    X(Guard)                                                                                            \
    TAVOMIRE_FAST_STEP_KINDS(X, Top, Add) TAVOMIRE_FAST_STEP_KINDS(X, Top, Sub)                         \
    TAVOMIRE_FAST_STEP_KINDS(X, Top, Mul) TAVOMIRE_FAST_STEP_KINDS(X, Top, Div)                         \
    TAVOMIRE_FAST_STEP_KINDS(X, CompareJump, Eq) TAVOMIRE_FAST_STEP_KINDS(X, CompareJump, Ne)           \
    TAVOMIRE_FAST_STEP_KINDS(X, CompareJump, Lt) TAVOMIRE_FAST_STEP_KINDS(X, CompareJump, Gt)           \
    TAVOMIRE_FAST_STEP_KINDS(X, CompareJump, Le) TAVOMIRE_FAST_STEP_KINDS(X, CompareJump, Ge)           \
    TAVOMIRE_FAST_STEP_KINDS(X, Operate, Add) TAVOMIRE_FAST_STEP_KINDS(X, Operate, Sub)                 \
    TAVOMIRE_FAST_STEP_KINDS(X, Operate, Mul) TAVOMIRE_FAST_STEP_KINDS(X, Operate, Div)                 \
    TAVOMIRE_FAST_STEP_KINDS(X, OperateStore, Add) TAVOMIRE_FAST_STEP_KINDS(X, OperateStore, Sub)       \
    TAVOMIRE_FAST_STEP_KINDS(X, OperateStore, Mul) TAVOMIRE_FAST_STEP_KINDS(X, OperateStore, Div)       \
    TAVOMIRE_FAST_STEP_KINDS(X, OperateStoreJump, Add) TAVOMIRE_FAST_STEP_KINDS(X, OperateStoreJump, Sub) \
    TAVOMIRE_FAST_STEP_KINDS(X, OperateStoreJump, Mul) TAVOMIRE_FAST_STEP_KINDS(X, OperateStoreJump, Div) \
    TAVOMIRE_FAST_STEP_KINDS(X, OperateCall, Add) TAVOMIRE_FAST_STEP_KINDS(X, OperateCall, Sub)         \
    TAVOMIRE_FAST_STEP_KINDS(X, OperateCall, Mul)                                                       \
    TAVOMIRE_FAST_STEP_KINDS(X, OperateReturn, Add) TAVOMIRE_FAST_STEP_KINDS(X, OperateReturn, Sub)     \
    TAVOMIRE_FAST_STEP_KINDS(X, OperateReturn, Mul)
// clang-format on

#define TAVOMIRE_STEP_KIND_NAME(name) name,
enum class StepKind : uint8_t { TAVOMIRE_STEP_KINDS(TAVOMIRE_STEP_KIND_NAME) Count };
#undef TAVOMIRE_STEP_KIND_NAME

// The step kind of a fast fused step (see FusedStep::fast).
StepKind fastStepKind(FusedShape shape, Opcode op, bool immediate);
// The step kind of a Top step: + - * or / with a constant (immediate) or a variable.
StepKind topStepKind(Opcode op, bool immediate);

// One instruction as the interpreter runs it, made from the routine's code when its program is added.
struct Step {
    StepKind kind = StepKind::General;
    Scope scope = Scope::Local;
    uint8_t field = 0;
    int32_t operand = 0;
    int32_t count = 0; // a call's argument count; for StoreReturn, the index of the Return it reaches
    // Instructions from this one to the next that can leave the straight line (a jump, call, return,
    // native call or the closing guard), both counted: a slice charges them all on arriving here.
    uint32_t run = 0;
};

// What a call of the routine sets up: its locals' kinds (a local starts as the value of its kind with
// every payload zero, see defaultValue) and how many of them the arguments fill.
struct CallPlan {
    std::vector<ValueKind> localKinds;
    uint32_t boundParams = 0; // parameters that are locals too
    // The first parameter is an Integer local: a one-argument call with an Integer binds it by
    // writing the number (see FusedShape::OperateCall).
    bool integerFirstParam = false;
};

struct Routine {
    std::string name;
    bool isScript = false;  // a handler, startable by name
    bool hasResult = false; // a function: Return yields the local at resultSlot
    bool defined = false;   // its body was compiled
    int32_t paramCount = 0;
    std::vector<bool> byRef;
    std::vector<std::string> localTypes; // parameters first
    uint32_t resultSlot = 0;
    std::vector<Instruction> code;
    // Made when its program is added (see linkRoutine); empty until then.
    std::vector<FusedStep> fused; // one per instruction of code
    std::vector<Step> steps;      // one per instruction of code, then the guard
    CallPlan callPlan;
};

// Finds the fused steps of a routine's code (see FusedStep).
std::vector<FusedStep> findFusedSteps(const std::vector<Instruction>& code,
                                      const std::vector<Value>& constants);

struct Program {
    std::string name;
    std::string entityName; // lower-cased
    std::string entityType;
    std::vector<Value> constants;
    std::vector<std::string> nativeNames;
    std::vector<std::string> levelVarNames;
    std::vector<std::string> levelVarTypes;
    std::vector<std::string> globalTypes;
    std::vector<std::string> globalNames;
    std::vector<Routine> routines;
    std::unordered_map<std::string, uint32_t> routineIndex;
    std::vector<Value> globals;
    std::vector<uint32_t> levelVarSlots;   // engine level-variable index per Level slot
    std::vector<uint32_t> globalLevelVars; // engine level-variable index per global (level program only)
    uint32_t entity = 0;
    bool disabled = false;
    std::unordered_set<std::string> removedScripts;
};

// Makes what the interpreter runs a routine from (fused steps, steps and call plan) out of its code.
void linkRoutine(Routine& routine, const Program& program);

// Text of an opcode, for disassembly and diagnostics.
const char* opcodeName(Opcode op);

} // namespace Game::Script
