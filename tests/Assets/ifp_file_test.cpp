/*
 * Tests Assets::parseIfp and loadIfp on animation files built by the IfpWriter helpers: an ANCT
 * header, then BLOC blocks holding clip lists, then per-bone channels of fixed-point keys. Parsing
 * is checked for key times and values in every channel kind and layout, for where empty channels
 * end, for names and trailing bytes, for error texts, for rejecting huge counts without
 * allocating, and for every truncation and random bit flips. The rest exercises the parsed types:
 * findClip and findClipInBlock lookups, keeping clips findable across copies and moves,
 * interpolation and clamping in IfpChannel::sample, and root travel in IfpClip.
 */
#include "Assets/ifp_file.h"
#include "tests/support/byte_writer.h"
#include "tests/support/ifp_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory_resource>
#include <numbers>
#include <random>
#include <sstream>

namespace {

using namespace TestSupport::IfpWriter;

Assets::IfpResult parse(const Bytes& bytes) {
    // Parses straight from memory, so these tests need no file on disk.
    return Assets::parseIfp(bytes.data(), bytes.size());
}

Key rotationKey(uint16_t delta, std::array<int16_t, 4> q) {
    // A rotation-only key; its translation is value-initialised to zeros.
    return Key{delta, q, {}};
}
Key translationKey(uint16_t delta, std::array<int16_t, 3> t) {
    // Pairs the translation with {0,0,0,4096}, which with the 1/4096 rotation scale reads as the
    // identity {0,0,0,1}.
    return Key{delta, {0, 0, 0, 4096}, t};
}

// One clip holding the given channels, in one block.
Bytes oneClip(const std::vector<Channel>& channels, float duration = 1.0f) {
    // Wraps the channels in one block named PlayerAnims with one clip named Clip, with both
    // trailing clip fields set to 0.
    return file({{"PlayerAnims", std::nullopt, {{"Clip", std::nullopt, duration, channels, 0, 0}}}});
}

// Built by a function rather than in place: GCC 12 warns about vectors in large aggregate tables.
Channel channelOf(uint16_t bone, uint8_t kind, uint16_t step, std::array<int16_t, 4> channelRotation,
                  std::vector<Key> keys) {
    Channel c;
    c.boneId = bone;
    c.kind = kind;
    c.step = step;
    c.channelRotation = channelRotation;
    c.keys = std::move(keys);
    return c;
}

// A key as the parser should return it: time in seconds, flags for the parts present, and rotation
// and translation already divided by their fixed-point scales.
struct ExpectedKey {
    float time;
    bool hasRotation;
    std::array<float, 4> rotation;
    bool hasTranslation;
    std::array<float, 3> translation;
};

struct LayoutCase {
    const char* name;
    Channel channel;
    std::vector<ExpectedKey> keys;
};

TEST(IfpFile, KeyTimesAndValuesOfEveryKindAndLayout) {
    // Rotations are fixed point over 4096 and translations over 2048, so 2048 reads as 0.5 in q2
    // but as 1.0 in t1.
    const std::array<int16_t, 4> q1{4096, 0, 0, 0}, q2{0, 2048, 0, -4096};
    const std::array<int16_t, 3> t1{2048, -1024, 4096}, t2{-2048, 1, 0};
    // Key times use the translation scale: a delta or step of 100 is 100 × t = 100/2048 s.
    const float r = 1.0f / 4096.0f, t = 1.0f / 2048.0f;
    // In delta layouts a key's time is the running sum of deltas, so 0, 10, 20 give 0, 10t and
    // 30t. In step layouts key i sits at i × step × t, so step 2048 puts the second key at exactly
    // 1 s. Kind 3 keys take the channel rotation {0,0,1024,4096}, which reads as {0,0,0.25,1}.
    const std::vector<LayoutCase> cases = {
        {"kind 0, deltas",
         channelOf(1, 0, 0, {}, {rotationKey(0, q1), rotationKey(100, q2)}),
         {{0, true, {1, 0, 0, 0}, false, {0, 0, 0}}, {100 * t, true, {0, 0.5f, 0, -1}, false, {0, 0, 0}}}},
        {"kind 1, step 60",
         channelOf(2, 1, 60, {}, {rotationKey(0, q1), rotationKey(0, q2), rotationKey(0, q1)}),
         {{0, true, {1, 0, 0, 0}, false, {}},
          {60 * t, true, {0, 0.5f, 0, -1}, false, {}},
          {120 * t, true, {1, 0, 0, 0}, false, {}}}},
        {"kind 2, deltas, three keys",
         channelOf(3, 2, 0, {}, {{0, q1, t1}, {10, q2, t2}, {20, q1, t2}}),
         {{0, true, {1, 0, 0, 0}, true, {1, -0.5f, 2}},
          {10 * t, true, {0, 0.5f, 0, -1}, true, {-1, t, 0}},
          {30 * t, true, {1, 0, 0, 0}, true, {-1, t, 0}}}},
        {"kind 2, step 2048",
         channelOf(3, 2, 2048, {}, {{0, q2, t1}, {0, q1, t2}}),
         {{0, true, {0, 0.5f, 0, -1}, true, {1, -0.5f, 2}}, {1, true, {1, 0, 0, 0}, true, {-1, t, 0}}}},
        {"kind 3, deltas: the first key follows the channel rotation at once",
         channelOf(4, 3, 0, {0, 0, 1024, 4096}, {translationKey(0, t1), translationKey(7, t2)}),
         {{0, true, {0, 0, 0.25f, 1}, true, {1, -0.5f, 2}},
          {7 * t, true, {0, 0, 0.25f, 1}, true, {-1, t, 0}}}},
        {"kind 3, step 30",
         channelOf(4, 3, 30, {0, 0, 1024, 4096}, {translationKey(0, t1), translationKey(0, t2)}),
         {{0, true, {0, 0, 0.25f, 1}, true, {1, -0.5f, 2}},
          {30 * t, true, {0, 0, 0.25f, 1}, true, {-1, t, 0}}}},
        {"kind 4, deltas: the first key lies at its delta",
         channelOf(1000, 4, 0, {}, {translationKey(5, t1), translationKey(6, t2)}),
         {{5 * t, false, {0, 0, 0, 1}, true, {1, -0.5f, 2}},
          {11 * t, false, {0, 0, 0, 1}, true, {-1, t, 0}}}},
        {"kind 7 reads as a translation kind",
         channelOf(1000, 7, 4, {}, {translationKey(0, t1)}),
         {{0, false, {0, 0, 0, 1}, true, {1, -0.5f, 2}}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A second channel behind the first shows that the first one ended where it should.
        Channel marker{77, 0, 0, {}, {rotationKey(0, {1, 2, 3, 4})}, std::nullopt};
        auto result = parse(oneClip({c.channel, marker}));
        ASSERT_TRUE(result) << result.error().message;
        const Assets::IfpClip& clip = result.value().blocks.at(0).clips.at(0);
        ASSERT_EQ(clip.channels.size(), 2u);
        const Assets::IfpChannel& channel = clip.channels[0];
        // The written bone id is unsigned and the parsed one signed; the ids used here all fit
        // both.
        EXPECT_EQ(channel.boneId, static_cast<int16_t>(c.channel.boneId));
        EXPECT_EQ(channel.kind, c.channel.kind);
        ASSERT_EQ(channel.keys.size(), c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            const Assets::IfpKey& key = channel.keys[i];
            const ExpectedKey& want = c.keys[i];
            EXPECT_FLOAT_EQ(key.time, want.time) << "key " << i;
            EXPECT_EQ(key.hasRotation, want.hasRotation) << "key " << i;
            // Exact comparison works because every expected component is an exact binary fraction.
            EXPECT_EQ(key.rotation, want.rotation) << "key " << i;
            EXPECT_EQ(key.hasTranslation, want.hasTranslation) << "key " << i;
            EXPECT_EQ(key.translation,
                      (Math::Vector3{want.translation[0], want.translation[1], want.translation[2]}))
                << "key " << i;
        }
        EXPECT_EQ(clip.channels[1].boneId, 77);
        EXPECT_EQ(clip.channels[1].keys.at(0).rotation, (std::array<float, 4>{r, 2 * r, 3 * r, 4 * r}));
    }
}

TEST(IfpFile, ChannelsWithoutKeysEndWhereTheLayoutSays) {
    // Kinds 0-2 stop in front of their step field (it is the first key's delta); the others read it
    // (kind 3 its rotation too); a negative count means no keys.
    for (uint8_t kind : {0, 2, 3, 4}) {
        for (uint16_t step : {0, 5}) {
            for (int16_t count : {0, -3}) {
                SCOPED_TRACE(testing::Message()
                             << "kind " << int(kind) << " step " << step << " count " << count);
                // The last field overrides the key count written in the channel. -3 must be taken
                // as no keys, not as a huge unsigned count.
                Channel empty{9, kind, step, {0, 0, 0, 4096}, {}, count};
                Channel marker{77, 4, 1, {}, {translationKey(0, {2048, 0, 0})}, std::nullopt};
                auto result = parse(oneClip({empty, marker}));
                ASSERT_TRUE(result) << result.error().message;
                const auto& channels = result.value().blocks[0].clips[0].channels;
                ASSERT_EQ(channels.size(), 2u);
                EXPECT_TRUE(channels[0].keys.empty());
                EXPECT_EQ(channels[1].boneId, 77);
                // 2048 reads as 1.0 only if parsing resumed at the right byte after the empty
                // channel.
                EXPECT_EQ(channels[1].keys.at(0).translation.x, 1.0f);
            }
        }
    }
}

TEST(IfpFile, StructureNamesAndTrailers) {
    Clip walk{"Walk", std::nullopt, 1.5f, {{1, 0, 0, {}, {rotationKey(0, {0, 0, 0, 4096})}, std::nullopt}}, 3,
              5};
    Clip empty{"Empty", Bytes{'E', 'm', 'p', 't', 'y'}, 0.25f, {}, 0, 7};
    // The first block is written with an empty name but a raw name field of Walk padded with NULs;
    // the parsed name stops at the first NUL.
    const Bytes bytes = file({{"", Bytes{'W', 'a', 'l', 'k', 0, 0, 0, 0}, {walk, empty}},
                              {"Other", std::nullopt, {}},
                              {"Third", std::nullopt, {{"One", std::nullopt, 2.0f, {}, 0, 0}}}});
    Bytes withTail = bytes;
    // Three bytes after the last block do not make the file fail.
    withTail.insert(withTail.end(), {1, 2, 3}); // bytes after the last block are ignored
    auto result = parse(withTail);
    ASSERT_TRUE(result) << result.error().message;
    const Assets::IfpFile& f = result.value();
    EXPECT_EQ(f.blockCount, 3);
    ASSERT_EQ(f.blocks.size(), 3u);
    EXPECT_EQ(f.blocks[0].name, "Walk");
    ASSERT_EQ(f.blocks[0].clips.size(), 2u);
    EXPECT_EQ(f.blocks[0].clips[0].name, "Walk");
    EXPECT_FLOAT_EQ(f.blocks[0].clips[0].duration, 1.5f);
    EXPECT_EQ(f.blocks[0].clips[1].name, "Empty"); // a field without NUL keeps all its bytes
    EXPECT_TRUE(f.blocks[0].clips[1].channels.empty());
    EXPECT_TRUE(f.blocks[1].clips.empty());
    EXPECT_EQ(f.blocks[2].clips.at(0).name, "One");
    // Three clips across the three blocks, but only Walk has a channel.
    EXPECT_EQ(f.clipCount(), 3u);
    EXPECT_EQ(f.channelCount(), 1u);

    // The tag plus a zero block count, with nothing after it, is a complete empty file.
    const Bytes header{'A', 'N', 'C', 'T', 0, 0, 0, 0};
    auto emptyFile = parse(header);
    ASSERT_TRUE(emptyFile);
    EXPECT_EQ(emptyFile.value().blockCount, 0);
    EXPECT_TRUE(emptyFile.value().blocks.empty());
}

TEST(IfpFile, ErrorTexts) {
    // Every structural fault after the header shares this message; only a short file and a wrong
    // first tag get their own.
    const char* kTruncated = "ifp: truncated or misaligned";
    Bytes anpk = file({});
    // An otherwise valid empty file whose first tag is ANPK, so only the magic check can reject
    // it.
    std::copy_n("ANPK", 4, anpk.begin());
    Bytes wrongTag = file({{"B", std::nullopt, {{"C", std::nullopt, 1, {}, 0, 0}}}});
    wrongTag[8] = 'X'; // "BLOC" -> "XLOC"
    // Eight bytes (tag and block count) is the least that can pass the size check, so 7 is too
    // small. The clip's two trailing fields are multiplied, and 0x80000000 × 2 is 2^32, which
    // wraps to 0 in 32 bits. Byte 4 is the low byte of the block count, so setting it to 2 claims
    // a block that is not there.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"7 bytes", Bytes{'A', 'N', 'C', 'T', 0, 0, 0}, "ifp: too small"},
        {"empty", Bytes{}, "ifp: too small"},
        {"a bare ANPK list", anpk, "ifp: bad ANCT magic"},
        {"NAME length 0", file({{"B", std::nullopt, {{"C", Bytes{}, 1, {}, 0, 0}}}}), kTruncated},
        {"block name length 0", file({{"B", Bytes{}, {}}}), kTruncated},
        {"a name longer than the file",
         [] {
             Bytes b = file({{"Block", std::nullopt, {}}});
             b[12] = 0xFF; // the block name's length
             return b;
         }(),
         kTruncated},
        {"M x S past the end", file({{"B", std::nullopt, {{"C", std::nullopt, 1, {}, 0x10000, 0x10000}}}}),
         kTruncated},
        {"M x S wrapping 32 bits", file({{"B", std::nullopt, {{"C", std::nullopt, 1, {}, 0x80000000u, 2}}}}),
         kTruncated},
        {"a wrong tag", wrongTag, kTruncated},
        {"more blocks than stored",
         [] {
             Bytes b = file({{"B", std::nullopt, {}}});
             b[4] = 2;
             return b;
         }(),
         kTruncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parse(c.bytes);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, 2);
        EXPECT_EQ(result.error().message, c.message);
    }
}

TEST(IfpFile, HugeCountsInSmallFilesAllocateNothingFirst) {
    // Each file is 20 bytes or so; a count that believed the file would ask for gigabytes, which the
    // sanitizer's allocator reports.
    TestSupport::ByteWriter blocks;
    // Claims 0xFFFFFFFF blocks while holding only one BLOC header.
    blocks.text("ANCT").u32(0xFFFFFFFF).text("BLOC").u32(4);
    TestSupport::ByteWriter clips;
    // One block whose ANPK claims 0xFFFFFFF0 clips, with no clip bytes after it.
    clips.text("ANCT").u32(1).text("BLOC").u32(4).text("B").zeros(3).text("ANPK").u32(0xFFFFFFF0);
    Bytes channels = file({{"B", std::nullopt, {{"C", std::nullopt, 1, {}, 0, 0}}}});
    channels.resize(channels.size() - 16); // drop the trailer
    const size_t countAt = 40;             // behind ANCT, B, BLOC, L, "B\0\0\0", ANPK, C, NAME, L, "C\0\0\0"
    channels[countAt] = channels[countAt + 1] = channels[countAt + 2] = channels[countAt + 3] = 0xFF;
    // A kind 2 channel that claims 32767 keys but stores none.
    Channel keys{1, 2, 0, {}, {}, int16_t{32767}};
    // Each file must be rejected by comparing its counts with the bytes left, before storage for
    // those counts is reserved.
    for (const Bytes& bytes : {blocks.take(), clips.take(), channels, oneClip({keys})}) {
        auto result = parse(bytes);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, "ifp: truncated or misaligned");
    }
}

// Covers kinds 0, 2, 3 and 4 in delta and step layouts across two blocks; it is the reference file
// for the truncation, bit-flip and load tests.
Bytes sampleFile() {
    Channel kind0{1,           0, 0, {}, {rotationKey(0, {0, 0, 0, 4096}), rotationKey(30, {4096, 0, 0, 0})},
                  std::nullopt};
    Channel kind2{2,           2, 12, {}, {{0, {0, 0, 0, 4096}, {1, 2, 3}}, {0, {0, 4096, 0, 0}, {4, 5, 6}}},
                  std::nullopt};
    Channel kind3{
        3, 3, 0, {0, 0, 4096, 0}, {translationKey(0, {7, 8, 9}), translationKey(3, {1, 1, 1})}, std::nullopt};
    Channel kind4{1000,        4, 0, {}, {translationKey(2, {0, 0, 0}), translationKey(40, {2048, 0, 0})},
                  std::nullopt};
    return file(
        {{"PlayerAnims", std::nullopt, {{"Run_Fwd", std::nullopt, 0.5f, {kind0, kind2, kind3, kind4}, 2, 3}}},
         {"GenHunterAnims", std::nullopt, {{"Idle", std::nullopt, 1.0f, {kind2}, 0, 0}}}});
}

TEST(IfpFile, EveryTruncationIsAnError) {
    const Bytes whole = sampleFile();
    ASSERT_TRUE(parse(whole));
    // Every proper prefix must fail, down to the one missing only the last byte, so even the
    // closing bytes of this sample are required.
    for (size_t size = 0; size < whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        auto result = parse(cut);
        ASSERT_FALSE(result) << "cut at " << size;
        EXPECT_EQ(result.error().code, 2);
    }
}

TEST(IfpFile, RandomByteFlipsGiveAFileOrCodeTwo) {
    const Bytes whole = sampleFile();
    // A fixed seed makes the 10000 corruptions repeatable. A flipped file may still parse, but if
    // it fails it must fail with code 2.
    std::mt19937 random(23);
    for (int i = 0; i < 10000; ++i) {
        Bytes bytes = whole;
        // One to three single-bit flips at random byte positions.
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < flips; ++f)
            bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        auto result = parse(bytes);
        if (!result) {
            ASSERT_EQ(result.error().code, 2);
        }
    }
}

