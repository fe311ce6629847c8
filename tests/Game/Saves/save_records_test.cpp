/*
 * Tests SaveRecord's classification and field handling. kindOf picks a kind number from the record
 * name and its raw-byte length. entityKindFor and hasHealth map a kind to an entity number and a
 * flag, and decodeFields reads kind-specific words from the raw bytes. decodeSaveRecords builds
 * decoded records whose rotation comes from the float values, and writeBack pushes position,
 * rotation and health from a decoded record back into a stored one.
 */
#include "Game/Saves/save_records.h"

#include <gtest/gtest.h>

using Game::DecodedSaveRecord;
using Game::SaveRecord;

namespace {

// The sub-name is fixed to "inst" so the decoded records can be checked for carrying it through.
SaveRecord record(const std::string& name, std::vector<uint8_t> bytes = {}, std::vector<float> values = {}) {
    SaveRecord r;
    r.name = name;
    r.subName = "inst";
    r.bytes = std::move(bytes);
    r.values = std::move(values);
    return r;
}

// Packs 32-bit words little-endian, the byte order the raw fields are read in.
std::vector<uint8_t> words(std::initializer_list<uint32_t> ws) {
    std::vector<uint8_t> out;
    for (uint32_t w : ws)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

} // namespace

TEST(SaveRecords, KindRules) {
    struct Case {
        std::string name;
        size_t rawLength;
        int kind;
    };
    // The cases show these rules. "player" gives 1 at both lengths tested. Names starting
    // "Gen_Save_Point" give 3, and names starting "Hod_Bod" give 7, even with "(L)" after them.
    // Otherwise a name ending "(L)" gives 8 and one ending "(D)" gives 5. "Trigger" exactly, at
    // length 0, gives 4, and "CameraData" with 4 bytes gives 6. Any other name gives 2 with
    // exactly 4 raw bytes and 0 otherwise, so case and a trailing digit matter.
    const Case cases[] = {
        {"player", 0, 1},
        {"Player", 0, 0},
        {"player", 4, 1},
        {"CameraData", 4, 6},
        {"Gen_Save_Point", 0, 3},
        {"Gen_Save_Point07", 4, 3},
        {"Gen_Save_Poin", 4, 2},
        {"Gen_Save_Poin", 0, 0},
        {"Trigger", 0, 4},
        {"trigger", 4, 2},
        {"Trigger1", 4, 2},
        {"Trigger1", 8, 0},
        {"Hod_Bod", 0, 7},
        {"Hod_Bod_12", 0, 7},
        {"Hod_Bo", 0, 0},
        {"Hod_Bod(L)", 0, 7},
        {"(L)", 0, 8},
        {"Lamp(L)", 4, 8},
        {"Barrel(D)", 0, 5},
        {"Barrel(D)(L)", 0, 8},
        {"Barrel(L)(D)", 0, 5},
        {"Crate", 4, 2},
        {"Crate", 0, 0},
        {"Crate", 8, 0},
        {"", 4, 2},
        {"", 0, 0},
        {"NUL", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + std::to_string(c.rawLength));
        EXPECT_EQ(record(c.name).kindOf(c.rawLength), c.kind);
    }
}

TEST(SaveRecords, EntityKindsAndHealthKinds) {
    // Kind 0, and any value outside 0..8, gives 2000. Kind 1 gives 1234, and kinds 2..8 give 1999
    // + kind. Only kinds 1, 2, 5 and 7 have health.
    const int entityKinds[] = {2000, 1234, 2001, 2002, 2003, 2004, 2005, 2006, 2007};
    const bool health[] = {false, true, true, false, false, true, false, true, false};
    for (int kind = 0; kind <= 8; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(SaveRecord::entityKindFor(kind), entityKinds[kind]);
        EXPECT_EQ(SaveRecord::hasHealth(kind), health[kind]);
    }
    for (int kind : {-1, 9, 255}) {
        EXPECT_EQ(SaveRecord::entityKindFor(kind), 2000);
        EXPECT_FALSE(SaveRecord::hasHealth(kind));
    }
    EXPECT_TRUE(record("player").isPlayer());
    EXPECT_FALSE(record("player2").isPlayer());
}

TEST(SaveRecords, FieldsDecodePerKind) {
    using Words = std::array<uint32_t, 9>;
    struct Case {
        std::string name;
        std::vector<uint8_t> raw;
        int kind;
        Words expected;
    };
    // Words land at fixed indexes per kind, and a record too short for them decodes none.
    // Gen_Save_Point puts two words at 1..2. Trigger puts its first two at 1..2, and one word is
    // too few. Barrel(D) needs three and puts them at 0, 3 and 4. CameraData needs 20 bytes and
    // puts word 0 at 5 and words 2..4 at 6..8. The raw bytes always come back whole.
    const Case cases[] = {
        {"player", words({90, 7}), 1, {90}},
        {"player", {1, 2, 3}, 1, {}},
        {"Crate", words({35}), 2, {35}},
        {"Hod_Bod_1", words({12}), 7, {12}},
        {"Gen_Save_Point", words({4, 5}), 3, {0, 4, 5}},
        {"Trigger", words({6, 7, 8}), 4, {0, 6, 7}},
        {"Trigger", words({6}), 4, {}},
        {"Barrel(D)", words({50, 2, 3}), 5, {50, 0, 0, 2, 3}},
        {"Barrel(D)", words({50, 2}), 5, {}},
        {"CameraData", words({10, 11, 12, 13, 14}), 6, {0, 0, 0, 0, 0, 10, 12, 13, 14}},
        {"CameraData", std::vector<uint8_t>(19, 1), 6, {}},
        {"Lamp(L)", words({1, 2, 3}), 8, {}},
        {"Thing", words({1, 2}), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + std::to_string(c.raw.size()));
        const auto fields = record(c.name, c.raw).decodeFields();
        EXPECT_EQ(fields.kind, c.kind);
        EXPECT_EQ(fields.words, c.expected);
        EXPECT_EQ(fields.bytes, c.raw);
    }
}

TEST(SaveRecords, DecodedRecordsTakeTheRotationOnlyFromFourValues) {
    Game::SaveFile file;
    file.records = {record("player", words({80}), {0.1f, 0.2f, 0.3f, 0.9f}), record("A", {}, {1, 2, 3}),
                    record("B", {}, {1, 2, 3, 4, 5}), record("NUL")};
    file.records[0].position = {4, 5, 6};
    const auto decoded = Game::decodeSaveRecords(file);
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(decoded[0].name, "player");
    EXPECT_EQ(decoded[0].subName, "inst");
    EXPECT_EQ(decoded[0].position, Math::Vector3(4, 5, 6));
    EXPECT_EQ(decoded[0].rotation, (Game::Quaternion{0.9f, 0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(decoded[0].fields.words[0], 80u);
    EXPECT_EQ(decoded[1].rotation, Game::Quaternion());
    EXPECT_EQ(decoded[2].rotation, Game::Quaternion());
    EXPECT_EQ(decoded[3].fields.kind, 0);
}

// writeBack always sets the position. It rewrites the values as x, y, z, w only when the record
// has four of them, and it replaces raw word 0 with health only for health kinds whose raw bytes
// hold a whole word. CameraData and Trigger bytes stay as they were, as do name and sub-name.
TEST(SaveRecords, WriteBackChangesPositionRotationAndHealthOnly) {
    DecodedSaveRecord source;
    source.position = {7, 8, 9};
    source.rotation = {0.5f, 0.1f, 0.2f, 0.3f};
    source.fields.words = {0x04030201, 99, 99, 99, 99, 99, 99, 99, 99};
    struct Case {
        SaveRecord before;
        std::vector<float> values;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {record("player", words({100, 5}), {0, 0, 0, 1}), {0.1f, 0.2f, 0.3f, 0.5f}, words({0x04030201, 5})},
        {record("player", {9, 9, 9}), {}, {9, 9, 9}},
        {record("Barrel(D)", words({1, 2, 3}), {1, 2, 3}), {1, 2, 3}, words({0x04030201, 2, 3})},
        {record("Crate", words({35})), {}, words({0x04030201})},
        {record("CameraData", words({1, 2, 3, 4, 5}), {1, 2, 3, 4, 5}),
         {1, 2, 3, 4, 5},
         words({1, 2, 3, 4, 5})},
        {record("Trigger", words({1, 2})), {}, words({1, 2})},
        {record("Thing", words({1, 2})), {}, words({1, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.name);
        SaveRecord r = c.before;
        r.writeBack(source);
        EXPECT_EQ(r.position, source.position);
        EXPECT_EQ(r.values, c.values);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.name, c.before.name);
        EXPECT_EQ(r.subName, c.before.subName);
    }
}

TEST(SaveRecords, EndsWith) {
    struct Case {
        std::string text;
        const char* suffix;
        bool expected;
    };
    // An empty suffix always matches, and the comparison is case-sensitive.
    const Case cases[] = {{"Lamp(L)", "(L)", true}, {"(L)", "(L)", true}, {"L)", "(L)", false},
                          {"abc", "", true},        {"", "", true},       {"Lamp(l)", "(L)", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Game::endsWith(c.text.data(), c.text.size(), c.suffix), c.expected)
            << c.text << " " << c.suffix;
}
