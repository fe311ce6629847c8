#pragma once

#include "Game/Script/inlining.h"
#include "Game/Script/text.h"
#include "Math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace Game::Script {

enum class ValueKind : uint8_t {
    Nil = 0,
    Integer = 1,
    Real = 2,
    Boolean = 3,
    String = 4,
    Entity = 5,
    Vector = 6,
    Reference = 7
};

// Storage class of a script variable and of an instruction's scope field.
enum class Scope : uint8_t { Local = 0, Global = 1, Level = 2 };

// The one data type of the script machine. A value made for one kind keeps every other payload
// zero or empty; string operations and truth rely on that. Small enough to copy freely: a number
// carries no string, and a String's text is a shared block (see Text).
struct Value {
    ValueKind kind = ValueKind::Nil;
    Scope refScope = Scope::Local;
    uint32_t refSlot = 0;
    int64_t integer = 0; // Integer, Boolean (0/1), Entity handle, fourth vector component
    double real = 0.0;
    Text text;
    Math::Vector3 vector;
    uint32_t refDepth = 0; // frame index of the frame owning a local

    // Every value is made, copied and dropped in the dispatch loop's steps.
    TAVOMIRE_ALWAYS_INLINE Value() = default;
    TAVOMIRE_ALWAYS_INLINE Value(const Value&) = default;
    TAVOMIRE_ALWAYS_INLINE Value(Value&&) noexcept = default;
    TAVOMIRE_ALWAYS_INLINE Value& operator=(const Value&) = default;
    TAVOMIRE_ALWAYS_INLINE Value& operator=(Value&&) noexcept = default;
    TAVOMIRE_ALWAYS_INLINE ~Value() = default;

    static Value nil() { return {}; }
    static Value fromInteger(int64_t v) {
        Value out;
        out.kind = ValueKind::Integer;
        out.integer = v;
        return out;
    }
    static Value fromReal(double v) {
        Value out;
        out.kind = ValueKind::Real;
        out.real = v;
        return out;
    }
    static Value fromBoolean(bool v) {
        Value out;
        out.kind = ValueKind::Boolean;
        out.integer = v ? 1 : 0;
        return out;
    }
    static Value fromString(std::string v);
    static Value fromEntity(uint32_t handle);
    static Value fromVector(const Math::Vector3& v, int64_t fourth = 0);
    static Value reference(Scope scope, uint32_t depth, uint32_t slot);

    TAVOMIRE_ALWAYS_INLINE bool isNumber() const {
        return kind == ValueKind::Integer || kind == ValueKind::Real || kind == ValueKind::Boolean;
    }
    // Truth of conditions: a Real when not 0.0 (NaN is true), everything else when `integer` != 0.
    TAVOMIRE_ALWAYS_INLINE bool truth() const { return kind == ValueKind::Real ? real != 0.0 : integer != 0; }
    // Reading as a number: a Real gives its real, anything else its integer.
    TAVOMIRE_ALWAYS_INLINE double asReal() const {
        return kind == ValueKind::Real ? real : static_cast<double>(integer);
    }
    int64_t asInteger() const;

    // Store rule: Integer/Boolean into a Real stays Real, a Real into an Integer is truncated,
    // everything else becomes an exact copy of the source.
    void assign(const Value& source);
    // The same rule, taking the source's text instead of copying it.
    void assign(Value&& source);
};

static_assert(sizeof(void*) != 8 || sizeof(Value) <= 48, "values are copied on every push and call");

// A growing array of values for a task's stack and locals. What the machine does on every step stays
// inline (push, pop, adding and dropping a call's locals); only growing is out of line. Values move only
// when it grows.
class ValueStack {
public:
    ValueStack() = default;
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;
    ~ValueStack();

