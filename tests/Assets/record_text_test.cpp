/*
 * Tests RecordFile, which parses text into named records opened by a RECORD line and closed by
 * END, each holding lines split into fields. It also covers the lookups on that result: records
 * and line keys are matched ignoring ASCII letter case, and fields are read by index as a string
 * or a float. The first test round-trips text from writeRecordText, the second feeds hand-written
 * text that walks the grammar's edge cases, and the last two check parseFloatField and iequals on
 * their own.
 */
#include "Assets/record_text.h"
#include "tests/support/record_text_writer.h"

#include <gtest/gtest.h>

#include <cmath>

using Assets::RecordFile;

TEST(RecordText, WrittenRecordsReadBack) {
    // Each record is a name plus lines of fields, and parse must give back exactly these names and
    // lines in the same order.
    const std::string text = TestSupport::writeRecordText({
        {"Vision_Data", {{"RANGE", "12.5", "3"}, {"Name", "\"Big\"", "Tall"}}},
        {"hearing_data", {{"DAMAGE", "1"}, {"DAMAGE", "2", "x"}}},
    });
    RecordFile file = RecordFile::parse(text);
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[0].name, "Vision_Data");
    EXPECT_EQ(file.records[0].lines,
              (std::vector<RecordFile::Line>{{"RANGE", "12.5", "3"}, {"Name", "\"Big\"", "Tall"}}));

    // The lookup ignores case and returns a pointer into file.records, so it is the address of the
    // first element; it stays valid only while file.records is not resized.
    const RecordFile::Record* vision = file.findRecord("VISION_DATA");
    ASSERT_EQ(vision, &file.records[0]);
    // Index 0 is the key, so index 1 is the first value: "range" matches "RANGE" and "12.5"
    // converts to 12.5f.
    EXPECT_EQ(vision->floatField("range", 1), 12.5f);
    EXPECT_EQ(vision->stringField("NAME", 1), "\"Big\""); // field text as written
    // The Name line has three fields (indices 0 to 2), so index 3 is out of range and gives
    // nullopt rather than an empty string.
    EXPECT_EQ(vision->stringField("name", 3), std::nullopt);
    EXPECT_EQ(vision->floatField("missing", 1), std::nullopt);
    // Record names must match whole; a prefix such as "vision" finds nothing.
    EXPECT_EQ(file.findRecord("vision"), nullptr);

    const RecordFile::Record* hearing = file.findRecord("Hearing_Data");
    ASSERT_NE(hearing, nullptr);
    // findLine returns the first line whose key matches, ignoring case.
    EXPECT_EQ(hearing->findLine("damage"), &hearing->lines[0]);
    // findLines returns every matching line in file order, as pointers into hearing->lines.
    EXPECT_EQ(hearing->findLines("Damage"),
              (std::vector<const RecordFile::Line*>{&hearing->lines[0], &hearing->lines[1]}));
    EXPECT_TRUE(hearing->findLines("none").empty());
    // Only the first DAMAGE line counts for field access, even though a later one is longer.
    EXPECT_EQ(hearing->stringField("DAMAGE", 2), std::nullopt);
}

