/*
 * Checks the rules of script values one function at a time: the default each declared type name
 * gets, how assigning into an existing variable converts, what counts as true, loose equality
 * across kinds, and ASCII-only lower-casing. Each test walks a table of cases and compares results
 * with sameValue, which treats two NaN reals as the same, so NaN outcomes can be checked too.
 * Failure messages print the operands through valueText.
 */
#include "Game/Script/value.h"
#include "tests/Game/Script/vm_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Game::Script;
using ScriptTest::sameValue;
using TestSupport::valueText;

namespace {

using ScriptTest::kNil;
using ScriptTest::vec;
// NaN probes three edge cases: it converts to integer 0 on assignment, counts as true, and is
// unequal to itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Any name that is not matched exactly, including an empty or differently cased one, falls back to
// integer 0; the pointer types default to nil and both vector types to a zero vector.
TEST(ScriptValue, DefaultValuePerTypeName) {
    struct Case {
        const char* type;
        Value expected;
    } cases[] = {
        {"real", Value::fromReal(0.0)},
        {"boolean", Value::fromBoolean(false)},
        {"string", Value::fromString("")},
        {"entityptr", kNil},
        {"matrixptr", kNil},
        {"effectptr", kNil},
        {"qvfxptr", kNil},
        {"vec3d", vec(0, 0, 0)},
        {"rgbaint", vec(0, 0, 0)},
        {"integer", Value::fromInteger(0)},
        {"", Value::fromInteger(0)},
        {"somethingelse", Value::fromInteger(0)},
        {"Real", Value::fromInteger(0)}, // matched exactly: the compiler passes lower-case names
    };
    // defaultValue is called again inside the message so a failure shows what actually came back.
    for (const auto& c : cases)
        EXPECT_TRUE(sameValue(defaultValue(c.type), c.expected))
            << c.type << " -> " << valueText(defaultValue(c.type));
}

// The outcome depends on the kind the target already holds: only an integer or real target
// converts a number source (a real target also takes a boolean as 1.0), while any other pairing
// replaces the target with the source as it is.
TEST(ScriptValue, AssignConvertsOnlyBetweenNumberVariables) {
    struct Case {
        Value target, source, expected;
    } cases[] = {
        {Value::fromInteger(7), Value::fromReal(2.9), Value::fromInteger(2)},
        {Value::fromInteger(7), Value::fromReal(-2.9), Value::fromInteger(-2)},
        {Value::fromReal(1.5), Value::fromInteger(3), Value::fromReal(3.0)},
        {Value::fromReal(1.5), Value::fromBoolean(true), Value::fromReal(1.0)},
        {Value::fromInteger(7), Value::fromBoolean(true), Value::fromBoolean(true)},
        {Value::fromReal(1.5), Value::fromString("x"), Value::fromString("x")},
        {Value::fromInteger(1), Value::fromString("s"), Value::fromString("s")},
        {Value::fromBoolean(false), Value::fromInteger(4), Value::fromInteger(4)},
        {Value::fromReal(0.0), vec(1, 2, 3, 4), vec(1, 2, 3, 4)},
        {kNil, Value::fromEntity(3), Value::fromEntity(3)},
        // Real to integer beyond what the format defines: NaN gives 0, the range saturates.
        {Value::fromInteger(7), Value::fromReal(kNaN), Value::fromInteger(0)},
        {Value::fromInteger(7), Value::fromReal(1e300),
         Value::fromInteger(std::numeric_limits<int64_t>::max())},
        {Value::fromInteger(7), Value::fromReal(-1e300),
         Value::fromInteger(std::numeric_limits<int64_t>::min())},
        {Value::fromInteger(7), Value::fromReal(-std::numeric_limits<double>::infinity()),
         Value::fromInteger(std::numeric_limits<int64_t>::min())},
    };
    // Copying the case's target gives every assignment a fresh variable of the starting kind.
    for (const auto& c : cases) {
        Value target = c.target;
        target.assign(c.source);
        // A real converts to integer by truncating toward zero, so 2.9 becomes 2 and -2.9 becomes
        // -2.
        EXPECT_TRUE(sameValue(target, c.expected))
            << valueText(c.target) << " := " << valueText(c.source) << " gave " << valueText(target);
    }
}

// Strings are false even when not empty, and so are references and entity 0; a vector is judged
// only by its fourth component.
TEST(ScriptValue, Truth) {
    struct Case {
        Value v;
        bool truth;
    } cases[] = {
        {kNil, false},
        {Value::fromInteger(0), false},
        {Value::fromInteger(-3), true},
        {Value::fromReal(0.0), false},
        {Value::fromReal(-0.0), false},
        {Value::fromReal(kNaN), true},
        {Value::fromBoolean(true), true},
        {Value::fromString("yes"), false},
        {Value::fromEntity(0), false},
        {Value::fromEntity(2), true},
        {vec(1, 2, 3, 0), false},
        {vec(0, 0, 0, 1), true},
        {Value::reference(Scope::Local, 0, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.truth(), c.truth) << valueText(c.v);
}

// Strings compare ignoring ASCII case, and an empty string equals nil and even integer 5; vectors
// equal each other whatever their components, but not nil; entity 0 equals nil while integer 0
// does not.
TEST(ScriptValue, Equality) {
    struct Case {
        Value l, r;
        bool equal;
    } cases[] = {
        {Value::fromString("ABC"), Value::fromString("abc"), true},
        {Value::fromString("abc"), Value::fromInteger(0), false},
        {Value::fromString(""), kNil, true},
        {Value::fromString(""), Value::fromInteger(5), true},
        {Value::fromString("\xC9"), Value::fromString("\xE9"), false}, // bytes above 127 keep their case
        {Value::fromInteger(1), Value::fromReal(1.0), true},
        {Value::fromBoolean(true), Value::fromInteger(1), true},
        {Value::fromReal(kNaN), Value::fromReal(kNaN), false},
        {Value::fromInteger(2), Value::fromInteger(3), false},
        {vec(1, 2, 3), vec(4, 5, 6), true},
        {vec(1, 2, 3), kNil, false},
        {kNil, kNil, true},
        {Value::fromInteger(0), kNil, false},
        {Value::fromEntity(0), kNil, true},
        {Value::fromEntity(3), Value::fromEntity(3), true},
        {Value::fromEntity(3), Value::fromEntity(4), false},
        {Value::fromEntity(0), Value::fromInteger(0), false},
        {Value::fromInteger(5), vec(0, 0, 0), true}, // neither is nil
    };
    // Both operand orders are checked, so every case also proves the comparison symmetric.
    for (const auto& c : cases) {
        EXPECT_EQ(valuesEqual(c.l, c.r), c.equal) << valueText(c.l) << " = " << valueText(c.r);
        EXPECT_EQ(valuesEqual(c.r, c.l), c.equal) << valueText(c.r) << " = " << valueText(c.l);
    }
}

TEST(ScriptValue, ToLowerChangesOnlyAsciiLetters) {
    EXPECT_EQ(toLower("GetPlayer_01"), "getplayer_01");
    EXPECT_EQ(toLower("\xC9T\xC9"), "\xC9t\xC9");
    // The three-byte string constructor keeps the embedded NUL, which toLower must carry through
    // unchanged.
    EXPECT_EQ(toLower(std::string("A\0B", 3)), std::string("a\0b", 3));
}

} // namespace