TEST(IfpFile, LoadPassesReadErrorsOn) {
    TestSupport::TempDir dir;
    // A missing file fails with code 3 and names the path, while parse errors use code 2.
    const std::string missing = (dir.path() / "missing.ifp").string();
    auto result = Assets::loadIfp(missing);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 3);
    EXPECT_EQ(result.error().message, "cannot open " + missing);

    const std::string present = (dir.path() / "anims.ifp").string();
    const Bytes bytes = sampleFile();
    std::ofstream(present, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto loaded = Assets::loadIfp(present);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.value().clipCount(), 2u);
}

// Every block, clip, channel and key of a file, for comparing two files.
std::string contents(const Assets::IfpFile& f) {
    std::ostringstream out;
    out << f.blockCount;
    for (const Assets::IfpBlock& block : f.blocks) {
        out << " {" << block.name;
        for (const Assets::IfpClip& clip : block.clips) {
            out << " [" << clip.name << ' ' << clip.duration;
            for (const Assets::IfpChannel& channel : clip.channels) {
                out << " (" << channel.boneId << ' ' << int(channel.kind);
                for (const Assets::IfpKey& key : channel.keys) {
                    // The two presence flags print side by side, as 1 or 0 each.
                    out << ' ' << key.time << ' ' << key.hasRotation << key.hasTranslation;
                    for (float c : key.rotation)
                        out << ' ' << c;
                    out << ' ' << key.translation.x << ' ' << key.translation.y << ' ' << key.translation.z;
                }
                out << ')';
            }
            out << ']';
        }
        out << '}';
    }
    return out.str();
}

