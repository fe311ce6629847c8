/*
 * Checks that concurrent readSample calls on one loaded Assets::SfxBank each return their own
 * sample's data. Eight samples with distinct sizes, fill bytes and rates are written to a
 * temporary bank, which is loaded once. Two threads then read it 200 times each, and each thread
 * counts its mismatches in its own counter, which is checked only after both threads have joined.
 */
#include "Assets/sfx_bank.h"
#include "tests/support/sfx_bank_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Sample i's name. (Built by appending: GCC 12 warns falsely about "literal" + std::string.)
std::string sampleName(int i) {
    std::string name = "S";
    name += std::to_string(i);
    return name;
}

} // namespace

// Two threads read different samples of one bank at once; each must get its own bytes.
TEST(SfxBankThreads, ConcurrentReadsGetTheirOwnSamples) {
    TestSupport::TempDir dir;
    std::vector<TestSupport::SfxSample> samples;
    // Sample i is 3000 + 100*i bytes, all equal to i, at rate 8000 + i; sample 7, for example, is
    // 3700 bytes of 7 at 8007.
    for (int i = 0; i < 8; ++i)
        samples.push_back({sampleName(i), std::vector<uint8_t>(3000 + 100 * i, static_cast<uint8_t>(i)),
                           static_cast<uint32_t>(8000 + i)});
    TestSupport::writeSfxBank(dir.path() / "SFX", samples);
    Assets::SfxBank bank;
    // Anything load prints to stdout is captured here and discarded on the next line.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(bank.load(dir.str() + "SFX"));
    testing::internal::GetCapturedStdout();

    auto reader = [&bank](int first, int* failures) {
        for (int round = 0; round < 200; ++round) {
            // Thread a starts at 0 and thread b at 3, so in the same round they are always three
            // samples apart modulo 8.
            const int i = (first + round) % 8;
            Assets::SfxBank::Sample sample;
            if (!bank.readSample(sampleName(i), sample) || sample.bytes.size() != size_t(3000 + 100 * i) ||
                sample.bytes.front() != i || sample.bytes.back() != i ||
                sample.sampleRate != uint32_t(8000 + i))
                ++*failures;
        }
    };
    // Each thread has its own counter, so no counter is written by both threads.
    int failuresA = 0, failuresB = 0;
    std::thread a(reader, 0, &failuresA);
    std::thread b(reader, 3, &failuresB);
    a.join();
    b.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
}
