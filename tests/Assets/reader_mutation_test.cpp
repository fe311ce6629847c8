// Damaged files: every reader must answer with its error (or a smaller result), never crash or read
// out of bounds. Run under the sanitizers to make the second half of that visible.
#include "Assets/bink_audio.h"
#include "Assets/bink_file.h"
#include "Assets/game_text.h"
#include "Assets/ima_adpcm.h"
#include "Assets/node_graph.h"
#include "Assets/qvpk_pack.h"
#include "Assets/record_text.h"
#include "Assets/sfx_bank.h"
#include "Game/World/surface_materials.h"
#include "tests/support/bink_writer.h"
#include "tests/support/grf_writer.h"
#include "tests/support/gxt_writer.h"
#include "tests/support/ima_adpcm_writer.h"
#include "tests/support/mat_bin_writer.h"
#include "tests/support/qvpk_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/sfx_bank_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// How many damaged copies each original gets. The SFX loop uses a quarter of this because it
// rewrites two files each round.
constexpr int kMutantsPerFile = 400;

// One damaged copy: flipped bytes, a count-sized word set to an extreme, a cut or an inserted run.
std::vector<uint8_t> mutate(const std::vector<uint8_t>& original, std::mt19937& random) {
    std::vector<uint8_t> bytes = original;
    // One to four edits. The loop stops early if a cut has emptied the buffer.
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t at = random() % bytes.size();
        switch (random() % 5) {
        case 0:
            bytes[at] = static_cast<uint8_t>(random());
            break;
        case 1: {
            static const uint32_t extremes[] = {0,           1,           0x7FFFFFFF, 0x80000000u,
                                                0xFFFFFFFFu, 0xFFFFFFF0u, 0x10000};
            // The chosen word is written little-endian from at and clipped at the end of the
            // buffer, so it may land only partly.
            const uint32_t v = extremes[random() % 7];
            for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
                bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
            break;
        }
        case 2:
            // at is always below the size, so the cut always shortens the buffer, possibly to
            // nothing.
            bytes.resize(at);
            break;
        case 3:
            // Inserts 1 to 16 copies of a single random byte before at.
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 1 + random() % 16,
                         static_cast<uint8_t>(random()));
            break;
        default:
            // Flips one bit of the byte at at.
            bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        }
    }
    return bytes;
}

void forEachMutant(const std::vector<uint8_t>& original, uint32_t seed,
                   const std::function<void(const std::vector<uint8_t>&)>& check) {
    // A fixed seed per call makes each file's mutants the same on every run.
    std::mt19937 random(seed);
    for (int i = 0; i < kMutantsPerFile; ++i)
        check(mutate(original, random));
}

} // namespace

TEST(ReaderMutation, ParsersAnswerEveryDamagedFile) {
    const std::vector<uint8_t> grf = TestSupport::writeGrf(
        {{"a", 0, 1, 2, 3, 1, "first", {1, 2}, {{1, 1, {5}}}}, {"bb", 1, 0, 0, 0, 2, "", {}, {{0, 0, {}}}}},
        {{"loop", {0, 1}}}, {"yard", "hall"});
    const std::vector<uint8_t> pack =
        TestSupport::writeQvpk({{"a\\b.ini", "RECORD x\nK 1\nEND\n"}, {"c", "data"}});
    const std::vector<uint8_t> gxt = TestSupport::writeGxt({{"LVL_1", u"Scene"}, {"KEY2", u"Text \u00e9"}});
    const std::string records = TestSupport::writeRecordText({{"r", {{"K", "1.5f", "x"}, {"L", "2"}}}});

    forEachMutant(grf, 1, [](const std::vector<uint8_t>& bytes) {
        auto result = Assets::parseGrf(bytes);
        if (!result) {
            // rfind at position 0 returning 0 means the message starts with "grf: ".
            EXPECT_EQ(result.error().message.rfind("grf: ", 0), 0u);
        }
    });
    forEachMutant(pack, 2, [](const std::vector<uint8_t>& bytes) {
        auto result = Assets::QvpkFile::parse(bytes);
        if (!result) {
            EXPECT_EQ(result.error().code, 2);
            return;
        }
        for (const auto& entry : result.value().entries) {
            // No entry may hold more bytes than the damaged pack itself.
            EXPECT_LE(entry.data.size(), bytes.size());
        }
    });
    forEachMutant(gxt, 3, [](const std::vector<uint8_t>& bytes) {
        auto result = Assets::GameText::parse(bytes, "t.gxt");
        if (!result) {
            EXPECT_EQ(result.error().message.rfind("gxt: missing T", 0), 0u);
        }
    });
    forEachMutant(
        std::vector<uint8_t>(records.begin(), records.end()), 4, [](const std::vector<uint8_t>& bytes) {
            // Record text parsing always returns a file. Every parsed line must have a nonempty
            // first token, and floatField with default 1 must not fail on damaged text.
            Assets::RecordFile file = Assets::RecordFile::parse(std::string(bytes.begin(), bytes.end()));
            for (const auto& record : file.records) {
                for (const auto& line : record.lines)
                    EXPECT_FALSE(line.empty() || line[0].empty());
                record.floatField("K", 1);
            }
        });
    // Decoding never fails; damaged lengths only change how much is decoded.
    std::mt19937 random(5);
    const std::vector<uint8_t> adpcm = TestSupport::randomImaAdpcmBlocks(128, 1024, 5);
    for (int i = 0; i < 16; ++i) {
        std::vector<uint8_t> bytes = mutate(adpcm, random);
        Assets::PcmSound sound = Assets::decodeImaAdpcm(bytes, 2, 1000, 44100);
        // The decoded sample count depends only on whether the damaged buffer still reaches 2 *
        // 65536 bytes, not on its content.
        EXPECT_EQ(sound.samples.size(), bytes.size() >= 2 * 65536 ? 2 * 65 * 1993u : 0u);
    }
}

