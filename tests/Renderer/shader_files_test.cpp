/*
 * Checks the compiled shader files the renderer loads. Every listed file must sit beside the test
 * executable, pass the system SPIR-V validator for Vulkan 1.2, and start with the SPIR-V magic
 * word. readSpirv must end the process with a single-line message when a file is truncated, empty
 * or missing.
 */
#include "Renderer/pipelines.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Fifteen names, the count the first test's name refers to.
const char* const kShaderFiles[] = {
    "shadow.vert.spv",    "skin.shadow.vert.spv", "lampshadow.vert.spv", "skin.lampshadow.vert.spv",
    "shadow.frag.spv",    "shadowtint.frag.spv",  "gbuffer.vert.spv",    "skin.gbuffer.vert.spv",
    "gbuffer.frag.spv",   "fullscreen.vert.spv",  "light.frag.spv",      "forward.frag.spv",
    "composite.frag.spv", "ui.vert.spv",          "ui.frag.spv",
};

TEST(ShaderFiles, AllFifteenLieNextToTheProgramAndAreValidSpirv) {
    for (const char* name : kShaderFiles) {
        std::string path = Renderer::shaderPath(name);
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        TestSupport::ProcessResult validated =
            TestSupport::runProcess("/usr/bin/spirv-val", {"--target-env", "vulkan1.2", path});
        EXPECT_EQ(validated.exitCode, 0) << name << ": " << validated.out << validated.err;
        EXPECT_EQ(Renderer::readSpirv(path).front(), 0x07230203u) << name << " starts with the SPIR-V magic";
    }
}

TEST(ShaderFiles, PathIsTheProgramFolderAndTheName) {
    std::string path = Renderer::shaderPath("ui.frag.spv");
    EXPECT_EQ(std::filesystem::path(path).filename(), "ui.frag.spv");
    // /proc/self/exe resolves to the running test binary, so shader paths are expected to lie in
    // its folder.
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::canonical("/proc/self/exe").parent_path());
}

using ShaderFilesDeathTest = ::testing::Test;

TEST_F(ShaderFilesDeathTest, MalformedFilesAbortWithOneLine) {
    TestSupport::TempDir dir;
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {{0x03, 0x02, 0x23, 0x07, 0x00, 0x00}, "invalid SPIR-V "},
        {{}, "invalid SPIR-V "},
        {{0x03, 0x02, 0x23}, "invalid SPIR-V "},
    };
    for (const Case& c : cases) {
        std::string path = dir.write("bad.spv", c.bytes);
        // None of the three byte counts (6, 0 and 3) is a multiple of four. The death message must
        // be exactly the prefix, the reason and the path, on one line.
        EXPECT_DEATH(Renderer::readSpirv(path), "^\\[Vulkan\\] " + std::string(c.message) + path + "\n$")
            << c.bytes.size() << " bytes";
    }
    std::string missing = dir.file("missing.spv");
    // A path that was never written gives a different single-line message naming the file.
    EXPECT_DEATH(Renderer::readSpirv(missing), "^\\[Vulkan\\] cannot open shader " + missing + "\n$");
}

} // namespace
