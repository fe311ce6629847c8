/*
 * Checks that the engine writes log lines derived from the sample level's tuning pack, its splines
 * file and its instance files. SampleRun generates the sample root and runs the engine until a
 * "session: lighting" line appears. It builds each expected line independently from the files on
 * disk. The second test deletes the level list and checks that the level still starts and logs its
 * setup.
 */
#include "Assets/instance_file.h"
#include "Assets/qvpk_pack.h"
#include "Assets/record_text.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using TestSupport::TempDir;

struct SampleRun {
    TempDir out;
    TempDir home;
    std::string root;
    std::string folder;

    SampleRun() {
        EXPECT_TRUE(TestSupport::generateSampleRoot(out));
        root = TestSupport::sampleRootFolder(out);
        folder = root + "levels/" + TestSupport::sampleLevelName() + "/";
    }

    // Runs the engine on the sample level until its lighting is set, then asks it to quit.
    TestSupport::EngineWindowRun run() {
        return TestSupport::runEngineInWindow(
            TAVOMIRE_EXE,
            {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene"},
            TestSupport::engineRunEnvironment(home.str()), out.file("engine.log"),
            [](const std::string& log) { return log.find("session: lighting") != std::string::npos; });
    }

    // The sample level's tuning records, read from its pack.
    Assets::RecordFile levelRecords(const std::string& file) const {
        // The pack is loaded again on each call. A missing pack or file records a failure and
        // parses empty text, so the caller gets an empty record set.
        auto pack = Assets::QvpkFile::load(root + TestSupport::sampleTuningPackPath());
        EXPECT_TRUE(pack);
        auto text =
            pack ? pack.value().find("levels/" + std::string(TestSupport::sampleLevelName()) + "/" + file)
                 : std::nullopt;
        EXPECT_TRUE(text) << file;
        return Assets::RecordFile::parse(text.value_or(""));
    }

    // The level-setup line: WINDY (CLOUDY is avoided) with its own far clip, fog start and sky.
    std::string levelSetupLine() const {
        const Assets::RecordFile setup = levelRecords("levelSetup.ini");
        const auto* windy = setup.findRecord("WINDY");
        EXPECT_NE(windy, nullptr);
        // The expected line also requires the CLOUDY record to carry an AVOID line, which is why
        // WINDY is the weather the line names.
        EXPECT_NE(setup.findRecord("CLOUDY")->findLine("AVOID"), nullptr);
        const auto& sky = *windy->findLine("SKY");
        const Assets::RecordFile types = levelRecords("entityTypeData.ini");
        const auto shadows =
            std::count_if(types.records.begin(), types.records.end(),
                          [](const auto& record) { return record.findLine("SHADOW") != nullptr; });
        // Field 1 of FOGSTART and FARCLIP gives the fog range, and fields 1 to 3 of SKY give the
        // sky colour. The shadow count is the number of entity types that have a SHADOW line.
        return "runtime: level setup: weather WINDY, fog " + windy->findLine("FOGSTART")->at(1) + ".." +
               windy->findLine("FARCLIP")->at(1) + " m, sky (" + sky[1] + ", " + sky[2] + ", " + sky[3] +
               "), shadow props " + std::to_string(shadows);
    }

    // One path per block of the level's splines.spl.
    std::string cameraSplinesLine() const {
        const std::vector<uint8_t> spl = TestSupport::readBytes(folder + "spl/splines.spl");
        size_t blocks = 0;
        // Each block has a 52-byte header whose little-endian 32-bit count at offset 44 is
        // followed by that many 12-byte entries. A count of 3 gives a block of 88 bytes. Counting
        // stops when fewer than 52 bytes remain.
        for (size_t at = 0; at + 52 <= spl.size(); ++blocks)
            at +=
                52 + 12 * size_t(spl[at + 44] | spl[at + 45] << 8 | spl[at + 46] << 16 | spl[at + 47] << 24);
        return "runtime: camera splines " + std::to_string(blocks);
    }

    // Each placed crate is one prop mesh; the decal layer's one mesh is a painted shadow.
    std::string shadowLine() const {
        size_t crates = 0;
        for (const char* file : {"entity.inst", "entity2.inst"}) {
            auto records = Assets::parseInst(folder + file);
            EXPECT_TRUE(records) << file;
            if (records)
                for (const auto& record : records.value())
                    crates += record.className == "Base_Inst" && record.typeName == "crate";
        }
        // Two damage meshes per crate.
        return "level: shadow-casting prop meshes=" + std::to_string(2 * crates) + " painted shadow meshes=1";
    }
};

bool hasLine(const std::string& log, const std::string& line) {
    // The line must be followed directly by a newline in the log.
    return log.find(line + "\n") != std::string::npos;
}

} // namespace

TEST(LevelTablesRun, TheLevelsTablesReachTheLog) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    SampleRun sample;
    // Stops if generating the sample root recorded a failure.
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> expected = {sample.levelSetupLine(), sample.cameraSplinesLine(),
                                               sample.shadowLine()};
    const auto run = sample.run();
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    for (const std::string& line : expected)
        EXPECT_TRUE(hasLine(run.output, line)) << line << "\n" << run.output;
    // Exactly one "menu: " line means only the front end's load line appears.
    EXPECT_EQ(TestSupport::countOf(run.output, "menu: "), 1u) << "the front end's load line alone\n"
                                                              << run.output;
    EXPECT_NE(run.output.find("menu: 20 scenes, "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("script constants missing"), std::string::npos) << run.output;
}

TEST(LevelTablesRun, WithoutTheLevelListTheLevelStillStarts) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    SampleRun sample;
    ASSERT_FALSE(HasFailure());
    // With levels.txt removed, the engine must log that it cannot open the file and still start
    // the sample level with its setup line.
    std::filesystem::remove(sample.root + "initscripts/LEVELS/levels.txt");
    const auto run = sample.run();
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    EXPECT_TRUE(hasLine(run.output, "menu: cannot open " + sample.root + "initscripts/LEVELS/levels.txt"))
        << run.output;
    EXPECT_TRUE(hasLine(run.output, "session: level " + std::string(TestSupport::sampleLevelName())))
        << run.output;
    EXPECT_TRUE(hasLine(run.output, sample.levelSetupLine())) << run.output;
}
