/*
 * Checks that loadConstants reads "name number" lines from a text file into a ConstantTable,
 * adding to or overwriting what the table already holds. The first test compares the whole table
 * after a file of mixed valid and malformed lines. The second covers an empty file and paths that
 * cannot be read.
 */
#include "Game/Script/constants.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace Game::Script;

namespace {

TEST(ScriptConstants, FileLines) {
    TestSupport::TempDir dir;
    // The expected table below shows how these lines are read. Lines whose second word does not
    // start with a number ("onlyname", "word notanumber") and the overflowing "huge" line add
    // nothing. "12abc" keeps its leading digits, and words after the number are ignored. Signs are
    // accepted, names keep their case, and an indented "#hash" is an ordinary name.
    const std::string path = dir.write("script_constants.txt", "# comment line\n"
                                                               "\n"
                                                               "alpha 1\n"
                                                               "onlyname\n"
                                                               "digits 12abc\n"
                                                               "  #hash 4\n"
                                                               "UPPER 5\n"
                                                               "negative -7 trailing words\n"
                                                               "plus +8\n"
                                                               "word notanumber\n"
                                                               "huge 99999999999999999999\n"
                                                               "crlf 9\r\n"
                                                               "\r\n"
                                                               "alpha 2\n"
                                                               "last 10");
    // Entries the file never names survive, and "alpha" goes from 0 to 2 because each line for a
    // name overwrites the one before.
    ConstantTable table{{"kept", 3}, {"alpha", 0}};
    ASSERT_TRUE(loadConstants(path, table));
    const ConstantTable expected{{"kept", 3},      {"alpha", 2}, {"digits", 12}, {"#hash", 4}, {"UPPER", 5},
                                 {"negative", -7}, {"plus", 8},  {"crlf", 9},    {"last", 10}};
    EXPECT_EQ(table, expected);
}

TEST(ScriptConstants, EmptyAndMissingFiles) {
    TestSupport::TempDir dir;
    ConstantTable table;
    // An empty file is a success that adds nothing.
    EXPECT_TRUE(loadConstants(dir.write("empty.txt", ""), table));
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(loadConstants(dir.file("missing.txt"), table));
    // A directory path fails just as a missing file does.
    EXPECT_FALSE(loadConstants(dir.str(), table));
}

} // namespace