// A parse failure is recorded as a test failure, but an empty file is still returned so the caller
// can carry on.
Assets::IfpFile readOrEmpty(const Bytes& bytes) {
    Assets::IfpResult result = parse(bytes);
    EXPECT_TRUE(result);
    return result ? std::move(result.value()) : Assets::IfpFile{};
}

TEST(IfpFile, AReadFileHandedOnKeepsItsPartsAndItsCopiesOutliveIt) {
    using File = Assets::IfpFile;
    const Bytes bytes = sampleFile();
    const std::string expected = contents(readOrEmpty(bytes));
    // Each way gets the read file and another read file it may write over, and gives back the file
    // that results after both are gone.
    struct Case {
        const char* name;
        bool keepsAddresses;
        File (*handOver)(File read, File other);
    } cases[] = {
        {"moved", true, [](File read, File) { return File(std::move(read)); }},
        {"moved over another read file", true,
         [](File read, File other) {
             other = std::move(read);
             return other;
         }},
        {"copied", false, [](File read, File) { return File(read); }},
        {"copied over another read file", false,
         [](File read, File other) {
             other = read;
             return other;
         }},
        {"its blocks copied into a file put together by hand", false,
         [](File read, File) {
             File byHand;
             byHand.blockCount = read.blockCount;
             byHand.blocks = read.blocks;
             return byHand;
         }},
    };
    for (const Case& c : cases) {
        File read = readOrEmpty(bytes);
        // Taken before the hand-over; after a move it must still point at the first clip of the
        // result.
        const Assets::IfpClip* firstClip = &read.blocks.at(0).clips.at(0);
        // The second file is parsed on its own, so an assignment replaces a file that already has
        // its own blocks.
        const File f = c.handOver(std::move(read), readOrEmpty(oneClip({})));
        EXPECT_EQ(contents(f), expected) << c.name;
        // idle matches Idle in the second block exactly, ignoring case. The pointer must lie
        // inside f itself, even though the source and the overwritten file are gone.
        EXPECT_EQ(f.findClip("idle"), &f.blocks.at(1).clips.at(0)) << c.name;
        if (c.keepsAddresses) {
            EXPECT_EQ(&f.blocks[0].clips[0], firstClip) << c.name;
        }
    }
}