TEST(ReaderMutation, FileReadersAnswerEveryDamagedFile) {
    TestSupport::TempDir dir;
    const std::vector<uint8_t> mat = TestSupport::writeMatBin({{"Wood", "wood2"}, {}, {"Metal"}});
    forEachMutant(mat, 6, [&](const std::vector<uint8_t>& bytes) {
        Game::SurfaceMaterials materials;
        materials.load(dir.write("mat.bin", bytes));
        // Whatever load reads, no material type may reach 63.
        for (const auto& [name, type] : materials.types)
            EXPECT_LT(type, 63);
    });

    TestSupport::writeSfxBank(dir.path() / "SFX", {{"A", {1, 2, 3, 4}, 8000}, {"B B", {5, 6}, 22050}});
    const std::vector<uint8_t> list = TestSupport::readBytes(dir.file("SFX/sfx.lst"));
    const std::vector<uint8_t> table = TestSupport::readBytes(dir.file("SFX/sfx.SDT"));
    std::mt19937 random(7);
    // Output the bank loader prints for damaged files is captured and discarded after the loop.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 0; i < kMutantsPerFile / 4; ++i) {
        // Both bank files are mutated and rewritten each round before a fresh bank loads them.
        dir.write("SFX/sfx.lst", mutate(list, random));
        dir.write("SFX/sfx.SDT", mutate(table, random));
        Assets::SfxBank bank;
        bank.load(dir.str() + "SFX");
        Assets::SfxBank::Sample sample;
        for (const std::string& name : bank.names)
            if (bank.readSample(name, sample)) {
                // No sample may be longer than the 6 bytes of sample data the bank was written
                // with.
                EXPECT_LE(sample.bytes.size(), 6u);
            }
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

namespace {

// Reads every byte of a packet, so that the address sanitizer sees any range past the held bytes.
unsigned touch(const uint8_t* packet, uint32_t size) {
    unsigned sum = 0;
    for (uint32_t i = 0; i < size; ++i)
        sum += packet[i];
    return sum;
}

} // namespace

TEST(ReaderMutation, BinkContainerAndAudioPacketsAnswerDamage) {
    std::mt19937 random(19);
    auto audioPacket = [&random](uint32_t n, uint32_t bands, uint32_t channels) {
        std::vector<std::vector<TestSupport::BinkAudioChannel>> blocks(2);
        for (auto& block : blocks)
            for (uint32_t ch = 0; ch < channels; ++ch)
                block.push_back(TestSupport::randomBinkAudioChannel(random, n, bands, 10));
        return TestSupport::writeBinkAudioPacket(blocks, n - n / 16);
    };
    const std::vector<uint8_t> stereo = audioPacket(2048, 25, 2);
    const std::vector<uint8_t> mono = audioPacket(1024, 23, 1);

    TestSupport::BinkMovie movie;
    movie.revision = 'k';
    movie.tracks = {{44100, 0x3000, 0, 0}, {22050, 0x1000, 1, 0}};
    for (int f = 0; f < 3; ++f)
        movie.frames.push_back({f == 0, {stereo, mono}, std::vector<uint8_t>(6, uint8_t(f))});
    const std::vector<uint8_t> file = TestSupport::writeBinkFile(movie);

    forEachMutant(file, 19, [](const std::vector<uint8_t>& bytes) {
        Assets::BinkFile bink;
        // Refusing to parse is an accepted answer. Only a file that parses is read further.
        if (!bink.parse(bytes.data(), bytes.size()))
            return;
        Assets::BinkAudioDecoder decoder;
        const bool audio = decoder.init(int32_t(bink.sampleRate), bink.audioFlags);
        std::vector<float> out;
        for (uint32_t i = 0; i < bink.frameCount; ++i) {
            const uint8_t* packet = nullptr;
            uint32_t size = 0;
            // Every frame of a file that parsed must yield a video packet, and its bytes are read
            // in full.
            ASSERT_TRUE(bink.videoPacket(i, packet, size));
            touch(packet, size);
            if (bink.audioPacket(i, packet, size)) {
                touch(packet, size);
                if (audio)
                    decoder.decode(packet, size, out);
            }
        }
        // At most one block of 3840 samples per 60 bits held.
        EXPECT_LE(out.size(), 3840 * ((bytes.size() + Assets::BinkFile::kPadding) * 8 / 60));
    });
    struct Stream {
        const std::vector<uint8_t>& packet;
        int32_t rate;
        uint32_t flags;
    } streams[] = {{stereo, 44100, 0x3000}, {mono, 22050, 0x1000}, {stereo, 22049, 0x3000}};
    for (const Stream& s : streams) {
        Assets::BinkAudioDecoder decoder;
        ASSERT_TRUE(decoder.init(s.rate, s.flags));
        // The seed is the rate, so each stream gets its own mutants. One decoder is reused across
        // all of them.
        forEachMutant(s.packet, uint32_t(s.rate), [&decoder](const std::vector<uint8_t>& bytes) {
            std::vector<float> out;
            if (decoder.decode(bytes.data(), bytes.size(), out)) {
                // A successful decode yields whole blocks only, at most one block per 60 bits of
                // input. A failed decode leaves the output empty.
                EXPECT_EQ(out.size() % size_t(decoder.blockSamples), 0u);
                EXPECT_LE(out.size() / size_t(decoder.blockSamples), bytes.size() * 8 / 60);
            } else {
                EXPECT_TRUE(out.empty());
            }
        });
    }
}
