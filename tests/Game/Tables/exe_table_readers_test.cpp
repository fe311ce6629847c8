/*
 * Covers the tables taken from the game executable: ExeTables::read pulls them from a sample
 * executable and sound list, and writeFiles saves them as text. PedAnimTable, DirectorSpeech and
 * HunterSpeech then load those files. Further tests feed hand-written files through TempDir to fix
 * each loader's rules and the pick logic. Speech picks take two callbacks over a sound bank,
 * supplied by Bank, and a seeded std::mt19937, so every run draws the same sequence. HunterSpeech
 * entries are keyed by voice * 59 + slot, which the tests compute directly.
 */
#include "Game/Tables/director_speech.h"
#include "Game/Tables/exe_tables.h"
#include "Game/Tables/hunter_speech.h"
#include "Game/Tables/ped_anim_table.h"

#include "tests/support/pe_writer.h"
#include "tests/support/sfx_list_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using Game::DirectorSpeech;
using Game::ExeTables;
using Game::HunterSpeech;
using Game::PedAnimTable;
using TestSupport::TempDir;

namespace {

// The sound bank as the speech readers see it: index by name and name by index.
struct Bank {
    // Order matters: director ranges and random groups are taken by position in this list.
    std::vector<std::string> names;
    // The returned callback captures this, so the Bank must outlive every call to it; a name not
    // in the list gives noIndex.
    DirectorSpeech::IndexOf indexOf() const {
        return [this](const std::string& name) {
            auto it = std::find(names.begin(), names.end(), name);
            return it == names.end() ? DirectorSpeech::noIndex : size_t(it - names.begin());
        };
    }
    // An index past the end gives an empty string.
    DirectorSpeech::NameOf nameOf() const {
        return [this](size_t i) { return i < names.size() ? names[i] : std::string(); };
    }
};

// 200 draws from a generator seeded with 7 collect the distinct results. That shows which picks
// are reachable, not how often each comes up, and the fresh seed keeps the outcome repeatable.
std::set<std::vector<std::string>> pickMany(const DirectorSpeech& speech, int id, const Bank& bank) {
    std::set<std::vector<std::string>> seen;
    std::mt19937 generator(7);
    for (int i = 0; i < 200; ++i)
        seen.insert(speech.pick(id, bank.indexOf(), bank.nameOf(), generator));
    return seen;
}

} // namespace