// ---- Lookups ----

Assets::IfpFile named(const std::vector<std::pair<std::string, std::vector<std::string>>>& blocks) {
    Assets::IfpFile f;
    for (const auto& [blockName, clipNames] : blocks) {
        Assets::IfpBlock& b = f.blocks.emplace_back();
        b.name = blockName;
        for (const std::string& clipName : clipNames)
            b.clips.push_back({clipName, 1.0f, {}});
    }
    // Kept equal to the number of blocks, as in a parsed file.
    f.blockCount = static_cast<int32_t>(f.blocks.size());
    return f;
}

// Maps a returned pointer to 'block/clip' by searching f by address. It gives 'null' for no clip
// and 'foreign' for a pointer outside f, such as a copy handing back its source's clip.
std::string found(const Assets::IfpClip* clip, const Assets::IfpFile& f) {
    if (!clip)
        return "null";
    for (const Assets::IfpBlock& b : f.blocks)
        for (const Assets::IfpClip& c : b.clips)
            if (&c == clip)
                return b.name + "/" + c.name;
    return "foreign";
}

TEST(IfpFile, FindClipPrefersAnExactNameThenTheFirstContainingOne) {
    // Case is ignored, and an exact name anywhere beats an earlier name that only contains the
    // query. Without an exact name, the first containing name in block-then-clip order wins, and
    // an empty query finds nothing.
    const Assets::IfpFile f = named({{"A", {"Walk_Fwd", "Sneak_walk"}}, {"B", {"WALK", "Run"}}});
    EXPECT_EQ(found(f.findClip("walk"), f), "B/WALK");
    EXPECT_EQ(found(f.findClip("WALK_fwd"), f), "A/Walk_Fwd");
    EXPECT_EQ(found(f.findClip("alk_"), f), "A/Walk_Fwd");
    EXPECT_EQ(found(f.findClip("k_wA"), f), "A/Sneak_walk");
    EXPECT_EQ(found(f.findClip("un"), f), "B/Run");
    EXPECT_EQ(found(f.findClip(""), f), "null");
    EXPECT_EQ(found(f.findClip("Crawl"), f), "null");
}

