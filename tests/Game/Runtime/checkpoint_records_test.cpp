/*
 * Checks the checkpoint record helpers. Record values are 32-bit little-endian words in a byte
 * vector that grows with zeros when written past its end. Health and percentages are converted to
 * saturated words. Rotations are saved in a sign-normalised layout and loaded back as the same
 * rotation. Records built from placed instances apply masks for some classes, and script variables
 * are stored in and loaded from a fixed-size block by value kind.
 */
#include "Game/Runtime/checkpoint_records.h"
#include "tests/support/math_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Game::RecordQuaternion;

using TestSupport::kPi;

// Compares all four quaternion components within 1e-5 and names the failing one.
void expectQuaternion(const std::array<float, 4>& actual, const std::array<float, 4>& expected) {
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "component " << i;
}

// Writing word 2 of an empty record grows the bytes to 12, with words 0 and 1 zero and -2 as FE FF
// FF FF. Reading a word past the end, or a word that is only partly present, gives 0.
TEST(CheckpointRecords, ValuesAreLittleEndianWordsThatGrowWithZeros) {
    Game::SaveRecord record = Game::emptySaveRecord();
    EXPECT_TRUE(Game::isEmptySaveRecord(record));
    EXPECT_EQ(record.subName, "");
    EXPECT_TRUE(record.values.empty());
    EXPECT_EQ(Game::recordValue(record, 0), 0);
    Game::setRecordValue(record, 2, -2);
    EXPECT_EQ(record.bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    Game::setRecordValue(record, 0, 0x40200000);
    EXPECT_EQ(Game::recordValue(record, 0), 0x40200000);
    EXPECT_EQ(record.bytes[3], 0x40);
    EXPECT_EQ(Game::recordValue(record, 2), -2);
    EXPECT_EQ(Game::recordValue(record, 3), 0);
    record.bytes.push_back(7); // a partial word reads as missing
    EXPECT_EQ(Game::recordValue(record, 3), 0);
}

// healthWord truncates toward zero, sends negatives and NaN to 0, and caps at the int32 maximum,
// infinity included. healthPercentWord is health over maximum times 100, so 30 of 40 gives 75. A
// zero or NaN maximum, or NaN or negative health, gives 0.
TEST(CheckpointRecords, HealthAndPercentagesBecomeSaturatedWords) {
    struct Case {
        const char* what;
        int32_t actual;
        int32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"57.9 truncates", Game::healthWord(57.9), 57},
        {"negative is 0", Game::healthWord(-3.5), 0},
        {"NaN is 0", Game::healthWord(nan), 0},
        {"beyond int32 saturates", Game::healthWord(1e12), std::numeric_limits<int32_t>::max()},
        {"infinity saturates", Game::healthWord(inf), std::numeric_limits<int32_t>::max()},
        {"30 of 40 is 75 %", Game::healthPercentWord(30, 40), 75},
        {"49 of 100 after a hit of 51", Game::healthPercentWord(100 - 51, 100), 49},
        {"maximum 0", Game::healthPercentWord(30, 0), 0},
        {"NaN maximum", Game::healthPercentWord(30, nan), 0},
        {"NaN health", Game::healthPercentWord(nan, 100), 0},
        {"negative health", Game::healthPercentWord(-5, 100), 0},
        {"huge percentage saturates", Game::healthPercentWord(1e30, 1e-30),
         std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// saveRotation rearranges and re-signs the components, so the stored array is compared as a
// literal.
TEST(CheckpointRecords, RotationsOfThePlayerAndOfPlacedInstances) {
    struct Case {
        const char* what;
        RecordQuaternion q;
        std::array<float, 4> stored;
    };
    const Case cases[] = {
        {"w -1 flips to +1", {0, 0, 0, -1}, {0, 0, 0, 1}},
        {"small w: the dominant y decides", {0, 0.8f, 0, 0.2f}, {0, 0, 0.8f, 0.2f}},
        {"small w: a negative dominant z flips", {0.1f, 0.2f, 0.9f, 0.1f}, {-0.1f, 0.9f, -0.2f, -0.1f}},
        {"player yaw 0", Game::yawRotation(0 - kPi), {0, 1, 0, 0}},
        {"player yaw pi/2", Game::yawRotation(kPi / 2 - kPi), {0, -0.70710677f, 0, 0.70710677f}},
        {"player yaw pi", Game::yawRotation(kPi - kPi), {0, 0, 0, 1}},
    };
    // The round trip only needs the same rotation, so each loaded result is compared after its
    // sign is matched to the input.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::array<float, 4> stored = Game::saveRotation(c.q);
        expectQuaternion(stored, c.stored);
        // Reading back gives the same rotation: q or -q.
        const RecordQuaternion back = Game::loadRotation({stored.begin(), stored.end()});
        // A negative dot product means loadRotation returned -q; flipping it lets q be compared
        // directly.
        const float sign =
            back[3] * c.q[3] + back[0] * c.q[0] + back[1] * c.q[1] + back[2] * c.q[2] < 0 ? -1.f : 1.f;
        expectQuaternion({sign * back[0], sign * back[1], sign * back[2], sign * back[3]}, c.q);
    }
    // Fewer than four floats load as the identity rotation.
    expectQuaternion(Game::loadRotation({0.5f, 0.5f, 0.5f}), {0, 0, 0, 1});
    expectQuaternion(Game::loadRotation({}), {0, 0, 0, 1});
}

// recordFromInstance takes the name from typeName and the sub-name from the instance name. Its
// four values come from the saved rotation, so w -1 becomes (0, 0, 0, 1), and its bytes hold the
// params as words.
TEST(CheckpointRecords, RecordsOfPlacedInstancesFollowTheClassRules) {
    const auto instance = [](const char* className, std::vector<int32_t> params) {
        Assets::InstRecord r;
        r.typeName = "Type";
        r.name = "thing01";
        r.className = className;
        r.position = {1, 2, 3};
        r.rotation = {0, 0, 0, -1};
        r.params = std::move(params);
        return r;
    };
    std::vector<int32_t> light13(13, 0x1401);
    struct Case {
        const char* what;
        Assets::InstRecord instance;
        std::vector<int32_t> values;
    };
    // CameraData is padded to two words and word 1 masks 0x1401 to 0x001. A light of exactly 13
    // words gets 0x1400 in word 1 and 1 in words 6 to 12, while 12 words stay unchanged. A hunter
    // masks word 8 to 0x3FF only when that word exists, and a door masks word 2.
    const std::vector<Case> cases = {
        {"plain", instance("Base_Inst", {5, 0x1401}), {5, 0x1401}},
        {"camera with one word grows to two", instance("CameraData", {7}), {7, 0}},
        {"camera masks word 1", instance("CameraData", {7, 0x1401}), {7, 0x001}},
        {"light of 13 words",
         instance("Light_Inst", light13),
         {0x1401, 0x1400, 0x1401, 0x1401, 0x1401, 0x1401, 1, 1, 1, 1, 1, 1, 1}},
        {"light of 12 words unchanged", instance("Light_Inst", std::vector<int32_t>(12, 0x1401)),
         std::vector<int32_t>(12, 0x1401)},
        {"hunter masks word 8",
         instance("Hunter_Inst", {0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF}),
         {0, 0, 0, 0, 0, 0, 0, 0, 0x3FF}},
        {"short hunter unchanged", instance("Hunter_Inst", {0xFFFF}), {0xFFFF}},
        {"door masks word 2", instance("Door_Inst", {1, 2, 0x7401}), {1, 2, 0x001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Game::SaveRecord record = Game::recordFromInstance(c.instance);
        EXPECT_EQ(record.name, "Type");
        EXPECT_EQ(record.subName, "thing01");
        EXPECT_EQ(record.position, (Math::Vector3{1, 2, 3}));
        EXPECT_EQ(record.values, (std::vector<float>{0, 0, 0, 1}));
        ASSERT_EQ(record.bytes.size(), c.values.size() * 4);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(Game::recordValue(record, i), c.values[i]) << "value " << i;
    }
}

// Every byte starts as 0xAB so any byte a store did not write can be seen. A store succeeds only
// for integer, boolean, real and vector values whose whole slot lies inside the block. A vector
// needs 12 bytes, so a vector 8 bytes before the end is refused.
TEST(CheckpointRecords, ScriptSlotsStoreByKindInsideTheBlockOnly) {
    using Game::Script::Value;
    std::vector<uint8_t> block(Game::ScriptStateBlockSize, 0xAB);
    struct Case {
        const char* what;
        int64_t offset;
        Value value;
        bool written;
    };
    const int64_t end = int64_t(Game::ScriptStateBlockSize);
    const std::vector<Case> cases = {
        {"integer", 0, Value::fromInteger(-7), true},
        {"boolean", 4, Value::fromBoolean(true), true},
        {"real 0.1", 8, Value::fromReal(0.1), true},
        {"vector", 12, Value::fromVector({1, 2, 3}), true},
        {"integer in the last word", end - 4, Value::fromInteger(9), true},
        {"vector 8 bytes before the end", end - 8, Value::fromVector({4, 5, 6}), false},
        {"slot past the end", end - 3, Value::fromInteger(1), false},
        {"offset -1", -1, Value::fromInteger(1), false},
        {"huge offset", std::numeric_limits<int64_t>::max() - 2, Value::fromInteger(1), false},
        {"string", 40, Value::fromString("x"), false},
        {"nil", 44, Value::nil(), false},
        {"entity", 48, Value::fromEntity(3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::storeScriptSlot(block, c.offset, c.value), c.written) << c.what;
    // -7 is stored little-endian as F9 FF FF FF.
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 4),
              (std::vector<uint8_t>{0xF9, 0xFF, 0xFF, 0xFF}));
    // The vector slot 8 bytes before the end keeps its bytes (the integer stored in the last word
    // is the only change there); string, nil and entity slots keep theirs.
    EXPECT_EQ(block[size_t(end - 8)], 0xAB);
    EXPECT_EQ(block[40], 0xAB);

    for (const Case& c : cases) {
        if (!c.written)
            continue;
        SCOPED_TRACE(c.what);
        // Each value is emptied but keeps its kind, so the load must fill it back in. A vector
        // gets its integer restored beforehand, as its slot holds only the three components.
        Value back = c.value;
        back.integer = 0;
        back.real = 0;
        back.vector = {};
        if (c.value.kind == Game::Script::ValueKind::Vector)
            back.integer = c.value.integer;
        ASSERT_TRUE(Game::loadScriptSlot(block, c.offset, back));
        // A real goes through a 32-bit float, so 0.1 comes back as the nearest float widened to
        // double.
        if (c.value.kind == Game::Script::ValueKind::Real)
            EXPECT_DOUBLE_EQ(back.real, 0.100000001490116119384765625);
        else
            EXPECT_TRUE(Game::Script::valuesEqual(back, c.value));
    }
    // A failed load leaves the value as it was, vector and string alike.
    Value vector = Value::fromVector({7, 7, 7});
    EXPECT_FALSE(Game::loadScriptSlot(block, end - 8, vector));
    EXPECT_EQ(vector.vector, (Math::Vector3{7, 7, 7}));
    Value text = Value::fromString("keep");
    EXPECT_FALSE(Game::loadScriptSlot(block, 40, text));
    EXPECT_EQ(text.text, "keep");
}

} // namespace
