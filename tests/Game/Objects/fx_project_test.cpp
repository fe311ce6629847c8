/*
 * Tests for FxSystem::loadProject, the line-based effect-file reader. Each test joins lines into
 * one text, loads it, and checks the effects, emitters and tracks it produced, looking effects up
 * through findEffect with any spelling of the name. GrammarCases runs a table of small files
 * through the loaded() helper, and each case has its own check labelled by SCOPED_TRACE.
 * TrackSampling covers Track::sample. AWrittenFileReadsBack loads text made by the test-support
 * writer, and the last test covers trim.
 */
#include "Game/Objects/fx_system.h"
#include "tests/support/fxp_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Game::FxSystem;
using Key = FxSystem::Key;

// Puts "\n" between lines but none after the last one, so the last line ends the text; the
// end-of-file track cases depend on this.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\n" : "") + lines[i];
    return text;
}

// The loadProject result is thrown away, so the cases check only the state the load left behind.
FxSystem loaded(const std::vector<std::string>& lines) {
    FxSystem fx;
    fx.loadProject(joinLines(lines));
    return fx;
}

// An effect "E" with one emitter and the given lines after FX_PRIM_BASE_DATA.
std::vector<std::string> oneEmitter(std::vector<std::string> body) {
    // The effect is named "E" but every caller looks it up as "e", so these cases also rely on
    // names matching without regard to case.
    std::vector<std::string> lines{"FX_SYSTEM_DATA", "NAME: E", "FX_PRIM_BASE_DATA", "NAME: em"};
    lines.insert(lines.end(), body.begin(), body.end());
    return lines;
}

const FxSystem::Emitter& firstEmitter(const FxSystem& fx) {
    // A default-built emitter is returned when the effect or its first emitter is missing, so a
    // check reads default fields (empty texture, no tracks) instead of dereferencing null.
    static const FxSystem::Emitter none;
    const FxSystem::Effect* effect = fx.findEffect("e");
    return effect && !effect->emitters.empty() ? effect->emitters[0] : none;
}

TEST(FxProject, TheSampleBlockDefinesALoopingEffectWithARateTrack) {
    FxSystem fx;
    // The sample uses CRLF line ends, leading blanks on emitter keys and a "whatever" line inside
    // the key list. Each key takes three lines: one line of any text, then a time line and a value
    // line, each read after its colon. Here "whatever" fills the first line of the second key.
    const std::string text =
        "FX_SYSTEM_DATA\r\nNAME: Sparks01\r\nLENGTH: 2.0\r\nPLAYMODE: 2\r\nFX_PRIM_BASE_DATA\r\n"
        "  NAME: core\r\n  TEXTURE: fx_spark\r\nFX_INFO_EMRATE_DATA\r\nRATE: 4.0\r\n"
        "FX_INTERP_DATA\r\nLOOPED: 0\r\nNUM_KEYS: 2\r\nKEY: 0\r\nTIME: 0.0\r\nVALUE: 4.0\r\n"
        "whatever\r\nTIME: 2.0\r\nVALUE: 0.0";
    EXPECT_TRUE(fx.loadProject(text));
    EXPECT_FALSE(fx.loadProject(text)); // the same name again adds nothing
    ASSERT_EQ(fx.effects.size(), 1u);
    // The upper-case lookup finds the effect, while name keeps the spelling the file used.
    const FxSystem::Effect* effect = fx.findEffect("SPARKS01");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->name, "Sparks01");
    EXPECT_EQ(effect->length, 2.0f);
    EXPECT_TRUE(effect->looping);
    // With no CULLDIST line the cull distance is the default 50.
    EXPECT_EQ(effect->cullDistance, 50.0f);
    ASSERT_EQ(effect->emitters.size(), 1u);
    const FxSystem::Emitter& core = effect->emitters[0];
    EXPECT_EQ(core.name, "core");
    EXPECT_EQ(core.texture, "fx_spark");
    ASSERT_EQ(core.tracks.size(), 1u);
    // A track name is the FX_INFO_ group without its "FX_INFO_" and "_DATA" parts, a dot, and the
    // key of the line just before FX_INTERP_DATA. FX_INFO_EMRATE_DATA with "RATE: 4.0" gives
    // "EMRATE.RATE".
    const FxSystem::Track* rate = core.track("EMRATE.RATE");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->keys, (std::vector<Key>{{0.0f, 4.0f}, {2.0f, 0.0f}}));
    EXPECT_FALSE(rate->looped);
}

