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

// + - * / on two reals, / giving 0.0 for a zero divisor.
template <Opcode op> TAVOMIRE_ALWAYS_INLINE double realArithmetic(double a, double b) {
    static_assert(op == Opcode::Add || op == Opcode::Sub || op == Opcode::Mul || op == Opcode::Div);
    if constexpr (op == Opcode::Add)
        return a + b;
    else if constexpr (op == Opcode::Sub)
        return a - b;
    else if constexpr (op == Opcode::Mul)
        return a * b;
    else
        return b == 0.0 ? 0.0 : a / b;
}

// + - * on two Integers, with two's-complement wrap-around.
template <Opcode op> TAVOMIRE_ALWAYS_INLINE int64_t integerArithmetic(int64_t l, int64_t r) {
    static_assert(op == Opcode::Add || op == Opcode::Sub || op == Opcode::Mul);
    const auto a = static_cast<uint64_t>(l), b = static_cast<uint64_t>(r);
    if constexpr (op == Opcode::Add)
        return static_cast<int64_t>(a + b);
    else if constexpr (op == Opcode::Sub)
        return static_cast<int64_t>(a - b);
    else
        return static_cast<int64_t>(a * b);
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
    constexpr bool arithmetic =
        op == Opcode::Add || op == Opcode::Sub || op == Opcode::Mul || op == Opcode::Div;
    constexpr bool realForm = arithmetic || detail::isComparison<op>();
    if (l.kind == ValueKind::Integer && r.kind == ValueKind::Integer && op != Opcode::Div) {
        if constexpr (op == Opcode::Add || op == Opcode::Sub || op == Opcode::Mul)
            l.integer = detail::integerArithmetic<op>(l.integer, r.integer);
        else if constexpr (detail::isComparison<op>())
            detail::becomeBoolean(l, detail::compare<op>(l.integer, r.integer));
        else
            return integerOperationInPlace(op, l, r.integer);
        return true;
    }
    if constexpr (arithmetic) {
        // Two Reals: only the real changes.
        if (l.kind == ValueKind::Real && r.kind == ValueKind::Real) {
            l.real = detail::realArithmetic<op>(l.real, r.real);
            return true;
        }
    }
    if constexpr (realForm) {
        if (!l.isNumber() || !r.isNumber())
            return false;
        if (op != Opcode::Div && l.kind != ValueKind::Real && r.kind != ValueKind::Real)
            return false; // Booleans beside Integers keep their own rules
        const double a = l.asReal(), b = r.asReal();
        if constexpr (arithmetic)
            detail::becomeReal(l, detail::realArithmetic<op>(a, b));
        else
            detail::becomeBoolean(l, detail::compare<op>(a, b));
        return true;
    }
    return false;
}

// + - * / of two numbers, each an Integer or a Real, stored into var, an Integer or a Real variable,
// as the operation and a Store would leave it: the result is the one numbersInPlace gives, converted
// to the variable's kind by the store rule. False, with nothing changed, for any other kinds.
template <Opcode op> TAVOMIRE_ALWAYS_INLINE bool storeArithmetic(Value& var, const Value& l, const Value& r) {
    if (var.kind != ValueKind::Integer && var.kind != ValueKind::Real)
        return false;
    if constexpr (op != Opcode::Div) {
        if (l.kind == ValueKind::Integer && r.kind == ValueKind::Integer) {
            const int64_t result = detail::integerArithmetic<op>(l.integer, r.integer);
            if (var.kind == ValueKind::Integer)
                var.integer = result;
            else
                var.real = static_cast<double>(result);
            return true;
        }
    }
    double a = l.real, b = r.real;
    if (l.kind == ValueKind::Integer)
        a = static_cast<double>(l.integer);
    else if (l.kind != ValueKind::Real)
        return false;
    if (r.kind == ValueKind::Integer)
        b = static_cast<double>(r.integer);
    else if (r.kind != ValueKind::Real)
        return false;
    const double result = detail::realArithmetic<op>(a, b);
    if (var.kind == ValueKind::Real)
        var.real = result;
    else
        var.integer = realToInteger(result);
    return true;
}

} // namespace Game::Script