TEST(ExeTableReaders, RoundTripThroughTheTextFiles) {
    TempDir dir;
    const TestSupport::ExeSample sample = TestSupport::sampleExe();
    TestSupport::writeSfxList(dir.path(), sample.sfxNames);
    ExeTables::ReadResult r = ExeTables::read(dir.write("game.exe", TestSupport::writeSampleExe(sample)),
                                              dir.str() + "audio/PC/SFX/sfx.lst");
    ASSERT_TRUE(r.ok) << r.error;
    const std::string folder = dir.str() + "exe_tables/";
    ASSERT_TRUE(ExeTables::writeFiles(r.tables, folder));

    PedAnimTable ped;
    ASSERT_TRUE(ped.load(folder + "ped_anims.txt"));
    EXPECT_EQ(ped.clips.size(), 5u);
    // clipId matches names in any case, and a 48-character name survives the round trip with id
    // 853.
    EXPECT_EQ(ped.clipId("SNEAK_STAND"), 0);
    EXPECT_EQ(ped.clipId("walkcycle"), 3);
    EXPECT_EQ(ped.clipId(std::string(48, 'l')), 853);
    ASSERT_EQ(ped.behaviours.size(), 62u);
    EXPECT_EQ(ped.behaviours[1].firstClip, 10);
    EXPECT_FLOAT_EQ(ped.behaviours[1].blend, 0.1235f);
    EXPECT_FLOAT_EQ(ped.behaviours[2].blend, 2.0f);
    // The target clip's behaviour blend applies when the two clips lie in different behaviours;
    // otherwise the fallback, here 9, is returned.
    EXPECT_FLOAT_EQ(ped.blendTime("Sneak_Stand", "Run_Fast", 9.0f), 0.1235f);
    EXPECT_FLOAT_EQ(ped.blendTime("Sneak_Stand", "WalkCycle", 9.0f), 9.0f);
    EXPECT_EQ(ped.behaviourOf(std::string(48, 'L')), 61);

    DirectorSpeech director;
    ASSERT_TRUE(director.load(folder + "director_speech.txt"));
    EXPECT_EQ(director.lines.size(), 3u);
    EXPECT_EQ(director.lines.at(10).first, "SFX_DIR_C");
    EXPECT_EQ(director.parts.at("SFX_DIR_A"), 2);
    // A subtitle key gets A and the part number counted from 1 appended, so part 1 of id 5 ends in
    // A2.
    EXPECT_EQ(director.subtitleKeys(5, 1), "DIRXA2");
    const Bank bank{sample.sfxNames};
    // Id 0's range starts with a two-part name, so a draw yields either that pair or the single
    // last name.
    EXPECT_EQ(pickMany(director, 0, bank),
              (std::set<std::vector<std::string>>{{"SFX_DIR_A", "SFX_DIR_B"}, {"SFX_DIR_C"}}));
    EXPECT_EQ(pickMany(director, 5, bank),
              (std::set<std::vector<std::string>>{{"DIR_X1"}, {"DIR_X2"}, {"DIR_X3"}}));
    EXPECT_TRUE(pickMany(director, 10, bank).count({}));

    HunterSpeech hunter;
    ASSERT_TRUE(hunter.load(folder + "hunter_speech.txt"));
    EXPECT_EQ(hunter.voiceIndex("SFX_B2V1_"), 0);
    EXPECT_EQ(hunter.voiceIndex("SFX_C3V2_"), 3);
    EXPECT_EQ(hunter.entries.size(), 5u);
    // Each voice owns 59 slots, so voice 2 slot 1 is key 119.
    EXPECT_EQ(hunter.entries.at(0 * 59 + 0).names,
              (std::vector<std::string>{"SFX_B2V1_SPOTTED_01", "SFX_B2V1_SPOTTED_02"}));
    EXPECT_EQ(hunter.entries.at(2 * 59 + 1).names, (std::vector<std::string>{"GRUNT_01", "GRUNT_02"}));
    int voice = -1, slot = -1;
    ASSERT_TRUE(hunter.findLine("SFX_B2V1_SPOTTED", voice, slot));
    EXPECT_EQ(std::make_pair(voice, slot), std::make_pair(0, 0));
    ASSERT_TRUE(hunter.findLine("GRUNT", voice, slot)); // voice 0's line comes first in the file
    EXPECT_EQ(std::make_pair(voice, slot), std::make_pair(0, 5));
    ASSERT_TRUE(hunter.findLine("SFX_C3V2_DIE", voice, slot));
    EXPECT_EQ(std::make_pair(voice, slot), std::make_pair(3, 58));
    // An id with no specific slot gives -1.
    const std::pair<int, int> specifics[] = {{5, 51}, {41, 51}, {40, 52}, {117, 58}, {6, -1}};
    for (const auto& [id, expected] : specifics)
        EXPECT_EQ(hunter.specificSlot(id), expected) << id;
}

// A clip line replaces an earlier clip of the same name in any case, so WalkCycle ends with id 40.
// A non-numeric id or a missing name drops the line. Behaviour 3 is dropped because index 2 is not
// yet stored when it arrives. Behaviour 2 with blend fast fails on its blend.
TEST(PedAnimTable, LoadRules) {
    TempDir dir;
    PedAnimTable table;
    ASSERT_TRUE(table.load(dir.write("a.txt", "# header\n"
                                              "clip 12 WalkCycle\n"
                                              "clip 40 walkcycle\n"
                                              "clip x Broken\n"
                                              "clip 7\n"
                                              "behaviour 0 0 0.2 0 0 0 0\n"
                                              "behaviour 2 30 0.5\n"
                                              "behaviour 1 10 0.3 1 2 3 4\n"
                                              "behaviour 2 20 fast\n"
                                              "behaviour 3 40 0.9\n"
                                              "behaviour 2 20 0.4")));
    EXPECT_EQ(table.clips.size(), 1u);
    EXPECT_EQ(table.clipId("WALKCYCLE"), 40);
    EXPECT_EQ(table.clipId("Broken"), -1);
    ASSERT_EQ(table.behaviours.size(), 3u); // 3 came before 2 was read; the last line supplies 2
    EXPECT_EQ(table.behaviours[1].firstClip, 10);
    EXPECT_FLOAT_EQ(table.behaviours[2].blend, 0.4f);

    // A missing file keeps the table; a file without known lines empties it.
    EXPECT_FALSE(table.load(dir.file("missing.txt")));
    EXPECT_EQ(table.clips.size(), 1u);
    EXPECT_FALSE(table.load(dir.write("b.txt", "\nnothing here\n")));
    EXPECT_TRUE(table.clips.empty());
    EXPECT_TRUE(table.behaviours.empty());
    // A file with clips but no behaviours still loads its clips, yet reports false.
    EXPECT_FALSE(table.load(dir.write("c.txt", "clip 1 A\n")));
    EXPECT_EQ(table.clipId("a"), 1);
    // instance always hands out the same object.
    EXPECT_EQ(&PedAnimTable::instance(), &PedAnimTable::instance());
}