TEST(RecordText, Grammar) {
    // Text before the first RECORD is dropped, and so is text between END and the next RECORD. A
    // bare RECORD gives an empty name, and extra words after the name are ignored. Commas and
    // whitespace both separate fields, and empty fields vanish. ENDX and RECORDS are ordinary keys
    // because keywords match whole words only. A # starts a comment even inside a field,
    // whitespace-only lines are skipped, and End closes a record in any case. CRLF endings are
    // trimmed, and the last record needs neither END nor a final newline.
    const std::string text = "before,1\n"
                             "RECORD\n"
                             "  a 1\n"
                             "record Foo extra words\n"
                             "KEY,,1.0\n"
                             " , KEY2 , 5 ,\n"
                             "ENDX 1\n"
                             "RECORDS 2\n"
                             "VAL 10#x\n"
                             "# only a comment\n"
                             "VAL2 1.5f   # note\n"
                             "\t\v\f\r\n"
                             "End\n"
                             "after 1\n"
                             "END\n"
                             "RECORD Second\r\n"
                             "k\x80\xC9 \xE9\r\n"
                             "RECORD Third\n"
                             "last 1";
    RecordFile file = RecordFile::parse(text);
    ASSERT_EQ(file.records.size(), 4u);
    // The bare "RECORD" line opens a record whose name is empty.
    EXPECT_EQ(file.records[0].name, "");
    EXPECT_EQ(file.records[0].lines, (std::vector<RecordFile::Line>{{"a", "1"}}));
    const RecordFile::Record& foo = file.records[1];
    EXPECT_EQ(foo.name, "Foo");
    EXPECT_EQ(foo.lines, (std::vector<RecordFile::Line>{{"KEY", "1.0"},
                                                        {"KEY2", "5"},
                                                        {"ENDX", "1"},
                                                        {"RECORDS", "2"},
                                                        {"VAL", "10"},
                                                        {"VAL2", "1.5f"}}));
    // The same field converts to a float once its trailing f is accepted, while stringField
    // returns it as written.
    EXPECT_EQ(foo.floatField("VAL2", 1), 1.5f);
    EXPECT_EQ(foo.stringField("VAL2", 1), "1.5f");
    EXPECT_EQ(file.records[2].name, "Second");
    // Bytes of 0x80 and above are kept inside fields and are not treated as separators.
    EXPECT_EQ(file.records[2].lines, (std::vector<RecordFile::Line>{{"k\x80\xC9", "\xE9"}}));
    EXPECT_EQ(file.records[3].lines, (std::vector<RecordFile::Line>{{"last", "1"}}));

    EXPECT_TRUE(RecordFile::parse("").records.empty());
    // Text with no RECORD line gives no records, even when it contains END.
    EXPECT_TRUE(RecordFile::parse("no records here\nEND\n").records.empty());
    // CR alone does not end a line: the whole text is one RECORD line.
    RecordFile crOnly = RecordFile::parse("RECORD A\rKEY 1\rEND\r");
    ASSERT_EQ(crOnly.records.size(), 1u);
    EXPECT_EQ(crOnly.records[0].name, "A");
    // The CR acts as a separator on that one line, so "A" is the name, the rest is ignored, and no
    // line ever follows.
    EXPECT_TRUE(crOnly.records[0].lines.empty());
}

TEST(RecordText, NumberFields) {
    struct Case {
        std::string text;
        std::optional<float> value;
    } cases[] = {
        {"1.5", 1.5f},           {"2F", 2.0f},          {"1.5f", 1.5f},        {"-3e2", -300.0f},
        {"0x1f", 1.0f},          {"0x10", 16.0f},       {"f", std::nullopt},   {"", std::nullopt},
        {"1.5.2", std::nullopt}, {"1,5", std::nullopt}, {"abc", std::nullopt}, {"12ff", std::nullopt},
    };
    // The whole text must be consumed, so "1.5.2" and "1,5" fail. The expected values fit a single
    // trailing f being dropped before conversion: "0x1f" reads as hex 0x1, giving 1, and "12ff"
    // still has an f left, so it fails.
    for (const Case& c : cases)
        EXPECT_EQ(Assets::parseFloatField(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isnan(*Assets::parseFloatField("nan")));

    RecordFile file = RecordFile::parse("RECORD r\n12.5 7\n");
    // Index 0 addresses the key, so a numeric key converts like any other field.
    EXPECT_EQ(file.records[0].floatField("12.5", 0), 12.5f); // index 0 converts the key itself
}

TEST(RecordText, IequalsFoldsAsciiLettersOnly) {
    struct Case {
        std::string a, b;
        bool equal;
    } cases[] = {
        {"", "", true},         {"Record", "rECORD", true}, {"a", "", false},        {"abc", "abd", false},
        {"[", "{", false},      {"@", "`", false},          {"\xC9", "\xE9", false}, {"\xE9", "\xE9", true},
        {"A1_z", "a1_Z", true}, {"ab", "abc", false},
    };
    // Every pair is checked in both orders, so iequals must be symmetric. "[" and "{", "@" and
    // "`", and 0xC9 and 0xE9 each differ only by 0x20, yet are not equal, because only A-Z and a-z
    // fold.
    for (const Case& c : cases) {
        EXPECT_EQ(Assets::iequals(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(Assets::iequals(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}