// The same blocks read from a file, so that findClip goes through the parsed name index.
Assets::IfpFile parsedNamed(const std::vector<std::pair<std::string, std::vector<std::string>>>& blocks) {
    // Each clip is written with no raw name override, a 1 s duration, no channels and zero
    // trailing fields.
    std::vector<Block> written;
    for (const auto& [blockName, clipNames] : blocks) {
        Block& b = written.emplace_back();
        b.name = blockName;
        for (const std::string& clipName : clipNames)
            b.clips.push_back({clipName, std::nullopt, 1.0f, {}, 0, 0});
    }
    Assets::IfpResult result = parse(file(written));
    EXPECT_TRUE(result);
    return result ? std::move(result.value()) : Assets::IfpFile{};
}

TEST(IfpFile, FindClipGivesTheSameClipParsedOrPutTogetherByHand) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> blocks = {
        {"A",
         {"Walk_Fwd", "Sneak_walk", "Run_Fwd", "A@B",
          "\xc3\x9c"
          "ber"}},
        {"B", {"WALK", "run_fwd", "Run", "Stand_Idle_Long"}},
        {"C", {"rUN", "Idle"}}};
    struct Case {
        std::string query;
        const char* expected;
    } cases[] = {
        {"walk", "B/WALK"},       // an equal name later on beats an earlier one holding it
        {"RUN_FWD", "A/Run_Fwd"}, // the first of two equal names
        {"run", "B/Run"},         // equal in another case, ahead of the containing "Run_Fwd"
        {"alk_", "A/Walk_Fwd"},   // the first name holding the query
        {"k_wA", "A/Sneak_walk"}, // holding it across the case of its letters
        {"stand_idle", "B/Stand_Idle_Long"},
        {"dle", "B/Stand_Idle_Long"}, // holding it ahead of the later "Idle"
        {"a`b", "null"},              // bytes one case bit apart that are not letters
        {"\xc3\xbc"
         "ber",
         "null"}, // letters outside ASCII keep their case
        {"\xc3\x9c"
         "BER",
         "A/\xc3\x9c"
         "ber"},
        {std::string("Run\0", 4), "null"}, // a zero byte no name holds
        {"Stand_Idle_Longer", "null"},     // longer than every name
        {"Crawl", "null"},
        {"", "null"},
    };
    // The same blocks built by hand and parsed from a file must give the same answer for every
    // query, so the index made while parsing changes no result.
    const Assets::IfpFile byHand = named(blocks);
    const Assets::IfpFile parsed = parsedNamed(blocks);
    for (const Case& c : cases) {
        EXPECT_EQ(found(byHand.findClip(c.query), byHand), c.expected) << "by hand: " << c.query;
        EXPECT_EQ(found(parsed.findClip(c.query), parsed), c.expected) << "parsed: " << c.query;
    }
}

