/*
 * Compiles expressions into stack code, with one method per precedence level: comparisons lowest,
 * then + - or, then * / div mod and, then factors. Each level compiles its operands first and
 * emits the operator after them. So "a - b - c" becomes a, b, Sub, c, Sub and groups to the left.
 */
#include "Game/Script/compiler.h"

namespace Game::Script {

void Compiler::compileExpression() {
    compileSimpleExpression();
    struct Relation {
        TokenText symbol;
        Opcode op;
    };
    static constexpr Relation relations[] = {{"=", Opcode::Eq}, {"<>", Opcode::Ne}, {"<", Opcode::Lt},
                                             {">", Opcode::Gt}, {"<=", Opcode::Le}, {">=", Opcode::Ge}};
    // At most one comparison is taken, so "a < b < c" stops after "a < b" and leaves the rest to
    // the caller.
    for (const auto& [symbol, op] : relations) {
        if (acceptSymbol(symbol)) {
            compileSimpleExpression();
            emit(op);
            return;
        }
    }
}

void Compiler::compileSimpleExpression() {
    compileTerm();
    for (;;) {
        Opcode op;
        if (acceptSymbol("+"))
            op = Opcode::Add;
        else if (acceptSymbol("-"))
            op = Opcode::Sub;
        else if (acceptWord("or"))
            op = Opcode::Or;
        else
            return;
        compileTerm();
        emit(op);
    }
}

void Compiler::compileTerm() {
    compileFactor();
    for (;;) {
        Opcode op;
        if (acceptSymbol("*"))
            op = Opcode::Mul;
        else if (acceptSymbol("/"))
            op = Opcode::Div;
        else if (acceptWord("div"))
            op = Opcode::IntDiv;
        else if (acceptWord("mod"))
            op = Opcode::Mod;
        else if (acceptWord("and"))
            op = Opcode::And;
        else
            return;
        compileFactor();
        emit(op);
    }
}

void Compiler::compileFactor() {
    // The guard counts this recursion, since parentheses, not and unary minus all re-enter here.
    // Any number of leading plus signs are no-ops.
    NestingGuard guard(*this);
    while (acceptSymbol("+")) {
    }
    const Token& token = current();
    switch (token.kind) {
    case TokenKind::Integer:
        emitConstant(Value::fromInteger(token.integer));
        advance();
        return;
    case TokenKind::Real:
        emitConstant(Value::fromReal(token.real));
        advance();
        return;
    case TokenKind::String:
        emitString(token.text);
        advance();
        return;
    default:
        break;
    }
    if (acceptSymbol("(")) {
        compileExpression();
        expectSymbol(")");
        return;
    }
    if (acceptWord("not")) {
        compileFactor();
        emit(Opcode::Not);
        return;
    }
    if (acceptSymbol("-")) {
        // The minus binds to the factor alone, so "-a * b" negates a before multiplying.
        compileFactor();
        emit(Opcode::Neg);
        return;
    }
    if (token.kind != TokenKind::Name || isReserved(token))
        fail("unexpected '" + token.text + "' in an expression");
    const std::string name = expectName();
    const bool called = atSymbol("(");
    const auto variable = findVariable(name);
    // A variable name followed by "(" falls through to a call of that name.
    if (variable && !called) {
        emit(Opcode::Load, static_cast<int32_t>(variable->slot), variable->scope);
        compileVectorField();
        return;
    }
    Value constant;
    // Constants are tried only for names that are not variables, so a variable hides a constant of
    // the same name.
    if (!variable && !called && lookupConstant(name, constant)) {
        emitConstant(std::move(constant));
        return;
    }
    // A name that is neither a variable nor a constant becomes a call, with or without
    // parentheses. A bare name is a call with no arguments.
    compileCall(name);
    compileVectorField();
}

void Compiler::compileVectorField() {
    // Field access needs a name after the dot. GetField acts on the value just pushed.
    if (atSymbol(".") && next().kind == TokenKind::Name) {
        advance();
        const uint8_t field = vectorField(expectName());
        emit(Opcode::GetField, 0, Scope::Local, field);
    }
}

void Compiler::compileCall(const std::string& name) {
    int32_t count = 0;
    if (acceptSymbol("(")) {
        for (;;) {
            // This check runs again after each comma, so both "()" and a trailing comma are
            // accepted.
            if (atSymbol(")"))
                break;
            // An argument that is only a variable name, followed by "," or ")", is pushed by
            // reference so that a var parameter can write to it. Any other argument is pushed as a
            // value. The choice is made here, not from the callee's parameter list.
            const auto variable = current().kind == TokenKind::Name ? findVariable(current().text) : nullptr;
            const bool plain = next().kind == TokenKind::Symbol &&
                               (next().id == TokenText(",").id || next().id == TokenText(")").id);
            if (variable && plain) {
                emit(Opcode::PushRef, static_cast<int32_t>(variable->slot), variable->scope);
                advance();
            } else {
                compileExpression();
            }
            ++count;
            if (!acceptSymbol(","))
                break;
        }
        expectSymbol(")");
    }
    // Every call starts as a native call by name index. resolveCalls later turns it into a direct
    // call when a routine of that name exists. The argument count is stored on the instruction.
    const int32_t at = emit(Opcode::CallNative, static_cast<int32_t>(nativeIndex(name)));
    routine().code[static_cast<size_t>(at)].count = count;
}

} // namespace Game::Script
