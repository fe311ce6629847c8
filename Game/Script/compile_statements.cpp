/*
 * Compiles statements into the current routine's code. Forward jumps are emitted without a target
 * and patched once the code they skip is in place; patchJump points them at the next instruction
 * to be emitted. Loops keep the index of their first instruction and jump back to it.
 */
#include "Game/Script/compiler.h"

namespace Game::Script {

void Compiler::compileStatementList(TokenText terminator) {
    for (;;) {
        if (atWord(terminator))
            return;
        compileStatement();
        // A statement without a following ";" ends the list, and the caller then expects the
        // terminator. So a missing semicolon shows up as "expected 'end'", while a ";" just before
        // the terminator is allowed.
        if (!acceptSymbol(";"))
            return;
    }
}

void Compiler::compileStatement() {
    NestingGuard guard(*this);
    if (current().kind != TokenKind::Name)
        return; // an empty statement
    if (acceptWord("begin")) {
        compileStatementList("end");
        expectWord("end");
        return;
    }
    if (acceptWord("if")) {
        compileExpression();
        expectWord("then");
        // With an else, the layout is: condition, JumpIfFalse to the else part, then-part, Jump
        // past the else part, else part.
        const int32_t skipThen = emit(Opcode::JumpIfFalse);
        compileStatement();
        if (acceptWord("else")) {
            const int32_t skipElse = emit(Opcode::Jump);
            patchJump(skipThen);
            compileStatement();
            patchJump(skipElse);
        } else {
            patchJump(skipThen);
        }
        return;
    }
    if (acceptWord("while")) {
        const int32_t start = codeSize();
        compileExpression();
        expectWord("do");
        const int32_t exit = emit(Opcode::JumpIfFalse);
        compileStatement();
        emit(Opcode::Jump, start);
        patchJump(exit);
        return;
    }
    if (acceptWord("repeat")) {
        const int32_t start = codeSize();
        // The body runs at least once and repeats while the condition is false.
        compileStatementList("until");
        expectWord("until");
        compileExpression();
        emit(Opcode::JumpIfFalse, start);
        return;
    }
    if (acceptWord("for")) {
        compileFor();
        return;
    }
    if (acceptWord("case")) {
        compileCase();
        return;
    }
    // These words are not consumed, so the enclosing construct finds its closing word.
    if (isReserved(current()))
        return; // "end", "else", "until" and the like close the statement before them
    const std::string name = expectName();
    const auto variable = findVariable(name);
    if (variable && acceptSymbol(":=")) {
        compileExpression();
        emit(Opcode::Store, static_cast<int32_t>(variable->slot), variable->scope);
        return;
    }
    if (variable && atSymbol(".") && next().kind == TokenKind::Name) {
        advance();
        const uint8_t field = vectorField(expectName());
        expectSymbol(":=");
        compileExpression();
        emit(Opcode::SetField, static_cast<int32_t>(variable->slot), variable->scope, field);
        return;
    }
    // Anything else is a call statement, including a variable followed by "(". Pop discards the
    // value the call leaves.
    compileCall(name);
    emit(Opcode::Pop);
}

void Compiler::compileFor() {
    const std::string name = expectName();
    const auto variable = findVariable(name);
    if (!variable)
        fail("for loop variable '" + name + "' is not declared");
    const auto slot = static_cast<int32_t>(variable->slot);
    expectSymbol(":=");
    compileExpression();
    emit(Opcode::Store, slot, variable->scope);
    const bool down = acceptWord("downto");
    if (!down)
        expectWord("to");
    compileExpression();
    // The limit is evaluated once into a fresh local slot, so the body cannot change it. Each for
    // loop takes its own slot.
    const auto limit = static_cast<int32_t>(addTemporary());
    emit(Opcode::Store, limit, Scope::Local);
    expectWord("do");
    const int32_t start = codeSize();
    emit(Opcode::Load, slot, variable->scope);
    emit(Opcode::Load, limit, Scope::Local);
    // Example: "for i := 1 to 3" runs the body with i at 1, 2 and 3 and leaves i at 4. If the
    // start is already past the limit, the body never runs.
    emit(down ? Opcode::Ge : Opcode::Le);
    const int32_t exit = emit(Opcode::JumpIfFalse);
    compileStatement();
    emit(Opcode::Load, slot, variable->scope);
    emitConstant(Value::fromInteger(1));
    emit(down ? Opcode::Sub : Opcode::Add);
    emit(Opcode::Store, slot, variable->scope);
    emit(Opcode::Jump, start);
    patchJump(exit);
}

void Compiler::compileCase() {
    compileExpression();
    const auto selector = static_cast<int32_t>(addTemporary());
    emit(Opcode::Store, selector, Scope::Local);
    expectWord("of");
    std::vector<int32_t> endJumps;
    while (!atWord("end") && !atWord("else")) {
        // An arm's labels are ORed together: "1, 2: s" tests selector = 1, then selector = 2, then
        // Or. Arms are tried in order, so the first matching arm wins and a label repeated later
        // is never reached.
        for (bool first = true;; first = false) {
            emit(Opcode::Load, selector, Scope::Local);
            emitConstant(parseConstant());
            emit(Opcode::Eq);
            if (!first)
                emit(Opcode::Or);
            if (!acceptSymbol(","))
                break;
        }
        expectSymbol(":");
        const int32_t nextArm = emit(Opcode::JumpIfFalse);
        compileStatement();
        endJumps.push_back(emit(Opcode::Jump));
        patchJump(nextArm);
        if (!acceptSymbol(";"))
            break;
    }
    if (acceptWord("else")) {
        acceptSymbol(":");
        compileStatementList("end");
    }
    expectWord("end");
    // The end jump of each arm lands after the whole case, past the else part.
    for (int32_t at : endJumps)
        patchJump(at);
}

} // namespace Game::Script