TEST(IfpFile, FindClipInFilesWithoutClipsAndAfterChanges) {
    EXPECT_EQ(parsedNamed({}).findClip("Run"), nullptr);
    EXPECT_EQ(parsedNamed({{"Empty", {}}}).findClip("Run"), nullptr);

    // A clip added by hand after the read is still found, before and after the names are summarised
    // again; a copy finds its own clips.
    Assets::IfpFile f = parsedNamed({{"A", {"Walk"}}});
    // Added after parsing, so it is not in the names the parser summarised, yet findClip must
    // still return it.
    f.blocks.front().clips.push_back({"Crawl_Fwd", 1.0f, {}});
    EXPECT_EQ(found(f.findClip("crawl"), f), "A/Crawl_Fwd");
    f.indexClipNames();
    EXPECT_EQ(found(f.findClip("crawl"), f), "A/Crawl_Fwd");
    // The copy's lookups must point into the copy, which found() would report as foreign
    // otherwise.
    const Assets::IfpFile copy = f;
    EXPECT_EQ(found(copy.findClip("walk"), copy), "A/Walk");
}

TEST(IfpFile, FindClipInBlockFollowsTheBlockFallbacks) {
    // Every block with the requested name, ignoring case, is searched first, and only whole clip
    // names match. An unlisted name such as Custom or the empty name then tries genhunteranims
    // before PlayerAnims. GenHunterAnims falls back to PlayerAnims alone, while PlayerAnims,
    // EntityAnims and HeadAnim get no fallback.
    const Assets::IfpFile f = named({{"PlayerAnims", {"Stand", "Only_Player", "Idle"}},
                                     {"genhunteranims", {"Stand", "Hunter_Only"}},
                                     {"EntityAnims", {"Door_Open"}},
                                     {"Custom", {"Mine"}},
                                     {"CUSTOM", {"Second"}}});
    struct Case {
        const char* clip;
        const char* block;
        const char* expected;
    } cases[] = {
        {"stand", "PlayerAnims", "PlayerAnims/Stand"},
        {"stand", "GenHunterAnims", "genhunteranims/Stand"},
        {"Only_Player", "GenHunterAnims", "PlayerAnims/Only_Player"},
        {"Only_Player", "EntityAnims", "null"},
        {"Only_Player", "HeadAnim", "null"},
        {"Hunter_Only", "PlayerAnims", "null"},
        {"Mine", "custom", "Custom/Mine"},
        {"second", "Custom", "CUSTOM/Second"}, // every block of the name is searched
        {"Stand", "Custom", "genhunteranims/Stand"},
        {"Only_Player", "Custom", "PlayerAnims/Only_Player"},
        {"Only_Player", "", "PlayerAnims/Only_Player"},
        {"Door_Open", "Custom", "null"},
        {"Only", "PlayerAnims", "null"}, // no containment match here
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(f.findClipInBlock(c.clip, c.block), f), c.expected) << c.clip << " in " << c.block;
}

