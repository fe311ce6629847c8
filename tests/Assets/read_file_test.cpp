/*
 * Tests Assets::readFile and Assets::readFileBytes on files in a temporary directory. Whole and
 * empty files must read back exactly. A missing file fails with code 3 and "cannot open " plus the
 * path as passed, and a directory fails with a nonzero code. Paths are found whatever their letter
 * case and with backslash separators. A last test checks the shared Engine::Status::OK value.
 */
#include "Assets/read_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using TestSupport::TempDir;

TEST(ReadFile, ReadsWholeFilesAndEmptyOnes) {
    TempDir dir;
    std::vector<uint8_t> bytes = {0, 1, 2, 255, 0};
    auto r = Assets::readFile(dir.write("a.bin", bytes));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r.value(), bytes);

    auto empty = Assets::readFile(dir.write("empty.bin", std::vector<uint8_t>{}));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty.value().empty());
}

TEST(ReadFile, ErrorsCarryThePathAsPassed) {
    TempDir dir;
    struct Case {
        std::string path;
        int code;
        std::string prefix;
    } cases[] = {
        {dir.str() + "missing.bin", 3, "cannot open "},
        {dir.str() + "sub\\dir\\missing.bin", 3, "cannot open "},
        {"", 3, "cannot open "},
    };
    for (const auto& c : cases) {
        auto r = Assets::readFile(c.path);
        ASSERT_FALSE(r.has_value()) << c.path;
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().message, c.prefix + c.path);
    }
}

TEST(ReadFile, DirectoryIsAnErrorNotACrash) {
    TempDir dir;
    auto r = Assets::readFile(dir.mkdir("folder"));
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().code, 0);
}

TEST(ReadFile, FindsFilesInAnyLetterCase) {
    TempDir dir;
    std::vector<uint8_t> bytes = {42};
    dir.write("Levels/Scene1/World.BSP", bytes);
    // The file was written with forward slashes and mixed case, and it is read back with
    // backslashes and different case in every part.
    auto r = Assets::readFile(dir.str() + "levels\\SCENE1\\world.bsp");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r.value(), bytes);
}

// The one-read variant gives the same bytes and the same errors, also for a file large enough to land on
// huge pages, whose buffer is never zeroed first.
TEST(ReadFile, BytesInOneReadMatchTheChunkedRead) {
    TempDir dir;
    // 5 << 20 = 5,242,880 bytes.
    std::vector<uint8_t> large(5u << 20);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = uint8_t((i * 2654435761u) >> 13);
    const std::string paths[] = {
        dir.write("small.bin", std::vector<uint8_t>{0, 1, 2, 255, 0}),
        dir.write("empty.bin", std::vector<uint8_t>{}),
        dir.write("large.bin", large),
        dir.str() + "missing.bin",
        dir.mkdir("folder"),
    };
    for (const std::string& path : paths) {
        const Assets::ReadResult chunked = Assets::readFile(path);
        const Assets::FileBytesResult whole = Assets::readFileBytes(path);
        ASSERT_EQ(whole.has_value(), chunked.has_value()) << path;
        if (chunked) {
            // std::equal over both full ranges compares length and content, and it does not need
            // the two results to hold the same container type.
            EXPECT_TRUE(std::equal(whole.value().begin(), whole.value().end(), chunked.value().begin(),
                                   chunked.value().end()))
                << path;
        } else {
            EXPECT_EQ(whole.error().code, chunked.error().code) << path;
            EXPECT_EQ(whole.error().message, chunked.error().message) << path;
        }
    }
}

TEST(Status, SharedSuccessValue) {
    // OK has code 0 and an empty message, and ok() is false for any other code.
    EXPECT_EQ(Engine::Status::OK.code, 0);
    EXPECT_TRUE(Engine::Status::OK.message.empty());
    EXPECT_TRUE(Engine::Status::OK.ok());
    EXPECT_FALSE((Engine::Status{2, "x"}.ok()));
}
