/*
 * Checks that the asset store keeps one sound bank object across loads: the first load creates it,
 * a later one refills it with the new file's samples, and a failed one leaves the same object but
 * closed. It also checks what each load prints.
 */
#include "Assets/asset_store.h"
#include "tests/support/sfx_bank_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

TEST(AssetStore, LoadsTheSoundBankOnceIntoOneObject) {
    TestSupport::TempDir root;
    // Two samples, A and B, so the first load reports 2 names and 2 records.
    TestSupport::writeSfxBank(root.path() / "audio/PC/SFX", {{"A", {1, 2}, 8000}, {"B", {3}, 8000}});
    Assets::AssetStore store;
    EXPECT_EQ(store.sfxBank, nullptr);

    CaptureStdout();
    CaptureStderr();
    store.loadSfxBank(root.str());
    EXPECT_EQ(GetCapturedStdout(), "[sfx] loaded 2 names, 2 records\n[assets] SFX bank loaded: 2 samples\n");
    EXPECT_EQ(GetCapturedStderr(), "");
    ASSERT_NE(store.sfxBank, nullptr);
    const Assets::SfxBank* first = store.sfxBank.get();
    Assets::SfxBank::Sample sample;
    EXPECT_TRUE(store.sfxBank->readSample("B", sample));

    // A second load goes into the same bank; a failed one keeps it, closed.
    TestSupport::writeSfxBank(root.path() / "audio/PC/SFX", {{"C", {4}, 8000}});
    CaptureStdout();
    store.loadSfxBank(root.str());
    EXPECT_EQ(GetCapturedStdout(), "[sfx] loaded 1 names, 1 records\n[assets] SFX bank loaded: 1 samples\n");
    EXPECT_EQ(store.sfxBank.get(), first);
    // B was in the first bank only, so its absence shows the reload replaced the contents instead
    // of adding to them.
    EXPECT_FALSE(store.sfxBank->readSample("B", sample));

    // Removing the raw data file makes the next load fail after it has read the new names and
    // records.
    std::filesystem::remove(root.path() / "audio/PC/SFX/sfx.RAW");
    CaptureStdout();
    CaptureStderr();
    store.loadSfxBank(root.str());
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(GetCapturedStderr(), "[sfx] cannot open " + root.str() + "audio/PC/SFX/sfx.RAW\n" +
                                       "[assets] WARNING: could not load SFX bank from " + root.str() +
                                       "audio/PC/SFX\n");
    EXPECT_EQ(store.sfxBank.get(), first);
    EXPECT_EQ(store.sfxBank->records.size(), 1u); // what the failed load read stays
    EXPECT_FALSE(store.sfxBank->readSample("C", sample));
}