// ---- Sampling and root travel ----

Assets::IfpKey key(float time, std::optional<std::array<float, 4>> rotation,
                   std::optional<Math::Vector3> translation) {
    // Each presence flag follows whether its optional is set; absent parts keep IfpKey's defaults.
    Assets::IfpKey k;
    k.time = time;
    if (rotation) {
        k.hasRotation = true;
        k.rotation = *rotation;
    }
    if (translation) {
        k.hasTranslation = true;
        k.translation = *translation;
    }
    return k;
}

void expectRotation(const Assets::IfpRotation& got, std::array<float, 4> want, float tolerance = 1e-5f) {
    // Checks each component against a tolerance, because blending and renormalising leave rounding
    // in the last bits.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[size_t(i)], want[size_t(i)], tolerance) << "component " << i;
}

TEST(IfpChannel, SamplingClampsAndInterpolates) {
    Assets::IfpChannel c;
    // The first rotation has length 2, so every sample coming out as {0,0,0,1} shows sample
    // normalises. Times outside 1 to 4 clamp to the end keys, and 1.5 and 3 fall halfway between
    // their neighbours, giving {5,10,15} and {20,20,20}.
    c.keys = {key(1.0f, std::array<float, 4>{0, 0, 0, 2}, Math::Vector3{0, 0, 0}),
              key(2.0f, std::array<float, 4>{0, 0, 0, 1}, Math::Vector3{10, 20, 30}),
              key(4.0f, std::array<float, 4>{0, 0, 0, 1}, Math::Vector3{30, 20, 10})};
    struct Case {
        float time;
        Math::Vector3 translation;
    } cases[] = {{-5, {0, 0, 0}},   {1, {0, 0, 0}},    {1.5f, {5, 10, 15}}, {2, {10, 20, 30}},
                 {3, {20, 20, 20}}, {4, {30, 20, 10}}, {99, {30, 20, 10}}};
    for (const Case& k : cases) {
        Assets::IfpRotation q;
        Math::Vector3 t;
        c.sample(k.time, q, t);
        EXPECT_EQ(t, k.translation) << "time " << k.time;
        expectRotation(q, {0, 0, 0, 1}); // normalised
    }
}

TEST(IfpChannel, EqualKeyTimesGiveTheFirstKey) {
    Assets::IfpChannel c;
    c.keys = {key(0.5f, std::array<float, 4>{1, 0, 0, 0}, Math::Vector3{1, 1, 1}),
              key(0.5f, std::array<float, 4>{0, 1, 0, 0}, Math::Vector3{2, 2, 2})};
    Assets::IfpRotation q;
    Math::Vector3 t;
    // At a time shared by two keys, the earlier key in the list wins outright rather than being
    // blended.
    c.sample(0.5f, q, t);
    expectRotation(q, {1, 0, 0, 0});
    EXPECT_EQ(t, (Math::Vector3{1, 1, 1}));
}

TEST(IfpChannel, RotationBlendRules) {
    // s makes {s,0,0,-0.9999} a unit quaternion, so its dot product with the identity is -0.9999.
    const float s = std::sqrt(1.0f - 0.9999f * 0.9999f);
    // Dot -0.9999: towards the negated second key, linearly, then renormalised.
    Assets::IfpChannel nearOpposite;
    nearOpposite.keys = {key(0, std::array<float, 4>{0, 0, 0, 1}, std::nullopt),
                         key(1, std::array<float, 4>{s, 0, 0, -0.9999f}, std::nullopt)};
    Assets::IfpRotation q;
    // t starts non-zero, so the zero expected below shows sample overwrites it.
    Math::Vector3 t{5, 5, 5};
    nearOpposite.sample(0.5f, q, t);
    // Halfway from {0,0,0,1} to the negated key {-s,0,0,0.9999}, before renormalising.
    const float lx = -s * 0.5f, lw = (1.0f + 0.9999f) * 0.5f;
    const float len = std::sqrt(lx * lx + lw * lw);
    expectRotation(q, {lx / len, 0, 0, lw / len}, 1e-6f);
    EXPECT_EQ(t, (Math::Vector3{0, 0, 0})); // neither key has a translation

    // Dot 0.5 (60° apart): spherical, a quarter of the way is 15° from the first.
    const float h = std::sqrt(0.75f);
    Assets::IfpChannel wide;
    wide.keys = {key(0, std::array<float, 4>{0, 0, 0, 1}, std::nullopt),
                 key(1, std::array<float, 4>{0, h, 0, 0.5f}, std::nullopt)};
    wide.sample(0.25f, q, t);
    // π/3 × 0.25 is the 15° angle in radians.
    const float quarter = std::numbers::pi_v<float> / 3.0f * 0.25f;
    expectRotation(q, {0, std::sin(quarter), 0, std::cos(quarter)});

    // One side only: that side's rotation and translation; a zero quaternion gives the identity.
    Assets::IfpChannel mixed;
    // The first key's zero quaternion has no direction, and the second key has no parts at all.
    // The result is the identity rotation and the first key's translation.
    mixed.keys = {key(0, std::array<float, 4>{0, 0, 0, 0}, Math::Vector3{1, 2, 3}),
                  key(1, std::nullopt, std::nullopt)};
    mixed.sample(0.5f, q, t);
    expectRotation(q, {0, 0, 0, 1});
    EXPECT_EQ(t, (Math::Vector3{1, 2, 3}));
    // Here only the second key has parts; its {0,0,3,0} normalises to {0,0,1,0}.
    mixed.keys = {key(0, std::nullopt, std::nullopt),
                  key(1, std::array<float, 4>{0, 0, 3, 0}, Math::Vector3{4, 5, 6})};
    mixed.sample(0.5f, q, t);
    expectRotation(q, {0, 0, 1, 0});
    EXPECT_EQ(t, (Math::Vector3{4, 5, 6}));

    Assets::IfpChannel none;
    // A channel without keys gives the identity and a zero translation.
    none.sample(1.0f, q, t);
    expectRotation(q, {0, 0, 0, 1});
    EXPECT_EQ(t, (Math::Vector3{}));
}

