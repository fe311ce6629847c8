/*
 * Implements the Value constructors for string, entity, vector and reference kinds, the
 * out-of-line growth of ValueStack, and the conversion, store, default and equality rules that the
 * script machine applies. Real-to-integer conversion saturates instead of wrapping. assign keeps a
 * Real or Integer destination's kind when it receives a number of the other kind, and valuesEqual
 * compares strings without regard to ASCII case.
 */
#include "Game/Script/value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Game::Script {

Value Value::fromString(std::string v) {
    Value out;
    out.kind = ValueKind::String;
    out.text = Text(std::move(v));
    return out;
}

Value Value::fromEntity(uint32_t handle) {
    Value out;
    out.kind = ValueKind::Entity;
    out.integer = handle;
    return out;
}

Value Value::fromVector(const Math::Vector3& v, int64_t fourth) {
    Value out;
    out.kind = ValueKind::Vector;
    out.vector = v;
    out.integer = fourth;
    return out;
}

Value Value::reference(Scope scope, uint32_t depth, uint32_t slot) {
    Value out;
    out.kind = ValueKind::Reference;
    out.refScope = scope;
    out.refDepth = depth;
    out.refSlot = slot;
    return out;
}

ValueStack::~ValueStack() {
    clear();
    ::operator delete(m_begin);
}

void ValueStack::grow(size_t more) {
    const size_t count = size();
    const size_t capacity = static_cast<size_t>(m_capacity - m_begin);
    // Rejects a request whose total count times sizeof(Value) would overflow size_t, before
    // anything is allocated.
    if (more > std::numeric_limits<size_t>::max() / sizeof(Value) - count)
        throw std::length_error("script values");
    // Capacity at least doubles and never drops below 16, so single pushes are amortised constant
    // time; 16 held plus 1 more gives 32.
    const size_t wanted = std::max({count + more, capacity * 2, size_t{16}});
    auto* const values = static_cast<Value*>(::operator new(wanted * sizeof(Value)));
    // Raw operator new gives uninitialised storage, so each value is move-constructed into it and
    // its old copy destroyed before the old block is freed.
    for (size_t i = 0; i < count; ++i) {
        new (values + i) Value(std::move(m_begin[i]));
        m_begin[i].~Value();
    }
    ::operator delete(m_begin);
    m_begin = values;
    m_end = values + count;
    m_capacity = values + wanted;
}

int64_t realToInteger(double v) {
    if (std::isnan(v))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    // For example, 1e19 gives the int64 maximum and -3.7 truncates to -3.
    if (v >= limit)
        return std::numeric_limits<int64_t>::max();
    if (v <= -limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

void Value::assign(const Value& source) {
    // Booleans count as numbers here, so storing true into a Real gives 1.0, and Real 2.9 stored
    // into an Integer gives 2. Self-assignment of the same kind does nothing.
    if (kind == ValueKind::Real && (source.kind == ValueKind::Integer || source.kind == ValueKind::Boolean)) {
        *this = fromReal(static_cast<double>(source.integer));
    } else if (kind == ValueKind::Integer && source.kind == ValueKind::Real) {
        *this = fromInteger(realToInteger(source.real));
    } else if (this != &source) {
        *this = source;
    }
}

void Value::assign(Value&& source) {
    if (kind == ValueKind::Real && (source.kind == ValueKind::Integer || source.kind == ValueKind::Boolean)) {
        *this = fromReal(static_cast<double>(source.integer));
    } else if (kind == ValueKind::Integer && source.kind == ValueKind::Real) {
        *this = fromInteger(realToInteger(source.real));
    } else if (this != &source) {
        *this = std::move(source);
    }
}

// Names are matched case-sensitively; any name not listed gives Integer 0, and the pointer types
// start as Nil.
Value defaultValue(std::string_view typeName) {
    if (typeName == "real")
        return Value::fromReal(0.0);
    if (typeName == "boolean")
        return Value::fromBoolean(false);
    if (typeName == "string")
        return Value::fromString({});
    if (typeName == "entityptr" || typeName == "matrixptr" || typeName == "effectptr" ||
        typeName == "qvfxptr")
        return Value::nil();
    if (typeName == "vec3d" || typeName == "rgbaint")
        return Value::fromVector({});
    return Value::fromInteger(0);
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

static bool textsEqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // Only A-Z are folded, as in toLower; bytes outside that range must match exactly.
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool valuesEqual(const Value& l, const Value& r) {
    // A String on either side makes the comparison textual. A non-String value has empty text, so
    // String "" equals, for example, Integer 5.
    if (l.kind == ValueKind::String || r.kind == ValueKind::String)
        return textsEqualIgnoringCase(l.text, r.text);
    if (l.isNumber() && r.isNumber()) {
        // Mixed Real and Integer compare as doubles, so Integer 3 equals Real 3.0, and a Boolean
        // compares as 0 or 1.
        if (l.kind == ValueKind::Real || r.kind == ValueKind::Real)
            return l.asReal() == r.asReal();
        return l.integer == r.integer;
    }
    if (l.kind == ValueKind::Entity && r.kind == ValueKind::Entity)
        return l.integer == r.integer;
    // Entity handle 0 equals Nil. Any other entity equals only an entity with the same handle.
    if (l.kind == ValueKind::Entity)
        return l.integer == 0 && r.kind == ValueKind::Nil;
    if (r.kind == ValueKind::Entity)
        return r.integer == 0 && l.kind == ValueKind::Nil;
    // Any other pair is equal exactly when both are Nil or neither is; payloads are not compared.
    return (l.kind == ValueKind::Nil) == (r.kind == ValueKind::Nil);
}

} // namespace Game::Script