// Low (3) falls in behaviour 0, which starts at clip 3. Mid1, Mid2 and High fall in behaviour 1,
// which starts at 10, and Early (2) lies below every behaviour. The target's behaviour blend is
// returned when the source lies in another behaviour or none. The fallback -1 is returned when
// both share a behaviour or the target has none. So Low to High gives 0.3, High to Low 0.2, and
// Mid1 to Mid2 gives -1.
TEST(PedAnimTable, BlendTimes) {
    TempDir dir;
    PedAnimTable table;
    ASSERT_TRUE(
        table.load(dir.write("a.txt", "clip 3 Low\nclip 15 High\nclip 11 Mid1\nclip 12 Mid2\n"
                                      "clip 2 Early\n"
                                      "behaviour 0 3 0.2\nbehaviour 1 10 0.3\nbehaviour 2 10 0.7\n")));
    struct Case {
        const char* from;
        const char* to;
        float expected;
    };
    const Case cases[] = {
        {"Low", "High", 0.3f},     {"Mid1", "Mid2", -1.0f}, {"", "High", 0.3f},
        {"Unknown", "High", 0.3f}, {"High", "Low", 0.2f},   {"Low", "Unknown", -1.0f},
        {"", "Unknown", -1.0f},    {"Low", "Early", -1.0f}, {"Early", "Low", 0.2f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(table.blendTime(c.from, c.to, -1.0f), c.expected) << c.from << " -> " << c.to;
    EXPECT_EQ(table.behaviourOf("High"), 1);
    EXPECT_EQ(table.behaviourOf("Early"), -1);
    // clipBlendTime gives the blend of the clip's own behaviour, matched in any case, or the
    // fallback when the clip has none.
    EXPECT_FLOAT_EQ(table.clipBlendTime("mid2", -1.0f), 0.3f);
    EXPECT_FLOAT_EQ(table.clipBlendTime("Early", -1.0f), -1.0f);
}

// A line entry names the first and last bank names of a range. The range is cut into groups from
// its first name, each as long as that name's parts count. So with A at 2 parts, A and B come
// together and B is never drawn alone. Counts of 0 or below act as 1, and a group may run past the
// range end but not past the bank's end.
TEST(DirectorSpeech, Picks) {
    using Picks = std::set<std::vector<std::string>>;
    struct Case {
        const char* name;
        std::vector<std::string> bank;
        std::string file;
        Picks expected;
    };
    // A _RANDOM name is replaced by one of the names directly below it that are its prefix plus
    // digits only, scanning down until a name breaks that pattern. With no such name, or at index
    // 0, the _RANDOM name itself comes back. Reversed ranges, unknown first names and unknown ids
    // give an empty pick.
    const Case cases[] = {
        {"multi-part line", {"A", "B", "C"}, "line 1 A C\nparts A 2\n", {{"A", "B"}, {"C"}}},
        {"count 0 is 1", {"A", "B", "C"}, "line 1 A C\nparts A 0\n", {{"A"}, {"B"}, {"C"}}},
        {"negative count is 1", {"A", "B", "C"}, "line 1 A C\nparts A -3\n", {{"A"}, {"B"}, {"C"}}},
        {"parts running past the range", {"A", "B", "C"}, "line 1 A B\nparts A 3\n", {{"A", "B", "C"}}},
        {"random group",
         {"X1", "X2", "X3", "X_RANDOM"},
         "line 1 X_RANDOM X_RANDOM\n",
         {{"X1"}, {"X2"}, {"X3"}}},
        {"random group stops at another name",
         {"Y1", "X1", "X2", "X_RANDOM", "X3"},
         "line 1 X_RANDOM X_RANDOM\n",
         {{"X1"}, {"X2"}}},
        {"random group needs digits", {"X1A", "X2", "X_RANDOM"}, "line 1 X_RANDOM X_RANDOM\n", {{"X2"}}},
        {"no group below", {"X_INTRO", "X_RANDOM"}, "line 1 X_RANDOM X_RANDOM\n", {{"X_RANDOM"}}},
        {"random at index 0", {"X_RANDOM", "X1"}, "line 1 X_RANDOM X_RANDOM\n", {{"X_RANDOM"}}},
        {"bare suffix", {"1", "_RANDOM"}, "line 1 _RANDOM _RANDOM\n", {{"_RANDOM"}}},
        {"reversed range", {"A", "B"}, "line 1 B A\n", {{}}},
        {"first not in the bank", {"A", "B"}, "line 1 Z B\n", {{}}},
        {"no such id", {"A"}, "line 2 A A\n", {{}}},
        {"later entry replaces", {"A", "B", "C"}, "line 1 A A\nline 1 C C\n", {{"C"}}},
        {"huge count stops at the bank's end", {"A", "B"}, "line 1 A A\nparts A 2000000000\n", {{"A", "B"}}},
        {"bad lines skipped", {"A", "B"}, "#line 1 B B\nline x A A\nline 1 A\n\nline 1 A A extra\n", {{"A"}}},
    };
    for (const Case& c : cases) {
        // A fresh directory and reader per case keep files and tables from carrying over.
        TempDir dir;
        DirectorSpeech speech;
        speech.load(dir.write("d.txt", c.file));
        EXPECT_EQ(pickMany(speech, 1, Bank{c.bank}), c.expected) << c.name;
    }
}

// Load reports false without line entries yet keeps what it read, such as parts A 2. The next load
// starts from empty tables, so those parts vanish. A later subtitle line for an id replaces the
// earlier one, and a bare line leaves the id without a key.
TEST(DirectorSpeech, LoadAndSubtitles) {
    TempDir dir;
    DirectorSpeech speech;
    EXPECT_FALSE(speech.load(dir.write("a.txt", "# only\nparts A 2\nsubtitle 3 K\n")));
    EXPECT_EQ(speech.parts.at("A"), 2);
    ASSERT_TRUE(speech.load(dir.write("b.txt", "line 3 A B\nsubtitle 3 DIR12\nsubtitle 4\nsubtitle 5 X\n"
                                               "subtitle 5 Y\n")));
    EXPECT_TRUE(speech.parts.empty());
    const std::tuple<int, int, std::string> cases[] = {
        {3, 0, "DIR12A1"}, {3, 9, "DIR12A10"}, {4, 0, ""}, {5, 1, "YA2"}, {6, 0, ""}};
    for (const auto& [id, part, key] : cases)
        EXPECT_EQ(speech.subtitleKeys(id, part), key) << id << " " << part;
    // A missing file fails but leaves the loaded lines in place.
    EXPECT_FALSE(speech.load(dir.file("missing.txt")));
    EXPECT_EQ(speech.lines.size(), 1u);
}

// SFX_B2V1_SPOTTED finds SFX_B2V1_SPOTTED_02 at slot 4, the first such line in the file, but GRUNT
// does not find GRUNT_. Slot 100 of voice 0 is key 100, read back as voice 1 slot 41. A negative
// voice, a line without names, and a key past the int32 range are dropped. 36400000 * 59
// overflows, while 36397000 * 59 = 2147423000 fits.
TEST(HunterSpeech, LoadRules) {
    TempDir dir;
    HunterSpeech speech;
    const std::string path = dir.write("h.txt", "# voice <VOICE id>\n"
                                                "voice 1 SFX_B2V1_\n"
                                                "line 1 4 SFX_B2V1_SPOTTED_02 SFX_B2V1_SPOTTED_03\n"
                                                "line 1 5 SFX_B2V1_SPOTTED_01\n"
                                                "line 1 6 SFX_B2V1_SEARCH\n"
                                                "line 2 0 GRUNT_\n"
                                                "line 2 1\n"
                                                "line -1 0 NEG_1\n"
                                                "line 0 100 WIDE\n"
                                                "line 36400000 0 TOO_FAR\n"
                                                "line 36397000 0 JUST_FITS\n"
                                                "specific 7 3\n"
                                                "specific 8\n");
    ASSERT_TRUE(speech.load(path));
    struct Case {
        const char* name;
        int voice, slot; // -1: not found
    };
    const Case cases[] = {
        {"SFX_B2V1_SPOTTED", 1, 4},
        {"SFX_B2V1_SEARCH", 1, 6},
        {"GRUNT_", 2, 0},
        {"GRUNT", -1, -1},
        {"NEG", -1, -1},
        {"WIDE", 1, 41},
        {"TOO_FAR", -1, -1},
        {"JUST_FITS", 36397000, 0},
    };
    for (const Case& c : cases) {
        int voice = -1, slot = -1;
        EXPECT_EQ(speech.findLine(c.name, voice, slot), c.voice >= 0) << c.name;
        EXPECT_EQ(std::make_pair(voice, slot), std::make_pair(c.voice, c.slot)) << c.name;
    }
    EXPECT_EQ(speech.entries.size(), 6u);
    EXPECT_EQ(speech.voiceIndex("SFX_B2V1_"), 1);
    // voiceIndex compares prefixes case-sensitively.
    EXPECT_EQ(speech.voiceIndex("sfx_b2v1_"), -1);
    EXPECT_EQ(speech.specificSlot(7), 54);
    EXPECT_EQ(speech.specificSlot(8), -1);
    std::mt19937 generator(1);
    // No entry exists for the overflowing voice or for voice 3, so both picks fail.
    EXPECT_FALSE(speech.pickLine(36400000, 0, 0.0f, generator).found);
    EXPECT_FALSE(speech.pickLine(3, 0, 0.0f, generator).found);

    // A second load adds and replaces, keeping the line names' first entries and the masks.
    ASSERT_TRUE(speech.pickLine(1, 4, 0.0f, generator).found);
    // The mask records names already drawn from this entry, and a reload must not reset it.
    const uint16_t mask = speech.entries.at(1 * 59 + 4).usedMask;
    EXPECT_NE(mask, 0);
    ASSERT_TRUE(speech.load(path));
    EXPECT_EQ(speech.entries.size(), 6u);
    EXPECT_EQ(speech.entries.at(1 * 59 + 4).usedMask, mask);
    EXPECT_FALSE(speech.load(dir.file("missing.txt")));
    EXPECT_EQ(speech.entries.size(), 6u);
}

// Contexts -1, 0, 7, 46, 50, 67 and 1000 have no slot; the rest map as listed.
TEST(HunterSpeech, ContextSlots) {
    const std::pair<int, int> cases[] = {{-1, -1}, {0, -1},  {7, -1},  {8, 41},   {9, 0},   {20, 49},
                                         {45, 36}, {46, -1}, {49, 36}, {50, -1},  {54, 13}, {58, 51},
                                         {65, 58}, {66, 50}, {67, -1}, {1000, -1}};
    for (const auto& [context, slot] : cases)
        EXPECT_EQ(HunterSpeech::contextSlot(context), slot) << context;
}

// With 2 to 16 names, every name is drawn once before any repeats, as tracked in usedMask. A new
// round never opens with the name that closed the last one.
TEST(HunterSpeech, NoImmediateRepeatUpToSixteenNames) {
    for (size_t k : {2u, 3u, 5u, 16u}) {
        HunterSpeech speech;
        for (size_t i = 0; i < k; ++i)
            speech.entries[0].names.push_back("NAME_" + std::to_string(i));
        // Seeding with k gives each size its own repeatable sequence.
        std::mt19937 generator(static_cast<unsigned>(k));
        std::string last;
        for (size_t round = 0; round < 6; ++round) {
            // Each round of k picks gives every name once, and never the previous round's last name first.
            std::set<std::string> seen;
            for (size_t i = 0; i < k; ++i) {
                HunterSpeech::Pick pick = speech.pickLine(0, 0, 0.0f, generator);
                ASSERT_TRUE(pick.found);
                EXPECT_NE(pick.name, last) << k;
                seen.insert(pick.name);
                last = pick.name;
            }
            // Only the first round checks full coverage; later rounds check only the no-repeat
            // rule.
            if (round == 0) {
                EXPECT_EQ(seen.size(), k);
            }
        }
    }
    HunterSpeech single;
    single.entries[0].names = {"ONLY"};
    std::mt19937 generator(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(single.pickLine(0, 0, 0.0f, generator).name, "ONLY");
    // A lone name is returned every time without marking the mask.
    EXPECT_EQ(single.entries[0].usedMask, 0);
}

// Above sixteen names the mask stays unused and draws are independent. So 400 draws repeat a name
// back to back at least once and still reach all 17.
TEST(HunterSpeech, PlainDrawsAboveSixteenNames) {
    HunterSpeech speech;
    for (int i = 0; i < 17; ++i)
        speech.entries[0].names.push_back("NAME_" + std::to_string(i));
    std::mt19937 generator(11);
    std::string last;
    bool repeated = false;
    std::set<std::string> seen;
    for (int i = 0; i < 400; ++i) {
        HunterSpeech::Pick pick = speech.pickLine(0, 0, 0.0f, generator);
        repeated = repeated || pick.name == last;
        seen.insert(pick.name);
        last = pick.name;
    }
    EXPECT_TRUE(repeated);
    EXPECT_EQ(seen.size(), 17u);
    EXPECT_EQ(speech.entries[0].usedMask, 0);
}

// SFX_A1V1_HEY counts as a voice sample and is refused until 60 has passed since it last played.
// It is picked at 10, refused at 69.9, picked at 70, then refused at 100. The nine-character
// SFX_A1V1_ is not a voice sample, so entry 1 is picked every time at 0.
TEST(HunterSpeech, RecentVoiceSamples) {
    std::mt19937 generator(5);
    {
        HunterSpeech speech;
        speech.entries[0].names = {"SFX_A1V1_HEY"};
        speech.entries[1].names = {"SFX_A1V1_"}; // nine characters: not a voice sample
        const std::pair<float, bool> times[] = {
            {10.0f, true}, {69.9f, false}, {70.0f, true}, {100.0f, false}};
        for (const auto& [now, found] : times) {
            HunterSpeech::Pick pick = speech.pickLine(0, 0, now, generator);
            EXPECT_EQ(pick.found, found) << now;
            EXPECT_EQ(pick.name, found ? "SFX_A1V1_HEY" : "") << now;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(speech.pickLine(0, 1, 0.0f, generator).found);
    }
    {
        // The ring keeps the last ten voice samples, across entries.
        HunterSpeech speech;
        for (int i = 0; i < 11; ++i)
            speech.entries[i].names = {"SFX_A1V1_LINE_" + std::to_string(i)};
        for (int i = 0; i < 11; ++i)
            ASSERT_TRUE(speech.pickLine(0, i, float(i), generator).found);
        EXPECT_TRUE(speech.pickLine(0, 0, 11.0f, generator).found);  // overwritten by the eleventh
        EXPECT_FALSE(speech.pickLine(0, 2, 11.0f, generator).found); // still in the ring
    }
    {
        // A refused pick still marks its name as used, so the next pick takes the other name.
        HunterSpeech speech;
        speech.entries[0].names = {"SFX_A1V1_X_01", "SFX_A1V1_X_02"};
        speech.entries[1].names = {"SFX_A1V1_X_01"};
        // Puts X_01 in the recent ring at time 0.
        ASSERT_TRUE(speech.pickLine(0, 1, 0.0f, generator).found);
        int refusals = 0;
        for (int i = 0; i < 20 && refusals == 0; ++i) {
            // Clearing the mask lets either name be drawn; the loop ends once a draw of X_01 is
            // refused.
            speech.entries[0].usedMask = 0;
            HunterSpeech::Pick pick = speech.pickLine(0, 0, 1.0f, generator);
            if (!pick.found) {
                ++refusals;
                // Bit 0 belongs to X_01, the entry's first name.
                EXPECT_EQ(speech.entries[0].usedMask, 1u);
                EXPECT_EQ(speech.pickLine(0, 0, 1.0f, generator).name, "SFX_A1V1_X_02");
            } else {
                EXPECT_EQ(pick.name, "SFX_A1V1_X_02");
                speech.recent = {}; // forget X_02 so that later rounds can pick it again
                speech.pickLine(0, 1, 0.0f, generator);
            }
        }
        EXPECT_EQ(refusals, 1);
    }
}
