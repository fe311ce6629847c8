/*
 * Tests the loader for .qls script files: a "QVLS" header followed by "QVSC" chunks, each read
 * into a record of names, entity number, source, entries, code words, data, symbols and two memory
 * sizes. The files are built with the qls_writer helpers and written into a TempDir. load()
 * captures what QlsFile::load prints to stdout and stderr. The cases pin down how over-long names
 * are cut, which repeated sub-chunk wins, how short or malformed chunks are skipped or end the
 * scan, and that each load replaces earlier records.
 */
#include "Game/Script/qls_file.h"
#include "tests/support/qls_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

using Assets::QlsFile;
using namespace TestSupport;

namespace {

struct Loaded {
    bool ok = false;
    std::string out, err;
};

Loaded load(QlsFile& file, const std::string& path) {
    // Both streams are captured before the call so that every message from load is recorded. Each
    // capture is paired with a GetCaptured call below.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Loaded r;
    r.ok = file.load(path);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

// Four bytes encoding v as ByteWriter writes them, used to hand-assemble chunk bodies.
std::vector<uint8_t> u32le(uint32_t v) {
    return ByteWriter().u32(v).take();
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(QlsFile, ReadsEveryField) {
    TempDir dir;
    QlsScriptChunk a;
    a.name = "level01";
    a.entityNumber = 7;
    a.entityName = "Level01";
    // The explicit length 17 keeps the embedded NUL and the "end" after it, so the source must
    // round-trip by length rather than stop at the NUL.
    a.source = std::string("scriptmain x;\0end", 17);
    // The 70-character entry name comes back cut to 63 characters.
    a.entries = {{"OnCreate", 3, -4}, {std::string(70, 'n'), 1, 2}};
    a.code = {1, 0xFFFFFFFF};
    a.data = {9, 8, 7, 6};
    // The 40-character symbol name comes back cut to 31 characters.
    a.symbols = {{"alarm", 4, 11, 12, {5, 6}}, {std::string(40, 's'), -1, 0, 0, {}}};
    a.smem = 33;
    a.dmem = 44;
    QlsScriptChunk b;
    b.entityName = "hunter";
    b.source = "b";
    const std::string path = dir.write("scripts/level01.qls", qlsFile({a, b}));
    QlsFile file;
    Loaded r = load(file, path);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, "[qls] loaded 2 scripts from " + path + "\n");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(file.scripts.size(), 2u);
    const auto& s = file.scripts[0];
    EXPECT_EQ(s.name, "level01");
    EXPECT_EQ(s.entityNumber, 7u);
    EXPECT_EQ(s.entityName, "Level01");
    EXPECT_EQ(s.source, a.source);
    ASSERT_EQ(s.entries.size(), 2u);
    EXPECT_EQ(s.entries[0].name, "OnCreate");
    EXPECT_EQ(s.entries[0].value0, 3);
    EXPECT_EQ(s.entries[0].value1, -4);
    // The entry name is cut at 63 characters, as is the filler name of the second entry.
    EXPECT_EQ(s.entries[1].name, std::string(63, 'n'));
    EXPECT_EQ(s.findEntry("OnCreate"), 0);
    // findEntry is case-sensitive and returns -1 when no entry matches.
    EXPECT_EQ(s.findEntry("oncreate"), -1);
    EXPECT_EQ(s.code, (std::vector<uint32_t>{1, 0xFFFFFFFF}));
    EXPECT_EQ(s.data, a.data);
    ASSERT_EQ(s.symbols.size(), 2u);
    EXPECT_EQ(s.symbols[0].name, "alarm");
    EXPECT_EQ(s.symbols[0].offset, 4);
    EXPECT_EQ(s.symbols[0].value0, 11);
    EXPECT_EQ(s.symbols[0].value1, 12);
    EXPECT_EQ(s.symbols[0].words, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(s.symbols[1].name, std::string(31, 's'));
    EXPECT_EQ(s.symbols[1].offset, -1);
    EXPECT_EQ(s.smem, 33u);
    EXPECT_EQ(s.dmem, 44u);
    // findScript matches entityName, not name: "Level01" is found but a's name "level01" is not.
    EXPECT_EQ(file.findScript("Level01"), 0);
    EXPECT_EQ(file.findScript("level01"), -1);
    EXPECT_EQ(file.findScript("hunter"), 1);

    // A second load keeps only the second file's records.
    Loaded again = load(file, dir.write("other.qls", qlsFile({b})));
    EXPECT_TRUE(again.ok);
    ASSERT_EQ(file.scripts.size(), 1u);
    EXPECT_EQ(file.findScript("Level01"), -1);
}

TEST(QlsFile, ChunkShapes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        size_t records;
        std::function<void(const QlsFile&)> check;
    };
    // Only the header, with no chunks after it.
    const std::vector<uint8_t> header = ByteWriter().text("QVLS").u32(0).take();
    // Wraps a single chunk body into a complete file.
    auto one = [](const std::vector<uint8_t>& body) { return qlsFileFromBodies({body}); };
    QlsScriptChunk named;
    named.entityName = "first";
    named.source = "src";
    const std::vector<uint8_t> good = qlsScriptBody(named);
    const Case cases[] = {
        {"header only", header, 0, nullptr},
        {"empty chunk body", one({}), 1,
         [](const QlsFile& f) {
             EXPECT_EQ(f.scripts[0].name, "");
             EXPECT_EQ(f.scripts[0].entityNumber, 0u);
             EXPECT_TRUE(f.scripts[0].source.empty());
         }},
        {"chunk past the end is dropped and ends the scan",
         concat({qlsFileFromBodies({good}), qlsChunk("QVSC", good), ByteWriter().text("QVSC").u32(100).take()}), 2,
         nullptr},
        {"huge chunk length", concat({qlsFileFromBodies({good}), ByteWriter().text("QVSC").u32(0xFFFFFFFF).take()}),
         1, nullptr},
        {"another tag ends the scan", concat({qlsFileFromBodies({good}), qlsChunk("JUNK", {}), qlsChunk("QVSC", good)}),
         1, nullptr},
        {"short ENTT", one(qlsChunk("ENTT", {1, 0, 0})), 1,
         [](const QlsFile& f) {
             EXPECT_EQ(f.scripts[0].entityNumber, 0u);
             EXPECT_EQ(f.scripts[0].entityName, "");
         }},
        {"ENTT without a NUL", one(qlsChunk("ENTT", concat({u32le(5), qlsText("gate", false)}))), 1,
         [](const QlsFile& f) {
             EXPECT_EQ(f.scripts[0].entityNumber, 5u);
             EXPECT_EQ(f.scripts[0].entityName, "gate");
         }},
        {"NAME without a NUL, a later NAME wins",
         one(concat({qlsChunk("NAME", qlsText("old")), qlsChunk("NAME", qlsText("whole", false))})), 1,
         [](const QlsFile& f) { EXPECT_EQ(f.scripts[0].name, "whole"); }},
        {"two SRCE, the second wins",
         one(qlsChunk("DBUG", concat({qlsChunk("SRCE", qlsText("one", false)), qlsChunk("XTRA", {1}),
                                      qlsChunk("SRCE", qlsText("two", false))}))),
         1, [](const QlsFile& f) { EXPECT_EQ(f.scripts[0].source, "two"); }},
        {"sub-chunk past the body keeps what was read",
         one(concat({qlsChunk("NAME", qlsText("kept")), ByteWriter().text("DATA").u32(50).u32(1).take()})), 1,
         [](const QlsFile& f) {
             EXPECT_EQ(f.scripts[0].name, "kept");
             EXPECT_TRUE(f.scripts[0].data.empty());
         }},
        {"remainders of SCPT and CODE are ignored",
         one(concat({qlsChunk("SCPT", std::vector<uint8_t>(72 + 5, 'a')), qlsChunk("CODE", {1, 0, 0, 0, 2, 0})})), 1,
         [](const QlsFile& f) {
             ASSERT_EQ(f.scripts[0].entries.size(), 1u);
             EXPECT_EQ(f.scripts[0].entries[0].name, std::string(63, 'a'));
             EXPECT_EQ(f.scripts[0].code, std::vector<uint32_t>{1});
         }},
        {"short SMEM and DMEM are skipped", one(concat({qlsChunk("SMEM", {1, 2}), qlsChunk("DMEM", {})})), 1,
         [](const QlsFile& f) {
             EXPECT_EQ(f.scripts[0].smem, 0u);
             EXPECT_EQ(f.scripts[0].dmem, 0u);
         }},
        {"STAB chunks accumulate; a truncated entry stops the reading",
         one(concat({qlsChunk("STAB", qlsSymbolTable({{"a", 0, 0, 0, {}}})),
                     qlsChunk("STAB", concat({qlsSymbolTable({{"b", 4, 0, 0, {1}}, {"c", 8, 0, 0, {1, 2, 3}}}),
                                              std::vector<uint8_t>(20, 0)})),
                     qlsChunk("STAB", concat({qlsSymbolTable({{"d", 1, 0, 0, {}}}), qlsFixedName("e", 32), u32le(0),
                                              u32le(0), u32le(0), u32le(0xFFFFFFFF), u32le(1)}))})),
         1,
         [](const QlsFile& f) {
             ASSERT_EQ(f.scripts[0].symbols.size(), 4u);
             EXPECT_EQ(f.scripts[0].symbols[2].name, "c");
             EXPECT_EQ(f.scripts[0].symbols[2].words, (std::vector<uint32_t>{1, 2, 3}));
             EXPECT_EQ(f.scripts[0].symbols[3].name, "d");
         }},
    };
    TempDir dir;
    for (const auto& c : cases) {
        QlsFile file;
        const std::string path = dir.write("case.qls", c.file);
        Loaded r = load(file, path);
        // ok reflects whether any record was read.
        EXPECT_EQ(r.ok, c.records > 0) << c.what;
        EXPECT_EQ(r.out, "[qls] loaded " + std::to_string(c.records) + " scripts from " + path + "\n")
            << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        // ASSERT stops the whole test here, so later cases do not run against a wrong record
        // count.
        ASSERT_EQ(file.scripts.size(), c.records) << c.what;
        if (c.check)
            c.check(file);
    }
}

TEST(QlsFile, UnreadableOrForeignFiles) {
    TempDir dir;
    struct Case {
        std::string path;
        std::string err;
    } cases[] = {
        {dir.file("missing.qls"), "[qls] cannot open " + dir.file("missing.qls") + "\n"},
        {dir.write("short.qls", std::vector<uint8_t>{'Q', 'V', 'L', 'S', 0, 0, 0}), "[qls] bad magic\n"},
        {dir.write("wrong.qls", std::vector<uint8_t>{'Q', 'V', 'L', 'X', 0, 0, 0, 0}), "[qls] bad magic\n"},
    };
    for (const auto& c : cases) {
        QlsFile file;
        // A record is placed in scripts first to show that a failed load still clears earlier
        // records.
        file.scripts.emplace_back();
        Loaded r = load(file, c.path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.err, c.err);
        // A failed load prints nothing on stdout; only the error goes to stderr.
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(file.scripts.empty());
    }
}

} // namespace