    size_t size() const { return static_cast<size_t>(m_end - m_begin); }
    bool empty() const { return m_end == m_begin; }
    // size() >= count, without dividing by the size of a value.
    bool holds(size_t count) const {
        return static_cast<size_t>(reinterpret_cast<const char*>(m_end) -
                                   reinterpret_cast<const char*>(m_begin)) >= count * sizeof(Value);
    }
    Value* data() { return m_begin; }
    const Value* data() const { return m_begin; }
    Value* begin() { return m_begin; }
    Value* end() { return m_end; }
    Value& operator[](size_t i) { return m_begin[i]; }
    const Value& operator[](size_t i) const { return m_begin[i]; }
    Value& back() { return m_end[-1]; }
    // No room for one more value without growing.
    bool full() const { return m_end == m_capacity; }
    // Makes room for `more` further values.
    void reserveMore(size_t more) {
        if (static_cast<size_t>(m_capacity - m_end) < more)
            grow(more);
    }

    Value& emplace_back() {
        if (m_end == m_capacity)
            grow(1);
        return *new (m_end++) Value();
    }
    // emplace_back and push_back where room for one more value was made before (see reserveMore).
    TAVOMIRE_ALWAYS_INLINE Value& emplaceInRoom() { return *new (m_end++) Value(); }
    TAVOMIRE_ALWAYS_INLINE void pushInRoom(const Value& v) { new (m_end++) Value(v); }
    void push_back(const Value& v) {
        if (m_end == m_capacity) {
            Value copy = v; // v may be one of these values
            grow(1);
            new (m_end++) Value(std::move(copy));
            return;
        }
        new (m_end++) Value(v);
    }
    void push_back(Value&& v) {
        if (m_end == m_capacity) {
            Value moved = std::move(v);
            grow(1);
            new (m_end++) Value(std::move(moved));
            return;
        }
        new (m_end++) Value(std::move(v));
    }
    TAVOMIRE_ALWAYS_INLINE void pop_back() { (--m_end)->~Value(); }
    // Adds count values, each the default of nothing (Nil), and returns the first.
    Value* append(size_t count) {
        if (static_cast<size_t>(m_capacity - m_end) < count)
            grow(count);
        Value* const first = m_end;
        for (size_t i = 0; i < count; ++i)
            new (first + i) Value();
        m_end = first + count;
        return first;
    }
    // Adds one value of each kind, every payload zero (see defaultValue), and returns the first. (The
    // end is written once: a kind is a byte, which the compiler must assume could alias it.)
    TAVOMIRE_ALWAYS_INLINE Value* appendKinds(const ValueKind* kinds, size_t count) {
        if (static_cast<size_t>(m_capacity - m_end) < count)
            grow(count);
        Value* const first = m_end;
        for (size_t i = 0; i < count; ++i)
            (new (first + i) Value())->kind = kinds[i];
        m_end = first + count;
        return first;
    }
    // Drops the last count values.
    TAVOMIRE_ALWAYS_INLINE void drop(size_t count) { truncateTo(m_end - count); }
    // Drops the values from index count on.
    TAVOMIRE_ALWAYS_INLINE void truncate(size_t count) { truncateTo(m_begin + count); }
    void resize(size_t count) {
        if (count < size())
            truncate(count);
        else
            append(count - size());
    }
    void clear() { truncate(0); }

private:
    // Makes room for at least `more` further values.
    void grow(size_t more);
    TAVOMIRE_ALWAYS_INLINE void truncateTo(Value* last) {
        Value* end = m_end;
        m_end = last;
        while (end != last)
            (--end)->~Value();
    }

    Value* m_begin = nullptr;
    Value* m_end = nullptr;
    Value* m_capacity = nullptr;
};

// Real to integer, truncating toward zero; NaN gives 0 and values outside the 64-bit range saturate.
int64_t realToInteger(double v);

inline int64_t Value::asInteger() const {
    return kind == ValueKind::Real ? realToInteger(real) : integer;
}

// The value a variable of the type starts with: a value of its kind with every payload zero or empty
// (calls rely on that to set up locals by kind alone).
Value defaultValue(std::string_view typeName);

// ASCII-only lower-casing (A-Z); every other byte is unchanged.
std::string toLower(std::string_view text);

// The equality rule of Eq and Ne.
bool valuesEqual(const Value& l, const Value& r);

} // namespace Game::Script
