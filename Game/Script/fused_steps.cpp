#include "Game/Script/program.h"

namespace Game::Script {

namespace {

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

OperandSource sourceOf(Scope scope) {
    return static_cast<OperandSource>(scope);
}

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
    if (!variable(step.leftSource))
        return;
    bool immediate = false;
    if (step.rightSource == OperandSource::Constant) {
        if (step.right >= constants.size() || constants[step.right].kind != ValueKind::Integer)
            return;
        immediate = true;
        step.immediate = constants[step.right].integer;
    } else if (!variable(step.rightSource)) {
        return;
    }
    if ((step.shape == FusedShape::CompareJump && comparison) ||
        (step.shape == FusedShape::Operate && arithmetic) ||
        ((step.shape == FusedShape::OperateStore || step.shape == FusedShape::OperateStoreJump) &&
         variable(static_cast<OperandSource>(step.storeScope)) && arithmetic))
        step.fast = fastFusedKind(step.shape, step.op, immediate);
}

} // namespace

std::vector<FusedStep> findFusedSteps(const std::vector<Instruction>& code,
                                      const std::vector<Value>& constants) {
    std::vector<FusedStep> steps(code.size());
    for (size_t i = 0; i + 2 < code.size(); ++i) {
        const Instruction& first = code[i];
        const Instruction& second = code[i + 1];
        const Instruction& third = code[i + 2];
        if (first.opcode != Opcode::Load || !knownScope(first.scope) || !fusableOperation(third.opcode))
            continue;
        FusedStep step;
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
        if (i + 3 < code.size()) {
            const Instruction& fourth = code[i + 3];
            if (fourth.opcode == Opcode::JumpIfFalse) {
                step.shape = FusedShape::CompareJump;
                step.target = static_cast<uint32_t>(fourth.operand);
                step.length = 4;
            } else if (fourth.opcode == Opcode::Store && knownScope(fourth.scope)) {
                step.shape = FusedShape::OperateStore;
                step.storeScope = fourth.scope;
                step.store = static_cast<uint32_t>(fourth.operand);
                step.length = 4;
                // A loop's closing Jump usually follows its counter's Store.
                if (i + 4 < code.size() && code[i + 4].opcode == Opcode::Jump) {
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

} // namespace Game::Script
