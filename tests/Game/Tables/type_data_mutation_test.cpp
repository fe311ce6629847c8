/*
 * Loads the sample level tuning files 300 times with random damage from a fixed-seed generator, so
 * every run sees the same mutants. Each damaged set is packed with writeQvpk, parsed, and loaded
 * into a fresh TypeData. The test requires only that parsing succeeds and that load still returns
 * its summary.
 */
#include "tests/support/sample_root_readers.h"
#include "tuning_pack.h"

#include <random>

// Damaged tuning files load without a sanitizer report: bytes changed to field separators, digits,
// letters or odd values, and files cut short.
TEST(TypeDataMutation, DamagedTuningFilesLoad) {
    const std::vector<TestSupport::PackFileSpec> files = TestSupport::sampleTuningFiles(TuningPack::kLevel);
    const char replacements[] = {' ', ',', '\n', '#', '9', '-', '.', 'e', 'f', 'x', '\0', '\xFF'};
    std::mt19937 random(25);
    for (int mutant = 0; mutant < 300; ++mutant) {
        // Each mutant copies the undamaged files, so damage never accumulates across iterations.
        std::vector<TestSupport::PackFileSpec> damaged = files;
        for (TestSupport::PackFileSpec& file : damaged) {
            std::string& text = file.data;
            for (int k = 0; k < 8; ++k)
                text[random() % text.size()] = replacements[random() % std::size(replacements)];
            if (mutant % 5 == 0)
                text.resize(random() % text.size());
        }
        auto pack = Assets::QvpkFile::parse(TestSupport::writeQvpk(damaged));
        ASSERT_TRUE(pack.has_value());
        Game::TypeData data;
        const std::string summary = data.load(pack.value(), TuningPack::kLevel);
        ASSERT_NE(summary.find(" tuning files, "), std::string::npos) << mutant;
    }
}
