#pragma once

#include "Game/Script/program.h"
#include "Game/Script/value.h"

#include <cstdint>

namespace Game::Script {

// The two-operand operations Add to Ge on l and r; throws ScriptError for operands they reject.
Value binaryOperation(Opcode op, const Value& l, const Value& r);
// The same operations on two Integers, computed into l; false for Div, whose result is no Integer.
bool integerOperationInPlace(Opcode op, Value& l, int64_t r);
Value negate(const Value& v);
Value complement(const Value& v);

namespace detail {

template <Opcode op> constexpr bool isComparison() {
    return op == Opcode::Eq || op == Opcode::Ne || op == Opcode::Lt || op == Opcode::Gt || op == Opcode::Le ||
           op == Opcode::Ge;
}

template <Opcode op, typename T> bool compare(T a, T b) {
    if constexpr (op == Opcode::Eq)
        return a == b;
    else if constexpr (op == Opcode::Ne)
        return !(a == b);
    else if constexpr (op == Opcode::Lt)
        return a < b;
    else if constexpr (op == Opcode::Gt)
        return a > b;
    else if constexpr (op == Opcode::Le)
        return a <= b;
    else
        return a >= b;
}

// A number operand keeps an empty text and zero vector, so only these payloads change.
inline void becomeReal(Value& v, double real) {
    v.kind = ValueKind::Real;
    v.real = real;
    v.integer = 0;
}

inline void becomeBoolean(Value& v, bool truth) {
    v.kind = ValueKind::Boolean;
    v.integer = truth ? 1 : 0;
    v.real = 0.0;
}

} // namespace detail

// The common number cases of a two-operand operation, computed into l without building new values:
// two Integers for every operation, and + - * / and the comparisons when a Real takes part. False
// leaves both operands as they were, for binaryOperation.
template <Opcode op> inline bool numbersInPlace(Value& l, const Value& r) {
    constexpr bool realForm = op == Opcode::Add || op == Opcode::Sub || op == Opcode::Mul ||
                              op == Opcode::Div || detail::isComparison<op>();
    if (l.kind == ValueKind::Integer && r.kind == ValueKind::Integer && op != Opcode::Div) {
        const auto a = static_cast<uint64_t>(l.integer), b = static_cast<uint64_t>(r.integer);
        if constexpr (op == Opcode::Add)
            l.integer = static_cast<int64_t>(a + b); // two's-complement wrap-around
        else if constexpr (op == Opcode::Sub)
            l.integer = static_cast<int64_t>(a - b);
        else if constexpr (op == Opcode::Mul)
            l.integer = static_cast<int64_t>(a * b);
        else if constexpr (detail::isComparison<op>())
            detail::becomeBoolean(l, detail::compare<op>(l.integer, r.integer));
        else
            return integerOperationInPlace(op, l, r.integer);
        return true;
    }
    if constexpr (realForm) {
        if (!l.isNumber() || !r.isNumber())
            return false;
        if (op != Opcode::Div && l.kind != ValueKind::Real && r.kind != ValueKind::Real)
            return false; // Booleans beside Integers keep their own rules
        const double a = l.asReal(), b = r.asReal();
        if constexpr (op == Opcode::Add)
            detail::becomeReal(l, a + b);
        else if constexpr (op == Opcode::Sub)
            detail::becomeReal(l, a - b);
        else if constexpr (op == Opcode::Mul)
            detail::becomeReal(l, a * b);
        else if constexpr (op == Opcode::Div)
            detail::becomeReal(l, b == 0.0 ? 0.0 : a / b);
        else
            detail::becomeBoolean(l, detail::compare<op>(a, b));
        return true;
    }
    return false;
}

} // namespace Game::Script
