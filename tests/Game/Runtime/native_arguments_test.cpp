/*
 * Checks how each argument reader converts every kind of script value, and how script positions
 * map to engine positions and back. It also checks that natives never read a vector's fourth
 * component as a number or a truth. The cases run against a loaded test level, because handles and
 * names resolve against its entity table.
 */
#include "Game/Runtime/runtime_natives.h"
#include "tests/support/call_native.h"
#include "tests/support/native_values.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using namespace TestSupport::NativeValues;
using Game::Script::Value;
using TestSupport::TestLevel;

// The cases fix these rules. Reals truncate toward zero and clamp to the int64 range. A real is
// true only when it is non-zero. Strings give no number, but they resolve an entity by name in any
// case and come back lower-cased. Integers are never handles. A vector is neither a number nor a
// truth.
TEST(NativeArguments, EveryReaderGoesByTheValuesKind) {
    TestLevel level;
    level.load();
    level.world.centre = {10, 2, -5};
    level.world.scale = 2;
    const Game::LevelRuntime& runtime = *level.runtime;
    const uint32_t crate = runtime.findEntity("crate01");
    const auto count = static_cast<int64_t>(runtime.entities.size());
    // The crate handle must be non-zero, and there must be at least two entities, so that handle 1
    // exists and count + 1 lies beyond the table.
    ASSERT_NE(crate, 0u);
    ASSERT_GE(count, 2);
    // The H(2^32 + 1) case expects this record, the one at handle 1, so a handle's bits above the
    // low 32 are dropped.
    const std::string first = runtime.entity(1)->name;
    const int64_t int64Max = std::numeric_limits<int64_t>::max();

    struct Case {
        const char* what;
        Value value;
        int64_t integer;
        double real;
        bool truth;
        Math::Vector3 vector;
        std::string record; // the resolved entity's name; empty for none
        std::string name;   // entityNameArgument
    } cases[] = {
        {"nil", NIL, 0, 0.0, false, {}, "", ""},
        {"I(-3)", I(-3), -3, -3.0, true, {}, "", ""},
        {"I(1) is no handle", I(1), 1, 1.0, true, {}, "", ""},
        {"R(2.9)", R(2.9), 2, 2.9, true, {}, "", ""},
        {"R(-2.9)", R(-2.9), -2, -2.9, true, {}, "", ""},
        {"R(0.0)", R(0.0), 0, 0.0, false, {}, "", ""},
        {"R(0.5)", R(0.5), 0, 0.5, true, {}, "", ""},
        {"R(1e300)", R(1e300), int64Max, 1e300, true, {}, "", ""},
        {"B(true)", B(true), 1, 1.0, true, {}, "", ""},
        {"B(false)", B(false), 0, 0.0, false, {}, "", ""},
        {"S(Crate01)", S("Crate01"), 0, 0.0, false, {}, "crate01", "crate01"},
        {"S(nobody)", S("nobody"), 0, 0.0, false, {}, "", "nobody"},
        {"S(123)", S("123"), 0, 0.0, false, {}, "", "123"},
        {"H(crate01)", H(crate), crate, double(crate), true, {}, "crate01", "crate01"},
        {"H(count + 1)", H(count + 1), count + 1, double(count + 1), true, {}, "", ""},
        {"H(2^32 + 1)",
         H((int64_t(1) << 32) + 1),
         (int64_t(1) << 32) + 1,
         double((int64_t(1) << 32) + 1),
         true,
         {},
         first,
         first},
        {"V((1,2,3), 5)", V(1, 2, 3, 5), 0, 0.0, false, {1, 2, 3}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Game::intArg(c.value), c.integer);
        EXPECT_DOUBLE_EQ(Game::realArg(c.value), c.real);
        EXPECT_EQ(Game::boolArg(c.value), c.truth);
        const Math::Vector3 vector = Game::vectorArg(c.value);
        EXPECT_EQ(vector.x, c.vector.x);
        EXPECT_EQ(vector.y, c.vector.y);
        EXPECT_EQ(vector.z, c.vector.z);
        // entity() gives null when nothing resolves. A null record counts as an empty name,
        // matching the cases that resolve no entity.
        const Game::LevelRuntime::EntityRecord* record = runtime.entity(runtime.entityArgument(c.value));
        EXPECT_EQ(record ? record->name : std::string(), c.record);
        EXPECT_EQ(runtime.entityNameArgument(c.value), c.name);
    }

    // NaN: a truth, but no number.
    const Value nan = R(std::numeric_limits<double>::quiet_NaN());
    // NaN becomes 0 as an integer and stays NaN as a real. It counts as true because it is not
    // equal to zero.
    EXPECT_EQ(Game::intArg(nan), 0);
    EXPECT_TRUE(Game::boolArg(nan));
    EXPECT_TRUE(std::isnan(Game::realArg(nan)));

    // Script positions: engine = (script - centre) * scale, and back.
    const Math::Vector3 engine = runtime.toWorld({12, 3, -4});
    EXPECT_EQ(engine.x, 4.0f);
    EXPECT_EQ(engine.y, 2.0f);
    EXPECT_EQ(engine.z, 2.0f);
    const Math::Vector3 script = runtime.toScript(engine);
    EXPECT_EQ(script.x, 12.0f);
    EXPECT_EQ(script.y, 3.0f);
    EXPECT_EQ(script.z, -4.0f);
}

// A vector's fourth component shares the integer field; it is never read as a number or a truth.
TEST(NativeArguments, NativesIgnoreAVectorsFourthComponent) {
    TestLevel level;
    level.load();
    Game::LevelRuntime& runtime = *level.runtime;
    Game::Hunter& hunter = level.addHunter("walker", {1, 0, 2});
    const Value vector = V(1, 2, 3, 7);

    // The first call puts the hunter on the radar. A vector must then read as false and take him
    // off, even though its fourth component is 7.
    TestSupport::callNative(runtime, "aisethunteronradar", {S("walker"), B(true)});
    TestSupport::callNative(runtime, "aisethunteronradar", {S("walker"), vector});
    EXPECT_FALSE(runtime.hunterRadar[&hunter].shown) << "aisethunteronradar";

    // The vector's count must read as 0, not as the 7 it carries.
    TestSupport::callNative(runtime, "setmaxnumberofrats", {vector});
    EXPECT_EQ(runtime.maxRats, 0) << "setmaxnumberofrats";

    // The effect id read from the vector must be 0. So the attachment is keyed 0, and nothing is
    // keyed 7.
    TestSupport::callNative(runtime, "attacheffecttomatrix", {vector, H(runtime.findEntity("crate01"))});
    EXPECT_EQ(runtime.effectAttachments.count(7), 0u) << "attacheffecttomatrix";
    EXPECT_EQ(runtime.effectAttachments.count(0), 1u) << "attacheffecttomatrix";
}

} // namespace