TEST(IfpClip, SampleBoneUsesTheFirstChannelWithKeys) {
    Assets::IfpClip clip;
    clip.channels.resize(3);
    clip.channels[0].boneId = 5; // no keys
    clip.channels[1].boneId = 6;
    clip.channels[1].keys = {key(0, std::nullopt, Math::Vector3{1, 0, 0})};
    clip.channels[2].boneId = 6;
    clip.channels[2].keys = {key(0, std::nullopt, Math::Vector3{2, 0, 0})};
    // Filled with 9s so that outputs left untouched by a false return show.
    Assets::IfpRotation q{9, 9, 9, 9};
    Math::Vector3 t{9, 9, 9};
    // Bone 5's only channel has no keys, so it counts as absent, like bone 7.
    EXPECT_FALSE(clip.sampleBone(5, 0, q, t));
    EXPECT_FALSE(clip.sampleBone(7, 0, q, t));
    EXPECT_EQ(t, (Math::Vector3{9, 9, 9})); // left alone
    // Two channels share bone 6, and the first one listed is used, giving x = 1.
    EXPECT_TRUE(clip.sampleBone(6, 0, q, t));
    EXPECT_EQ(t, (Math::Vector3{1, 0, 0}));
    EXPECT_EQ(clip.findChannel(6), &clip.channels[1]);
}

TEST(IfpClip, RootSpeedCountsOnlyHorizontalTravel) {
    // Bone 1000 carries the root travel; a bone 1 channel with a large translation comes first, so
    // reading the wrong channel would change the speed.
    const auto clipWithRoot = [](std::pmr::vector<Assets::IfpKey> keys, int16_t bone = 1000) {
        Assets::IfpClip clip;
        clip.channels.push_back({1, 0, {key(0, std::nullopt, Math::Vector3{100, 100, 100})}});
        clip.channels.push_back({bone, 4, std::move(keys)});
        return clip;
    };
    // Speed is the x and z distance between the first and last root keys over their time gap.
    // {1,0,1} to {4,-7,5} moves 3 and 4, which is 5 units in 2 s, or 2.5; the height y is ignored.
    struct Case {
        const char* name;
        Assets::IfpClip clip;
        float speed;
    } cases[] = {
        {"3 and 4 in 2 s, whatever the height does",
         clipWithRoot({key(1, std::nullopt, Math::Vector3{1, 0, 1}),
                       key(2, std::nullopt, Math::Vector3{0, 50, 0}),
                       key(3, std::nullopt, Math::Vector3{4, -7, 5})}),
         2.5f},
        {"one key", clipWithRoot({key(0, std::nullopt, Math::Vector3{1, 0, 1})}), 0.0f},
        {"keys closer than 1e-4 s",
         clipWithRoot({key(1, std::nullopt, Math::Vector3{0, 0, 0}),
                       key(1.00005f, std::nullopt, Math::Vector3{5, 0, 0})}),
         0.0f},
        {"last key without translation",
         clipWithRoot({key(0, std::nullopt, Math::Vector3{0, 0, 0}),
                       key(1, std::array<float, 4>{0, 0, 0, 1}, std::nullopt)}),
         0.0f},
        {"no root channel",
         clipWithRoot(
             {key(0, std::nullopt, Math::Vector3{0, 0, 0}), key(1, std::nullopt, Math::Vector3{5, 0, 0})},
             999),
         0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.clip.rootSpeed(), c.speed) << c.name;

    Math::Vector3 delta;
    float start = -1, end = -1;
    // rootDelta returns the full change, y included ({3,-7,4}), together with the first and last
    // key times.
    EXPECT_TRUE(cases[0].clip.channels[1].rootDelta(delta, start, end));
    EXPECT_EQ(delta, (Math::Vector3{3, -7, 4}));
    EXPECT_EQ(start, 1.0f);
    EXPECT_EQ(end, 3.0f);
}

} // namespace