TEST(FxProject, GrammarCases) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::function<void(const FxSystem&)> check;
    };
    const Case cases[] = {
        {"blank before the colon makes another key",
         {"FX_SYSTEM_DATA", "NAME : x", "FX_PRIM_BASE_DATA"},
         [](const FxSystem& fx) { EXPECT_TRUE(fx.effects.empty()); }},
        {"blanks after the colon are trimmed",
         {"FX_SYSTEM_DATA", "NAME:   x   ", "FX_PRIM_BASE_DATA", "FX_SYSTEM_DATA", "NAME:y"},
         [](const FxSystem& fx) {
             // The padding around "x" is trimmed, and the FX_PRIM_BASE_DATA before the second
             // FX_SYSTEM_DATA belongs to x, not y.
             ASSERT_NE(fx.findEffect("x"), nullptr);
             EXPECT_EQ(fx.findEffect("x")->name, "x");
             EXPECT_EQ(fx.findEffect("x")->emitters.size(), 1u);
             ASSERT_NE(fx.findEffect("y"), nullptr);
         }},
        {"Blood and BLOOD share an entry, the second resets it",
         {"FX_SYSTEM_DATA", "NAME: Blood", "LENGTH: 3", "FX_PRIM_BASE_DATA", "FX_SYSTEM_DATA", "NAME: BLOOD",
          "CULLDIST: 7"},
         [](const FxSystem& fx) {
             ASSERT_EQ(fx.effects.size(), 1u);
             // Entries are keyed by the lower-case name. The second FX_SYSTEM_DATA resets the
             // entry, so length returns to its default 1 and the emitters are dropped, while name
             // takes the new spelling.
             const FxSystem::Effect& blood = fx.effects.at("blood");
             EXPECT_EQ(blood.name, "BLOOD");
             EXPECT_EQ(blood.length, 1.0f);
             EXPECT_EQ(blood.cullDistance, 7.0f);
             EXPECT_TRUE(blood.emitters.empty());
         }},
        {"LENGTH 0 becomes 0.01, PLAYMODE 1 does not loop",
         {"FX_SYSTEM_DATA", "NAME: a", "LENGTH: 0", "PLAYMODE: 1", "FX_SYSTEM_DATA", "NAME: b",
          "PLAYMODE: 2 and more", "LENGTH: -4"},
         [](const FxSystem& fx) {
             // Both 0 and -4 come out as 0.01, so a length is held at 0.01 or more. "PLAYMODE: 2
             // and more" still loops, so text after the number is ignored.
             EXPECT_EQ(fx.findEffect("a")->length, 0.01f);
             EXPECT_FALSE(fx.findEffect("a")->looping);
             EXPECT_TRUE(fx.findEffect("b")->looping);
             EXPECT_EQ(fx.findEffect("b")->length, 0.01f);
         }},
        {"LENGTH after the first emitter has no effect; a second NAME renames nothing",
         oneEmitter({"LENGTH: 5", "PLAYMODE: 2", "CULLDIST: 3", "NAME: other"}),
         [](const FxSystem& fx) {
             // Once the effect has an emitter, LENGTH, PLAYMODE and CULLDIST change nothing, and
             // NAME does not rename the emitter.
             const FxSystem::Effect* e = fx.findEffect("e");
             EXPECT_EQ(e->length, 1.0f);
             EXPECT_FALSE(e->looping);
             EXPECT_EQ(e->cullDistance, 50.0f);
             EXPECT_EQ(e->emitters[0].name, "em");
         }},
        {"emitter keys before the first emitter and any key without an effect are ignored",
         {"TEXTURE: lost", "FX_PRIM_BASE_DATA", "FX_SYSTEM_DATA", "FX_PRIM_BASE_DATA", "NAME: E",
          "TEXTURE: t", "FX_PRIM_BASE_DATA", "DSTBLENDID: 2"},
         [](const FxSystem& fx) {
             // The FX_PRIM_BASE_DATA before the effect's NAME adds no emitter, and "TEXTURE: t"
             // comes before the effect's first emitter. The only emitter therefore has an empty
             // texture, and DSTBLENDID 2 makes it additive.
             ASSERT_EQ(fx.effects.size(), 1u);
             ASSERT_EQ(fx.findEffect("e")->emitters.size(), 1u);
             EXPECT_EQ(firstEmitter(fx).texture, "");
             EXPECT_TRUE(firstEmitter(fx).additive);
         }},
        {"DSTBLENDID is additive for exactly 1 or 2",
         {"FX_SYSTEM_DATA", "NAME: E", "FX_PRIM_BASE_DATA", "DSTBLENDID: 1", "FX_PRIM_BASE_DATA",
          "DSTBLENDID: 12", "FX_PRIM_BASE_DATA", "DSTBLENDID: 3"},
         [](const FxSystem& fx) {
             // 12 is not additive, so the whole number is read rather than its first digit.
             const auto& emitters = fx.findEffect("e")->emitters;
             EXPECT_TRUE(emitters[0].additive);
             EXPECT_FALSE(emitters[1].additive);
             EXPECT_FALSE(emitters[2].additive);
         }},
        {"FX_INFO_SIZE_DATA and FX_INFO_SIZE both select SIZE",
         oneEmitter({"FX_INFO_SIZE_DATA", "SIZEX: 1", "FX_INTERP_DATA", "LOOPED: 1", "NUM_KEYS: 1", "K",
                     "T: 0.5", "V: 3", "FX_INFO_SIZE", "SIZEY", "FX_INTERP_DATA", "NUM_KEYS: 1", "", "K",
                     "T: 1", "V: 2"}),
         [](const FxSystem& fx) {
             // The SIZEY line has no colon and still names the track. In the second block NUM_KEYS
             // stands on the first line and a blank on the second, so LOOPED and NUM_KEYS are
             // looked for on the two lines after FX_INTERP_DATA, and the keys begin on the third.
             const auto& e = firstEmitter(fx);
             ASSERT_NE(e.track("SIZE.SIZEX"), nullptr);
             EXPECT_TRUE(e.track("SIZE.SIZEX")->looped);
             EXPECT_EQ(e.track("SIZE.SIZEX")->keys, (std::vector<Key>{{0.5f, 3.0f}}));
             ASSERT_NE(e.track("SIZE.SIZEY"), nullptr);
             EXPECT_EQ(e.track("SIZE.SIZEY")->keys, (std::vector<Key>{{1.0f, 2.0f}}));
         }},
        {"FX_INFO_ABCDE selects an empty group: blocks are ignored until the next FX_INFO_",
         oneEmitter({"FX_INFO_ABCDE", "RATE: 1", "FX_INTERP_DATA", "NUM_KEYS: 1", "LOOPED: 0",
                     "TEXTURE: seen", "T: 0", "V: 1"}),
         [](const FxSystem& fx) {
             EXPECT_TRUE(firstEmitter(fx).tracks.empty());
             EXPECT_EQ(firstEmitter(fx).texture, "seen"); // the lines were read as ordinary lines
         }},
        {"FX_INTERP_DATA on the file's first line is ignored",
         {"FX_INTERP_DATA", "LOOPED: 0", "NUM_KEYS: 1", "FX_SYSTEM_DATA", "NAME: E"},
         [](const FxSystem& fx) { EXPECT_NE(fx.findEffect("e"), nullptr); }},
        {"NUM_KEYS 0 stores an empty track and resumes at i+3",
         oneEmitter(
             {"FX_INFO_EMRATE_DATA", "RATE", "FX_INTERP_DATA", "LOOPED: 0", "NUM_KEYS: 0", "TEXTURE: t"}),
         [](const FxSystem& fx) {
             // With zero keys, reading resumes three lines after FX_INTERP_DATA, so "TEXTURE: t"
             // is read as an ordinary line.
             ASSERT_NE(firstEmitter(fx).track("EMRATE.RATE"), nullptr);
             EXPECT_TRUE(firstEmitter(fx).track("EMRATE.RATE")->keys.empty());
             EXPECT_EQ(firstEmitter(fx).texture, "t");
         }},
        {"a missing NUM_KEYS reads no keys; lines i+1 and i+2 are never ordinary lines",
         oneEmitter({"FX_INFO_EMRATE_DATA", "RATE", "FX_INTERP_DATA", "LOOPED: 1", "TEXTURE: skipped",
                     "TEXTURE: t"}),
         [](const FxSystem& fx) {
             // The second line after FX_INTERP_DATA is "TEXTURE: skipped", which is not NUM_KEYS,
             // so the track gets no keys. That line is still consumed, which is why the texture
             // ends as "t".
             ASSERT_NE(firstEmitter(fx).track("EMRATE.RATE"), nullptr);
             EXPECT_TRUE(firstEmitter(fx).track("EMRATE.RATE")->keys.empty());
             EXPECT_TRUE(firstEmitter(fx).track("EMRATE.RATE")->looped);
             EXPECT_EQ(firstEmitter(fx).texture, "t");
         }},
        {"a blank line counts as a line; a blank line before the block gives an empty parameter",
         oneEmitter({"FX_INFO_EMRATE_DATA", "", "FX_INTERP_DATA", "LOOPED: 0", "NUM_KEYS: 2", "K", "T: 1",
                     "V: 2", "", "T: 3", "V: 4", "K", "T: 5", "V: 6"}),
         [](const FxSystem& fx) {
             const auto& e = firstEmitter(fx);
             // The blank line before FX_INTERP_DATA gives the parameter name "", hence "EMRATE.".
             // The blank between the two keys fills the first line of the second key.
             ASSERT_NE(e.track("EMRATE."), nullptr);
             EXPECT_EQ(e.track("EMRATE.")->keys, (std::vector<Key>{{1.0f, 2.0f}, {3.0f, 4.0f}}));
         }},
        {"a blank line where a time belongs drops the block",
         oneEmitter({"FX_INFO_EMRATE_DATA", "RATE", "FX_INTERP_DATA", "LOOPED: 0", "NUM_KEYS: 1", "K", "",
                     "T: 1", "V: 2"}),
         [](const FxSystem& fx) { EXPECT_EQ(firstEmitter(fx).track("EMRATE.RATE"), nullptr); }},
        {"a track block at the end of the file keeps its complete keys; the same name replaces",
         oneEmitter({"FX_INFO_EMRATE_DATA", "RATE", "FX_INTERP_DATA", "NUM_KEYS: 1", "", "K", "T: 0", "V: 9",
                     "RATE", "FX_INTERP_DATA", "LOOPED: 0", "NUM_KEYS: 5", "K", "T: 0", "V: 1", "K", "T: 1"}),
         [](const FxSystem& fx) {
             // The second RATE block replaces the first block's {0, 9}. Its last key has no value
             // line before the end of the text, so only the one complete key is kept.
             EXPECT_EQ(firstEmitter(fx).track("EMRATE.RATE")->keys, (std::vector<Key>{{0.0f, 1.0f}}));
         }},
        {"NUM_KEYS never sizes anything: a huge count reads the keys present",
         oneEmitter({"FX_INFO_EMRATE_DATA", "RATE", "FX_INTERP_DATA", "LOOPED: 0", "NUM_KEYS: 2147483647",
                     "K", "T: 0", "V: 1"}),
         [](const FxSystem& fx) {
             EXPECT_EQ(firstEmitter(fx).track("EMRATE.RATE")->keys, (std::vector<Key>{{0.0f, 1.0f}}));
         }},
        {"a MATRIX fills rows in order; a short one keeps identity entries",
         oneEmitter({"MATRIX: 2 0 0  0 3 0"}),
         [](const FxSystem& fx) {
             // The twelve numbers fill four rows of three in order, and the double blank is just a
             // separator. Row 2 keeps its identity value and row 3, which starts at zero, keeps
             // zero.
             const auto& m = firstEmitter(fx).matrix;
             EXPECT_EQ(m[0], (std::array<float, 3>{2, 0, 0}));
             EXPECT_EQ(m[1], (std::array<float, 3>{0, 3, 0}));
             EXPECT_EQ(m[2], (std::array<float, 3>{0, 0, 1}));
             EXPECT_EQ(m[3], (std::array<float, 3>{0, 0, 0}));
         }},
        {"a broken MATRIX item becomes 0 and ends the reading",
         oneEmitter({"MATRIX: 5 6 x 7 8 9 1 1 1 4 4 4"}),
         [](const FxSystem& fx) {
             const auto& m = firstEmitter(fx).matrix;
             // "x" becomes 0 in row 0, and every later number is ignored, so rows 1 and 3 keep
             // their defaults.
             EXPECT_EQ(m[0], (std::array<float, 3>{5, 6, 0}));
             EXPECT_EQ(m[1], (std::array<float, 3>{0, 1, 0}));
             EXPECT_EQ(m[3], (std::array<float, 3>{0, 0, 0}));
         }},
        {"numbers are decimal only: hex reads its leading 0, inf and nan are no numbers",
         {"FX_SYSTEM_DATA", "NAME: a", "LENGTH: 0x10", "CULLDIST: inf", "FX_SYSTEM_DATA", "NAME: b",
          "LENGTH: nan", "CULLDIST: 1e99", "PLAYMODE: 99999999999", "FX_SYSTEM_DATA", "NAME: c",
          "LENGTH: 2.5e1s", "CULLDIST: -.5"},
         [](const FxSystem& fx) {
             // "0x10" reads as 0 and is raised to 0.01, and "inf" is rejected, so the cull
             // distance keeps its 50.
             EXPECT_EQ(fx.findEffect("a")->length, 0.01f);
             EXPECT_EQ(fx.findEffect("a")->cullDistance, 50.0f);
             // "nan", "1e99" (out of float range) and an integer too large for 32 bits are all
             // rejected, leaving length 1, cull distance 50 and no looping.
             EXPECT_EQ(fx.findEffect("b")->length, 1.0f);
             EXPECT_EQ(fx.findEffect("b")->cullDistance, 50.0f);
             EXPECT_FALSE(fx.findEffect("b")->looping);
             // "2.5e1s" reads its exponent and ignores the trailing "s", giving 25. "-.5" is read
             // as written, so a negative cull distance is kept.
             EXPECT_EQ(fx.findEffect("c")->length, 25.0f);
             EXPECT_EQ(fx.findEffect("c")->cullDistance, -0.5f);
         }},
        {"a block with a broken count or key is dropped and parsing goes on",
         oneEmitter({"FX_INFO_EMRATE_DATA", "RATE", "FX_INTERP_DATA", "LOOPED: 0", "NUM_KEYS: many",
                     "TEXTURE: a", "LIFE", "FX_INTERP_DATA", "LOOPED: 0", "NUM_KEYS: -1", "TEXTURE: b",
                     "SPEED", "FX_INTERP_DATA", "LOOPED: 0", "NUM_KEYS: 2", "K", "T: 0", "V: oops",
                     "TEXTURE: c"}),
         [](const FxSystem& fx) {
             // "many", -1 and "oops" each drop their block, yet the TEXTURE lines after them are
             // still read, ending at "c".
             const auto& e = firstEmitter(fx);
             EXPECT_TRUE(e.tracks.empty());
             EXPECT_EQ(e.texture, "c");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(loaded(c.lines));
    }
}

TEST(FxProject, TrackSampling) {
    // Both tracks ramp from 0 at t=0 to 10 at t=1. The looped one wraps time by the last key's
    // time, so 2.5 samples as 0.5, giving 5, while the plain one holds 10.
    FxSystem::Track looped{{{0, 0}, {1, 10}}, true};
    FxSystem::Track plain{{{0, 0}, {1, 10}}, false};
    FxSystem::Track equal{{{0, 1}, {1, 2}, {1, 5}, {2, 7}}, false};
    struct Case {
        const FxSystem::Track& track;
        float t;
        float expected;
    } cases[] = {
        {looped, 2.5f, 5.0f},
        {plain, 2.5f, 10.0f},
        {looped, -1.0f, 0.0f},
        {plain, -1.0f, 0.0f},
        {plain, 0.25f, 2.5f},
        {equal, 1.0f, 2.0f}, // the first key at or after t interpolates from its predecessor
        {equal, 1.5f, 6.0f},
        {FxSystem::Track{}, 3.0f, 0.0f},
        {FxSystem::Track::constant(4.0f), 9.0f, 4.0f},
        {FxSystem::Track::ramp(2.0f, 4.0f), 0.5f, 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.track.sample(c.t), c.expected) << c.t;
    // Two keys at the same time: the later one's value is taken.
    FxSystem::Track step{{{0, 1}, {0, 3}}, false};
    // At 0 the first key at or after t is the first key and has no predecessor, so its own value 1
    // is returned.
    EXPECT_EQ(step.sample(0.0f), 1.0f);
    // Past the last key the last value, 3, is held.
    EXPECT_EQ(step.sample(0.5f), 3.0f);
}

TEST(FxProject, AWrittenFileReadsBack) {
    using namespace TestSupport;
    // The last three of the twelve matrix numbers become row 3, and blend id 2 reads back as
    // additive.
    FxpEmitter glow{"glow", "fx_spark", 2, std::array<float, 12>{0, 1, 0, -1, 0, 0, 0, 0, 1, 0.5f, 0, 2}, {}};
    glow.tracks = {{"EMRATE", "RATE", false, {{0, 30}, {1.5f, 10}}},
                   {"COLOUR", "RED", true, {{0, 255}}},
                   {"COLOUR", "BLUE", false, {}}};
    // The second effect is written with playmode 1 and no emitters, and is still loaded as an
    // effect of its own.
    const std::string text =
        writeEffectFile({{"FXP002", 1.5f, 2, 40.0f, {glow, FxpEmitter{"dust", "", 5, {}, {}}}},
                         {"Other", 0.25f, 1, 50.0f, {}}});
    FxSystem fx;
    EXPECT_TRUE(fx.loadProject(text));
    ASSERT_EQ(fx.effects.size(), 2u);
    const FxSystem::Effect& effect = *fx.findEffect("fxp002");
    EXPECT_EQ(effect.name, "FXP002");
    EXPECT_EQ(effect.length, 1.5f);
    EXPECT_TRUE(effect.looping);
    EXPECT_EQ(effect.cullDistance, 40.0f);
    ASSERT_EQ(effect.emitters.size(), 2u);
    const FxSystem::Emitter& e = effect.emitters[0];
    EXPECT_TRUE(e.additive);
    EXPECT_EQ(e.matrix[3], (std::array<float, 3>{0.5f, 0, 2}));
    EXPECT_EQ(e.track("EMRATE.RATE")->keys, (std::vector<Key>{{0, 30}, {1.5f, 10}}));
    EXPECT_TRUE(e.track("COLOUR.RED")->looped);
    // A track written with no keys reads back as present and empty.
    EXPECT_TRUE(e.track("COLOUR.BLUE")->keys.empty());
    // The "dust" emitter's blend id 5 is not additive.
    EXPECT_FALSE(effect.emitters[1].additive);
    EXPECT_EQ(fx.findEffect("other")->length, 0.25f);
}

TEST(FxProject, TrimRemovesEveryBlankKind) {
    // Space, tab, vertical tab, form feed, CR and LF are all stripped from both ends, while the
    // inner blank stays.
    EXPECT_EQ(FxSystem::trim(" \t\v\f\r\nab c\r\n"), "ab c");
    EXPECT_EQ(FxSystem::trim(" \r "), "");
}

} // namespace
