/*
 * Arithmetic, comparison and unary rules for script values. binaryOperation picks a path by
 * operand kinds: any String goes to stringOperation, two numbers to numberOperation, and anything
 * else gets Eq/Ne, Vector + and −, or an error. Integer results wrap in two's complement, and a
 * zero divisor gives 0 instead of trapping. integerOperationInPlace is the in-place Integer form
 * that numbersInPlace falls back to for the operations it does not inline.
 */
#include "Game/Script/operations.h"

#include "Game/Script/engine.h"
#include "Game/Script/task.h"

#include <cmath>
#include <limits>

namespace Game::Script {

namespace {

// Two's-complement wrap-around without signed overflow.
int64_t wrap(uint64_t v) {
    // Callers do the arithmetic on uint64_t, which wraps modulo 2^64; converting back keeps the
    // bits, so INT64_MAX + 1 gives INT64_MIN.
    return static_cast<int64_t>(v);
}

int64_t integerQuotient(int64_t l, int64_t r) {
    // A zero divisor yields 0 rather than a hardware fault.
    if (r == 0)
        return 0;
    // Kept apart because INT64_MIN / -1 overflows in C++; negating through unsigned wraps instead.
    if (r == -1)
        return wrap(0 - static_cast<uint64_t>(l)); // the most negative value gives itself
    // C++ truncates toward zero: -7 div 2 gives -3.
    return l / r;
}

int64_t integerRemainder(int64_t l, int64_t r) {
    // INT64_MIN % -1 is undefined in C++, and any remainder by -1 is 0 anyway.
    if (r == 0 || r == -1)
        return 0;
    // The sign follows the dividend: -7 mod 2 gives -1.
    return l % r;
}

bool orderStrings(Opcode op, const std::string& a, const std::string& b) {
    // Both sides are lower-cased first, so "ABC" and "abc" compare equal here.
    int c = toLower(a).compare(toLower(b)); // unsigned byte order, shorter prefix first
    switch (op) {
    case Opcode::Lt:
        return c < 0;
    case Opcode::Gt:
        return c > 0;
    case Opcode::Le:
        return c <= 0;
    // Only reached after isOrdering, so the default stands for Ge.
    default:
        return c >= 0;
    }
}

template <typename T> bool order(Opcode op, T a, T b) {
    switch (op) {
    case Opcode::Lt:
        return a < b;
    case Opcode::Gt:
        return a > b;
    case Opcode::Le:
        return a <= b;
    default:
        return a >= b;
    }
}

bool isOrdering(Opcode op) {
    return op == Opcode::Lt || op == Opcode::Gt || op == Opcode::Le || op == Opcode::Ge;
}

// Reached when either side is a String; each side's text field is used whatever its kind.
Value stringOperation(Opcode op, const Value& l, const Value& r) {
    if (op == Opcode::Add) {
        // The summed length is checked before concatenating, so an oversized string is never
        // built.
        if (l.text.size() + r.text.size() > Engine::kMaxStringBytes)
            throw ScriptError("string too long");
        return Value::fromString(l.text + r.text);
    }
    if (op == Opcode::Eq)
        return Value::fromBoolean(valuesEqual(l, r));
    if (op == Opcode::Ne)
        return Value::fromBoolean(!valuesEqual(l, r));
    if (isOrdering(op))
        return Value::fromBoolean(orderStrings(op, l.text, r.text));
    // Sub, Mul and the other arithmetic opcodes are rejected for strings.
    throw ScriptError("bad string operation");
}

Value numberOperation(Opcode op, const Value& l, const Value& r) {
    // A single Real operand makes + − * and the orderings work on reals.
    const bool real = l.kind == ValueKind::Real || r.kind == ValueKind::Real;
    switch (op) {
    case Opcode::Add:
        return real ? Value::fromReal(l.asReal() + r.asReal())
                    : Value::fromInteger(
                          wrap(static_cast<uint64_t>(l.integer) + static_cast<uint64_t>(r.integer)));
    case Opcode::Sub:
        return real ? Value::fromReal(l.asReal() - r.asReal())
                    : Value::fromInteger(
                          wrap(static_cast<uint64_t>(l.integer) - static_cast<uint64_t>(r.integer)));
    case Opcode::Mul:
        return real ? Value::fromReal(l.asReal() * r.asReal())
                    : Value::fromInteger(
                          wrap(static_cast<uint64_t>(l.integer) * static_cast<uint64_t>(r.integer)));
    case Opcode::Div: {
        double d = r.asReal();
        // Div always gives a Real, even for two Integers (7 / 2 gives 3.5); a zero divisor gives
        // 0.0.
        return Value::fromReal(d == 0.0 ? 0.0 : l.asReal() / d);
    }
    case Opcode::IntDiv:
        // IntDiv and Mod convert both operands with asInteger, Reals included.
        return Value::fromInteger(integerQuotient(l.asInteger(), r.asInteger()));
    case Opcode::Mod:
        return Value::fromInteger(integerRemainder(l.asInteger(), r.asInteger()));
    case Opcode::And:
        // Two Booleans give logical and/or; any other pair works bitwise on the integers, so 6 and
        // 3 gives 2.
        if (l.kind == ValueKind::Boolean && r.kind == ValueKind::Boolean)
            return Value::fromBoolean(l.truth() && r.truth());
        return Value::fromInteger(l.asInteger() & r.asInteger());
    case Opcode::Or:
        if (l.kind == ValueKind::Boolean && r.kind == ValueKind::Boolean)
            return Value::fromBoolean(l.truth() || r.truth());
        return Value::fromInteger(l.asInteger() | r.asInteger());
    case Opcode::Eq:
        return Value::fromBoolean(valuesEqual(l, r));
    case Opcode::Ne:
        return Value::fromBoolean(!valuesEqual(l, r));
    default:
        // Without a Real, the integer payloads are compared directly, Booleans included.
        return Value::fromBoolean(real ? order(op, l.asReal(), r.asReal()) : order(op, l.integer, r.integer));
    }
}

} // namespace

Value binaryOperation(Opcode op, const Value& l, const Value& r) {
    // The String test comes first, so a String beside a number takes the string rules.
    if (l.kind == ValueKind::String || r.kind == ValueKind::String)
        return stringOperation(op, l, r);
    if (l.isNumber() && r.isNumber())
        return numberOperation(op, l, r);
    // Mixed kinds such as a Vector and an Integer can still be tested for equality instead of
    // throwing.
    if (op == Opcode::Eq)
        return Value::fromBoolean(valuesEqual(l, r));
    if (op == Opcode::Ne)
        return Value::fromBoolean(!valuesEqual(l, r));
    // Vectors support only + and −; any other operation on them throws.
    if (l.kind == ValueKind::Vector && r.kind == ValueKind::Vector) {
        if (op == Opcode::Add)
            return Value::fromVector(l.vector + r.vector);
        if (op == Opcode::Sub)
            return Value::fromVector(l.vector - r.vector);
    }
    throw ScriptError("bad operands");
}

// Reads l.integer without checking l's kind, so the caller must pass an Integer.
bool integerOperationInPlace(Opcode op, Value& l, int64_t r) {
    const int64_t a = l.integer;
    const auto ua = static_cast<uint64_t>(a), ur = static_cast<uint64_t>(r);
    int64_t result = 0;
    bool boolean = false;
    switch (op) {
    case Opcode::Add:
        result = wrap(ua + ur);
        break;
    case Opcode::Sub:
        result = wrap(ua - ur);
        break;
    case Opcode::Mul:
        result = wrap(ua * ur);
        break;
    case Opcode::IntDiv:
        result = integerQuotient(a, r);
        break;
    case Opcode::Mod:
        result = integerRemainder(a, r);
        break;
    case Opcode::And:
        result = a & r;
        break;
    case Opcode::Or:
        result = a | r;
        break;
    case Opcode::Eq:
    case Opcode::Ne:
    case Opcode::Lt:
    case Opcode::Gt:
    case Opcode::Le:
    case Opcode::Ge:
        boolean = true;
        // A comparison stores 1 or 0 and turns l into a Boolean.
        result = (op == Opcode::Eq ? a == r : op == Opcode::Ne ? a != r : order(op, a, r)) ? 1 : 0;
        break;
    default:
        // l is written only after the switch, so false leaves it untouched.
        return false;
    }
    l.integer = result;
    if (boolean)
        l.kind = ValueKind::Boolean;
    return true;
}

Value negate(const Value& v) {
    if (v.kind == ValueKind::Real)
        return Value::fromReal(-v.real);
    if (v.kind == ValueKind::Vector)
        return Value::fromVector(-v.vector);
    // Any other kind, Boolean included, negates its integer payload with wrap-around and comes
    // back as an Integer.
    return Value::fromInteger(wrap(0 - static_cast<uint64_t>(v.integer)));
}

Value complement(const Value& v) {
    if (v.kind == ValueKind::Integer)
        return Value::fromInteger(~v.integer);
    if (v.kind == ValueKind::Real)
        return Value::fromBoolean(v.real == 0.0);
    return Value::fromBoolean(v.integer == 0);
}

} // namespace Game::Script
