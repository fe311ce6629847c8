/*
 * Turns a routine's instructions into the steps the interpreter dispatches on. findFusedSteps
 * recognises short runs of a Load, a second operand and an operation, sometimes with a jump, call
 * or store, and records each as a FusedStep at the index where it begins; markFast then gives a
 * specialised kind to those whose operands are locals, globals or number constants. linkRoutine
 * builds one Step per instruction plus a closing Guard, rewrites single steps into Top,
 * LoadArgument, StoreReturn and operation-with-Store kinds, and gives each step its run length. It
 * also fills the routine's call plan from its local types. The kind arithmetic depends on the enum
 * spacing that the static_assert checks.
 */
#include "Game/Script/program.h"

#include <algorithm>
#include <optional>

namespace Game::Script {

namespace {

// The ten binary operations that can close a fused sequence: four arithmetic ones and six
// comparisons.
bool fusableOperation(Opcode op) {
    switch (op) {
    case Opcode::Add:
    case Opcode::Sub:
    case Opcode::Mul:
    case Opcode::Div:
    case Opcode::Eq:
    case Opcode::Ne:
    case Opcode::Lt:
    case Opcode::Gt:
    case Opcode::Le:
    case Opcode::Ge:
        return true;
    default:
        return false;
    }
}

// The cast relies on OperandSource sharing Scope's numbering for Local, Global and Level.
OperandSource sourceOf(Scope scope) {
    return static_cast<OperandSource>(scope);
}

// A jump to the routine's end lands on its guard; one beyond it is left to the plain instructions.
bool jumpsWithin(const Instruction& jump, size_t codeSize) {
    // A target equal to codeSize is the Guard step linkRoutine appends; a negative or larger one
    // is treated as leaving the routine.
    return jump.operand >= 0 && static_cast<size_t>(jump.operand) <= codeSize;
}

// Whether control can go elsewhere than the next instruction after the step.
bool leavesStraightLine(StepKind kind) {
    switch (kind) {
    case StepKind::Jump:
    case StepKind::JumpIfFalse:
    case StepKind::CallNative:
    case StepKind::Call:
    case StepKind::Return:
    case StepKind::JumpOut:
    case StepKind::JumpIfFalseOut:
    // Guard ends every run, so a run never reaches past the routine's end.
    case StepKind::Guard:
        return true;
    default:
        return false;
    }
}

// Only a Load that begins a fused sequence gets a fused kind; the later instructions of that
// sequence keep their own kinds.
StepKind stepKind(const Instruction& ins, const FusedStep& fused, size_t codeSize) {
    switch (ins.opcode) {
    case Opcode::PushConst:
        return StepKind::PushConst;
    case Opcode::Load:
        if (fused.shape == FusedShape::None)
            return StepKind::Load;
        // Bit 0 of fast is taken as the immediate flag and handed back to fastStepKind.
        return fused.fast != 0 ? fastStepKind(fused.shape, fused.op, (fused.fast & 1) != 0)
                               : StepKind::FusedLoad;
    case Opcode::Store:
        return StepKind::Store;
    case Opcode::Add:
        return StepKind::Add;
    case Opcode::Sub:
        return StepKind::Sub;
    case Opcode::Mul:
        return StepKind::Mul;
    case Opcode::Div:
        return StepKind::Div;
    case Opcode::Eq:
        return StepKind::Eq;
    case Opcode::Ne:
        return StepKind::Ne;
    case Opcode::Lt:
        return StepKind::Lt;
    case Opcode::Gt:
        return StepKind::Gt;
    case Opcode::Le:
        return StepKind::Le;
    case Opcode::Ge:
        return StepKind::Ge;
    case Opcode::PushRef:
        return StepKind::PushRef;
    case Opcode::Jump:
        // A jump outside 0..codeSize takes the Out kind.
        return jumpsWithin(ins, codeSize) ? StepKind::Jump : StepKind::JumpOut;
    case Opcode::JumpIfFalse:
        return jumpsWithin(ins, codeSize) ? StepKind::JumpIfFalse : StepKind::JumpIfFalseOut;
    case Opcode::Call:
        return StepKind::Call;
    case Opcode::Return:
        return StepKind::Return;
    case Opcode::CallNative:
        return StepKind::CallNative;
    // Every other opcode is dispatched as General.
    default:
        return StepKind::General;
    }
}

// Loads and stores of any other scope break a fused pattern.
bool knownScope(Scope scope) {
    return scope == Scope::Local || scope == Scope::Global || scope == Scope::Level;
}

// Marks the steps with only locals, globals and Integer constants as operands that have a
// specialised form.
void markFast(FusedStep& step, const std::vector<Value>& constants) {
    const bool comparison = step.op == Opcode::Eq || step.op == Opcode::Ne || step.op == Opcode::Lt ||
                            step.op == Opcode::Gt || step.op == Opcode::Le || step.op == Opcode::Ge;
    const bool arithmetic = step.op == Opcode::Add || step.op == Opcode::Sub || step.op == Opcode::Mul;
    const auto variable = [](OperandSource source) {
        return source == OperandSource::Local || source == OperandSource::Global;
    };
    // The left operand must be a local or global, so a fused Level load never gets a fast kind.
    if (!variable(step.leftSource))
        return;
    bool immediate = false;
    if (step.rightSource == OperandSource::Constant) {
        // A constant index beyond the table leaves the step slow rather than reading past it.
        if (step.right >= constants.size())
            return;
        const Value& constant = constants[step.right];
        // Integer constants go into immediate, Real ones into realValue with realImmediate set;
        // any other kind keeps the step slow.
        if (constant.kind == ValueKind::Integer) {
            step.immediate = constant.integer;
        } else if (constant.kind == ValueKind::Real) {
            step.realImmediate = true;
            step.realValue = constant.real;
        } else {
            return;
        }
        immediate = true;
    } else if (!variable(step.rightSource)) {
        return;
    }
    // OperateCall hands on Integers only.
    const bool realForms = step.shape != FusedShape::OperateCall;
    // So Load x, PushConst 2.5, Mul, Call stays slow, and so does any OperateCall with Div.
    if (!realForms && (step.realImmediate || step.op == Opcode::Div))
        return;
    const bool stored = step.shape == FusedShape::OperateStore || step.shape == FusedShape::OperateStoreJump;
    // Comparisons are fast only as CompareJump, arithmetic and Div only as Operate, OperateCall or
    // a store into a local or global; an Operate ending in Lt, for one, stays slow.
    if ((step.shape == FusedShape::CompareJump && comparison) ||
        ((step.shape == FusedShape::Operate || step.shape == FusedShape::OperateCall) &&
         (arithmetic || step.op == Opcode::Div)) ||
        (stored && variable(static_cast<OperandSource>(step.storeScope)) &&
         (arithmetic || step.op == Opcode::Div)))
        step.fast = fastFusedKind(step.shape, step.op, immediate);
}

} // namespace

// Returns one FusedStep per instruction, filled only where a sequence begins. Each index is tried
// on its own, so sequences may overlap.
std::vector<FusedStep> findFusedSteps(const std::vector<Instruction>& code,
                                      const std::vector<Value>& constants) {
    std::vector<FusedStep> steps(code.size());
    // At least three instructions are needed: a Load, a second operand and the operation.
    for (size_t i = 0; i + 2 < code.size(); ++i) {
        const Instruction& first = code[i];
        const Instruction& second = code[i + 1];
        const Instruction& third = code[i + 2];
        if (first.opcode != Opcode::Load || !knownScope(first.scope) || !fusableOperation(third.opcode))
            continue;
        FusedStep step;
        // The right operand is a constant's index or a second Load of a known scope; anything else
        // ends the match.
        if (second.opcode == Opcode::PushConst)
            step.rightSource = OperandSource::Constant;
        else if (second.opcode == Opcode::Load && knownScope(second.scope))
            step.rightSource = sourceOf(second.scope);
        else
            continue;
        step.shape = FusedShape::Operate;
        step.op = third.opcode;
        step.leftSource = sourceOf(first.scope);
        step.left = static_cast<uint32_t>(first.operand);
        step.right = static_cast<uint32_t>(second.operand);
        step.length = 3;
        // A fourth instruction widens the step to four: a JumpIfFalse within the routine, a Call
        // taking exactly one argument, or a Store of a known scope.
        if (i + 3 < code.size()) {
            const Instruction& fourth = code[i + 3];
            if (fourth.opcode == Opcode::JumpIfFalse && jumpsWithin(fourth, code.size())) {
                step.shape = FusedShape::CompareJump;
                step.target = static_cast<uint32_t>(fourth.operand);
                step.length = 4;
            } else if (fourth.opcode == Opcode::Call && fourth.count == 1) {
                step.shape = FusedShape::OperateCall;
                step.length = 4;
            } else if (fourth.opcode == Opcode::Store && knownScope(fourth.scope)) {
                step.shape = FusedShape::OperateStore;
                step.storeScope = fourth.scope;
                step.store = static_cast<uint32_t>(fourth.operand);
                step.length = 4;
                // A loop's closing Jump usually follows its counter's Store.
                if (i + 4 < code.size() && code[i + 4].opcode == Opcode::Jump &&
                    jumpsWithin(code[i + 4], code.size())) {
                    // Example: Load L0, PushConst 1, Add, Store L0, Jump 3 gives OperateStoreJump
                    // with length 5 and target 3.
                    step.shape = FusedShape::OperateStoreJump;
                    step.target = static_cast<uint32_t>(code[i + 4].operand);
                    step.length = 5;
                }
            }
        }
        markFast(step, constants);
        steps[i] = step;
    }
    return steps;
}

// Checks the spacing fastStepKind and topStepKind count with: four operations of two forms each
// span 7 (TopAdd to TopDivImmediate), six comparisons span 11, and the OperateCall and
// OperateReturn ranges span 5, three operations without Div.
static_assert(
    static_cast<int>(StepKind::TopDivImmediate) - static_cast<int>(StepKind::TopAdd) == 7 &&
    static_cast<int>(StepKind::CompareJumpGeImmediate) - static_cast<int>(StepKind::CompareJumpEq) == 11 &&
    static_cast<int>(StepKind::OperateDivImmediate) - static_cast<int>(StepKind::OperateAdd) == 7 &&
    static_cast<int>(StepKind::OperateStoreDivImmediate) - static_cast<int>(StepKind::OperateStoreAdd) == 7 &&
    static_cast<int>(StepKind::OperateStoreJumpDivImmediate) -
            static_cast<int>(StepKind::OperateStoreJumpAdd) ==
        7 &&
    static_cast<int>(StepKind::OperateCallMulImmediate) - static_cast<int>(StepKind::OperateCallAdd) == 5 &&
    static_cast<int>(StepKind::OperateReturnMulImmediate) - static_cast<int>(StepKind::OperateReturnAdd) ==
        5 &&
    static_cast<int>(Opcode::Ge) - static_cast<int>(Opcode::Eq) == 5 &&
    static_cast<int>(Opcode::Div) - static_cast<int>(Opcode::Add) == 3);

// Example: CompareJump with Ge and an immediate gives CompareJumpEq + 5 * 2 + 1 =
// CompareJumpGeImmediate.
StepKind fastStepKind(FusedShape shape, Opcode op, bool immediate) {
    // Laid out as TAVOMIRE_STEP_KINDS lists them: each shape's operations in opcode order, each with
    // its Immediate form after it.
    StepKind first = StepKind::OperateReturnAdd;
    Opcode firstOp = Opcode::Add;
    // Shapes without a case, OperateReturn among them, keep the OperateReturnAdd start;
    // comparisons count from Eq, all others from Add.
    switch (shape) {
    case FusedShape::CompareJump:
        first = StepKind::CompareJumpEq;
        firstOp = Opcode::Eq;
        break;
    case FusedShape::Operate:
        first = StepKind::OperateAdd;
        break;
    case FusedShape::OperateStore:
        first = StepKind::OperateStoreAdd;
        break;
    case FusedShape::OperateStoreJump:
        first = StepKind::OperateStoreJumpAdd;
        break;
    case FusedShape::OperateCall:
        first = StepKind::OperateCallAdd;
        break;
    default:
        break;
    }
    return static_cast<StepKind>(static_cast<int>(first) +
                                 (static_cast<int>(op) - static_cast<int>(firstOp)) * 2 +
                                 (immediate ? 1 : 0));
}

// Example: Div with an immediate gives TopAdd + 3 * 2 + 1 = TopAdd + 7, which is TopDivImmediate.
StepKind topStepKind(Opcode op, bool immediate) {
    return static_cast<StepKind>(static_cast<int>(StepKind::TopAdd) +
                                 (static_cast<int>(op) - static_cast<int>(Opcode::Add)) * 2 +
                                 (immediate ? 1 : 0));
}

namespace {

// Whether the PushRef at `at` gives an argument that the call binds by value, with only pushes
// between it and the call: the call then reads the variable as it is now.
bool readByValueAtCall(const std::vector<Instruction>& code, size_t at,
                       const std::vector<Routine>& routines) {
    // Counts the pushes between this PushRef and the Call; any other instruction in between means
    // false.
    size_t later = 0; // arguments pushed after this one
    size_t next = at + 1;
    while (next < code.size() &&
           (code[next].opcode == Opcode::PushRef || code[next].opcode == Opcode::PushConst ||
            code[next].opcode == Opcode::Load)) {
        ++later;
        ++next;
    }
    // No Call after the pushes, a Call without arguments or one whose routine index is out of
    // range means false.
    if (next == code.size() || code[next].opcode != Opcode::Call || code[next].count <= 0 ||
        code[next].operand < 0 || static_cast<size_t>(code[next].operand) >= routines.size())
        return false;
    const auto count = static_cast<size_t>(code[next].count);
    if (later >= count)
        return false; // an argument of an enclosing call
    // Example: PushRef a, PushConst 1, Call f with count 2 gives later 1, so a is argument 0, read
    // by value when f has a parameter and byRef[0] is not set.
    const size_t argument = count - 1 - later;
    const Routine& called = routines[static_cast<size_t>(code[next].operand)];
    return argument < static_cast<size_t>(std::max(called.paramCount, 0)) &&
           !(argument < called.byRef.size() && called.byRef[argument]);
}

// The index of the Return that control reaches from `at`, directly or through one Jump; none when
// it reaches something else.
std::optional<size_t> returnReached(const std::vector<Instruction>& code, size_t at) {
    // Only one Jump is followed, so a Return reached through two jumps gives none.
    if (at < code.size() && code[at].opcode == Opcode::Jump && jumpsWithin(code[at], code.size()))
        at = static_cast<size_t>(code[at].operand);
    if (at < code.size() && code[at].opcode == Opcode::Return)
        return at;
    return std::nullopt;
}

// The Top step of a PushConst of a number or an unfused Load of a local or global followed by + - * or
// /; none for anything else.
std::optional<StepKind> topStep(const std::vector<Instruction>& code, size_t at,
                                const std::vector<Value>& constants) {
    // Example: PushConst 2, Mul gives topStepKind(Mul, true); a string constant, a Level load or
    // no operation right after gives none.
    if (at + 1 >= code.size())
        return std::nullopt;
    const Opcode op = code[at + 1].opcode;
    if (op != Opcode::Add && op != Opcode::Sub && op != Opcode::Mul && op != Opcode::Div)
        return std::nullopt;
    const Instruction& ins = code[at];
    if (ins.opcode == Opcode::PushConst) {
        if (ins.operand < 0 || static_cast<size_t>(ins.operand) >= constants.size())
            return std::nullopt;
        const ValueKind kind = constants[static_cast<size_t>(ins.operand)].kind;
        if (kind != ValueKind::Integer && kind != ValueKind::Real)
            return std::nullopt;
        return topStepKind(op, true);
    }
    if (ins.opcode == Opcode::Load && (ins.scope == Scope::Local || ins.scope == Scope::Global))
        return topStepKind(op, false);
    return std::nullopt;
}

// Whether a store into the variable is one into the function's result.
bool storesResult(const Routine& routine, Scope scope, uint32_t slot) {
    return routine.hasResult && scope == Scope::Local && slot == routine.resultSlot;
}

// Marks the fused operations stored into a function's result that its Return follows as
// OperateReturn steps (a plain Store there becomes a StoreReturn step, see linkRoutine).
void findReturns(Routine& routine) {
    const std::vector<Instruction>& code = routine.code;
    for (size_t i = 0; i < code.size(); ++i) {
        FusedStep& fused = routine.fused[i];
        if ((fused.shape != FusedShape::OperateStore && fused.shape != FusedShape::OperateStoreJump) ||
            !storesResult(routine, fused.storeScope, fused.store))
            continue;
        // i + 4 lies just past the Store, so for OperateStoreJump it is the Jump itself and its
        // target is checked for a Return.
        const std::optional<size_t> at = returnReached(code, i + 4);
        if (!at)
            continue;
        // The Return's index goes into target, which linkRoutine copies into the step's count for
        // fast kinds.
        fused.shape = FusedShape::OperateReturn;
        fused.target = static_cast<uint32_t>(*at);
        // Like OperateCall, the fast return hands on Integers only.
        if (fused.realImmediate || fused.op == Opcode::Div)
            fused.fast = 0;
        // fast was set by markFast for the store shape; it is recomputed for OperateReturn,
        // keeping the immediate bit.
        if (fused.fast != 0)
            fused.fast = fastFusedKind(FusedShape::OperateReturn, fused.op, (fused.fast & 1) != 0);
    }
}

// The step of + - * or / stored at once by the plain Store after it; none for any other step.
std::optional<StepKind> storedOperation(StepKind kind) {
    switch (kind) {
    case StepKind::Add:
        return StepKind::AddStore;
    case StepKind::Sub:
        return StepKind::SubStore;
    case StepKind::Mul:
        return StepKind::MulStore;
    case StepKind::Div:
        return StepKind::DivStore;
    default:
        return std::nullopt;
    }
}

// Makes an operation on the stack's top followed by a plain Store into a local or global one step,
// which takes the Store's scope and slot (an operation's own are unused).
void combineWithStore(Step& operation, const Step& next, const Instruction& store) {
    // Only a plain Store step after a plain operation qualifies: a Top kind, or a Store already
    // turned into StoreReturn, stays as it is. The Store step itself remains after the combined
    // one.
    const std::optional<StepKind> combined = storedOperation(operation.kind);
    if (!combined || next.kind != StepKind::Store || store.operand < 0 ||
        (store.scope != Scope::Local && store.scope != Scope::Global))
        return;
    operation.kind = *combined;
    operation.scope = store.scope;
    operation.operand = store.operand;
}

} // namespace

void linkRoutine(Routine& routine, const Program& program) {
    const std::vector<Value>& constants = program.constants;
    const std::vector<Instruction>& code = routine.code;
    // Fused steps are found first, because stepKind and the rewrites below read them.
    routine.fused = findFusedSteps(code, constants);
    findReturns(routine);
    // One step more than instructions: the extra one becomes the Guard at the routine's end.
    routine.steps.assign(code.size() + 1, Step{});
    for (size_t i = 0; i < code.size(); ++i) {
        const Instruction& ins = code[i];
        Step& step = routine.steps[i];
        step.kind = stepKind(ins, routine.fused[i], code.size());
        step.scope = ins.scope;
        step.field = ins.field;
        step.operand = ins.operand;
        step.count = ins.count;
        // A fast fused step finds its jump's target here, beside its kind (a Load has no count).
        if (routine.fused[i].fast != 0)
            step.count = static_cast<int32_t>(routine.fused[i].target);
        // Top kinds apply only where no fused sequence begins, so inner instructions can still
        // take one: the PushConst in Load x, PushConst 2, Add becomes a Top Add step with an
        // immediate.
        if (routine.fused[i].shape == FusedShape::None)
            if (const std::optional<StepKind> top = topStep(code, i, constants))
                step.kind = *top;
        // Neither leaves the straight line, so the slice counts them as the plain instructions.
        if (ins.opcode == Opcode::PushRef && ins.scope == Scope::Local &&
            readByValueAtCall(code, i, program.routines)) {
            step.kind = StepKind::LoadArgument;
        } else if (ins.opcode == Opcode::Store && ins.operand >= 0 &&
                   storesResult(routine, ins.scope, static_cast<uint32_t>(ins.operand))) {
            // StoreReturn keeps the Return's index in count, as the fast fused steps keep their
            // target there.
            if (const std::optional<size_t> at = returnReached(code, i + 1)) {
                step.kind = StepKind::StoreReturn;
                step.count = static_cast<int32_t>(*at);
            }
        }
    }
    // Runs after every kind is set, so each next.kind it checks is final.
    for (size_t i = 0; i + 1 < code.size(); ++i)
        combineWithStore(routine.steps[i], routine.steps[i + 1], code[i + 1]);
    routine.steps.back().kind = StepKind::Guard;
    uint32_t run = 0;
    // Counted backwards, so each run covers the steps from there through the next step that leaves
    // the straight line: PushConst, Add, Jump give runs 3, 2, 1.
    for (size_t i = routine.steps.size(); i-- > 0;) {
        run = leavesStraightLine(routine.steps[i].kind) ? 1 : run + 1;
        routine.steps[i].run = run;
    }
    CallPlan& plan = routine.callPlan;
    plan.localKinds.clear();
    for (const auto& type : routine.localTypes)
        plan.localKinds.push_back(defaultValue(type).kind);
    // paramCount clamped to 0 up to the number of locals: 3 parameters with 2 locals gives 2, a
    // negative count gives 0.
    plan.boundParams = static_cast<uint32_t>(
        std::min<size_t>(static_cast<size_t>(std::max(routine.paramCount, 0)), plan.localKinds.size()));
    // Set only when at least one parameter is bound and local 0 defaults to an Integer.
    plan.integerFirstParam = plan.boundParams > 0 && plan.localKinds[0] == ValueKind::Integer;
}

} // namespace Game::Script
