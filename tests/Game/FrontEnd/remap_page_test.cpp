/*
 * Tests the remapping page: cursor movement over two columns of eleven action rows (0–10 and
 * 11–21) plus the OK and Cancel buttons, capturing a key or pad button into the settings tables,
 * taking a captured code away from other actions, the keyboard snapshot that Cancel restores, and
 * the drawing of labels, keys, buttons and the capture blink. RemapPage wires settings and option
 * words into SampleFrontend and enters the page. Tests set remapRow directly, call captureOn, then
 * bindKey or bindPadButton, and read the tables back through entry. A capture has to be started by
 * Accept before either bind call takes anything.
 */
#include "Game/Saves/game_settings.h"
#include "tests/Game/FrontEnd/frontend_fixture.h"

#include <gmock/gmock.h>

namespace {

using namespace FrontendTests;
using Game::Frontend;
using testing::Contains;
using testing::Not;

// The remapRow values of the two buttons, numbered after the 22 action rows.
constexpr int32_t kOk = 22, kCancel = 23;

// The code of an action's slot in a binding table (slot 0 of the 38 actions, then slot 1).
int32_t& entry(std::array<int32_t, 76>& table, int32_t action, int32_t slot) {
    return table[static_cast<size_t>(slot * 38 + action)];
}

// The sample front end on the remapping page with settings whose keyboard table holds only what a
// test puts in, W and S on forward and backward, and an empty pad table.
struct RemapPage : SampleFrontend {
    // Both tables are cleared before W and S go in, so every other slot starts at zero. The
    // pointers are set before enterPage because entering takes the keyboard snapshot. padBindings
    // points into settings, so pad captures show up in settings.padBindings.
    void SetUp() override {
        SampleFrontend::SetUp();
        settings.keyBindings.fill(0);
        settings.padBindings.fill(0);
        entry(settings.keyBindings, 14, 0) = 'W';
        entry(settings.keyBindings, 15, 0) = 'S';
        frontend.options = &words;
        frontend.settings = &settings;
        frontend.padBindings = settings.padBindings.data();
        frontend.enterPage(Frontend::ControlsPage);
    }
    // Every input these tests send returns action kind 0, even the ones that leave the page.
    void press(int32_t input) { EXPECT_EQ(frontend.handleInput(input).kind, 0); }
    // Selects the row and starts a capture on it.
    void captureOn(int32_t row) {
        frontend.remapRow = row;
        press(Frontend::Accept);
        // An ASSERT inside a helper only returns from the helper. The failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(frontend.waitingForBinding) << "row " << row;
    }
    std::string bindKey(int32_t code) {
        // Returns the text logOf collects while the bind runs, such as "menu: MFWD bound to
        // KEYC\n", or "" when nothing is bound.
        return logOf([&] { frontend.bindKey(code); });
    }
    std::vector<Renderer::UiQuad> drawn() {
        std::vector<Renderer::UiQuad> quads;
        frontend.draw(quads);
        return quads;
    }

    Game::OptionsBlock words = Game::defaultOptionsBlock();
    Game::GameSettings settings;
};

// The glyphs at height y that start within [x0, x1), as text.
std::string textIn(const std::vector<Glyph>& glyphs, float y, float x0, float x1) {
    std::string text;
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - y) < 1e-5f && g.x >= x0 - 1e-5f && g.x < x1)
            text += g.c;
    return text;
}

std::vector<Glyph> glyphsIn(const std::vector<Glyph>& glyphs, float y, float x0, float x1) {
    std::vector<Glyph> found;
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - y) < 1e-5f && g.x >= x0 - 1e-5f && g.x < x1)
            found.push_back(g);
    return found;
}

// Both columns share heights. Rows 0–10 use k = row + 1 and rows 11–21 use k = row - 10. Row 0
// gives 0.2 + 0.6 / 11 ≈ 0.2545, and rows 10 and 21 both give k = 11 and so 0.8.
float rowY(int32_t row) {
    const int32_t k = row <= 10 ? row + 1 : row - 10;
    return 0.2f + static_cast<float>(k) * 0.6f / 11.0f;
}

TEST_F(RemapPage, EnteringTakesTheSnapshotAndPutsTheCursorOnTheFirstRow) {
    // Stale state is set up first (a row, a waiting capture and an extra Q), so that entering the
    // page is shown to reset the first two and to snapshot the Q.
    frontend.remapRow = 7;
    frontend.waitingForBinding = true;
    entry(settings.keyBindings, 1, 1) = 'Q';
    frontend.enterPage(Frontend::ControlsPage);
    EXPECT_EQ(frontend.remapRow, 0);
    EXPECT_FALSE(frontend.waitingForBinding);
    EXPECT_EQ(frontend.remapSnapshot, settings.keyBindings);
    EXPECT_EQ(frontend.cursor.count, 1) << "the shared list cursor is a one-row list here";
}

TEST_F(RemapPage, CursorMovesThroughTheColumnsAndButtons) {
    struct Case {
        int32_t from, input, to;
    };
    // Up from the top of a column wraps to that column's button (0 to OK, 11 to Cancel), and Down
    // from the bottom does the same. The buttons lead back to row 0 or 11 going down, and to row
    // 10 or 21 going up. Left and Right jump 11 rows between columns, as in 5 and 16, and swap
    // between the two buttons.
    for (const Case& c : {Case{0, Frontend::Up, kOk},         Case{11, Frontend::Up, kCancel},
                          Case{5, Frontend::Up, 4},           Case{15, Frontend::Up, 14},
                          Case{10, Frontend::Down, kOk},      Case{21, Frontend::Down, kCancel},
                          Case{3, Frontend::Down, 4},         Case{kOk, Frontend::Down, 0},
                          Case{kCancel, Frontend::Down, 11},  Case{kOk, Frontend::Up, 10},
                          Case{kCancel, Frontend::Up, 21},    Case{5, Frontend::Left, 16},
                          Case{5, Frontend::Right, 16},       Case{16, Frontend::Left, 5},
                          Case{16, Frontend::Right, 5},       Case{10, Frontend::Right, 21},
                          Case{kOk, Frontend::Left, kCancel}, Case{kOk, Frontend::Right, kCancel},
                          Case{kCancel, Frontend::Left, kOk}, Case{kCancel, Frontend::Right, kOk}}) {
        frontend.remapRow = c.from;
        press(c.input);
        EXPECT_EQ(frontend.remapRow, c.to) << "input " << c.input << " from row " << c.from;
        EXPECT_EQ(frontend.page, Frontend::ControlsPage);
    }

    // While a capture waits, no menu input does anything, back included.
    captureOn(3);
    for (int32_t input :
         {Frontend::Up, Frontend::Down, Frontend::Left, Frontend::Right, Frontend::Accept, Frontend::Back}) {
        press(input);
        EXPECT_EQ(frontend.remapRow, 3);
        EXPECT_TRUE(frontend.waitingForBinding);
        EXPECT_EQ(frontend.page, Frontend::ControlsPage);
    }
}

TEST_F(RemapPage, AcceptAndBackLeaveForTheControlsPage) {
    // Accept on PAUSE neither starts a capture nor leaves the page.
    frontend.remapRow = 10; // PAUSE
    press(Frontend::Accept);
    EXPECT_FALSE(frontend.waitingForBinding);
    EXPECT_EQ(frontend.page, Frontend::ControlsPage);

    struct Case {
        int32_t row, input;
    };
    // OK with Accept, Back on any row, and Cancel with either input all leave for page 15, whose
    // four-row cursor starts at 0.
    for (const Case& c : {Case{kOk, Frontend::Accept}, Case{0, Frontend::Back}, Case{kCancel, Frontend::Back},
                          Case{kCancel, Frontend::Accept}}) {
        // Re-entering is needed because the previous case left the page.
        frontend.enterPage(Frontend::ControlsPage);
        frontend.remapRow = c.row;
        press(c.input);
        EXPECT_EQ(frontend.page, 15) << "row " << c.row << " input " << c.input;
        EXPECT_EQ(frontend.cursor.selected, 0);
        EXPECT_EQ(frontend.cursor.count, 4);
    }
}

// Each case starts from the given slots of the row's action and of one other action, binds a code
// and looks at the slots afterwards.
TEST_F(RemapPage, BindingKeepsTheTwoNewestCodesAndTakesThemFromOtherActions) {
    struct Case {
        const char* what;
        int32_t row, action;
        std::array<int32_t, 2> before;
        int32_t other;
        std::array<int32_t, 2> otherBefore;
        int32_t code;
        std::array<int32_t, 2> after;
        std::array<int32_t, 2> otherAfter;
        const char* line;
    };
    // The new code always lands in slot 1, and slot 1's old code moves to slot 0 only when slot 1
    // was occupied: {A, B} plus C gives {B, C}, while {A, 0} plus C gives {A, C}. A code already
    // held changes nothing. A code held by another action is cleared only from that action's slot.
    // Codes with no name still bind and log an empty name.
    const Case cases[] = {
        {"two slots", 0, 14, {'A', 'B'}, 1, {0, 0}, 'C', {'B', 'C'}, {0, 0}, "menu: MFWD bound to KEYC\n"},
        {"one slot", 0, 14, {'A', 0}, 1, {0, 0}, 'C', {'A', 'C'}, {0, 0}, "menu: MFWD bound to KEYC\n"},
        {"taken from slot 0",
         0,
         14,
         {'A', 0},
         1,
         {'C', 'Q'},
         'C',
         {'A', 'C'},
         {0, 'Q'},
         "menu: MFWD bound to KEYC\n"},
        {"taken from slot 1",
         0,
         14,
         {'A', 0},
         1,
         {'Q', 'C'},
         'C',
         {'A', 'C'},
         {'Q', 0},
         "menu: MFWD bound to KEYC\n"},
        {"already held", 0, 14, {'A', 'B'}, 1, {0, 0}, 'A', {'A', 'B'}, {0, 0}, "menu: MFWD bound to KEYA\n"},
        {"taken from PAUSE",
         6,
         1,
         {0, 0},
         20,
         {'P', 0},
         'P',
         {0, 'P'},
         {0, 0},
         "menu: LOOKB bound to KEYP\n"},
        {"a mouse button",
         1,
         15,
         {'S', 0},
         6,
         {10000, 0},
         10000,
         {'S', 10000},
         {0, 0},
         "menu: MBACK bound to PCLMB\n"},
        {"a wheel step",
         16,
         36,
         {0, 0},
         37,
         {0, 0},
         10006,
         {0, 10006},
         {0, 0},
         "menu: INVUP bound to PCMWDN\n"},
        {"a code without a name",
         14,
         0,
         {'E', 0},
         1,
         {0, 0},
         5555,
         {'E', 5555},
         {0, 0},
         "menu: USE bound to \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing each time makes each case start with only its two actions set. The capture has
        // to be restarted because every bind ends it.
        settings.keyBindings.fill(0);
        entry(settings.keyBindings, c.action, 0) = c.before[0];
        entry(settings.keyBindings, c.action, 1) = c.before[1];
        entry(settings.keyBindings, c.other, 0) = c.otherBefore[0];
        entry(settings.keyBindings, c.other, 1) = c.otherBefore[1];
        captureOn(c.row);
        const std::string log = bindKey(c.code);
        EXPECT_FALSE(frontend.waitingForBinding);
        EXPECT_EQ(entry(settings.keyBindings, c.action, 0), c.after[0]);
        EXPECT_EQ(entry(settings.keyBindings, c.action, 1), c.after[1]);
        EXPECT_EQ(entry(settings.keyBindings, c.other, 0), c.otherAfter[0]);
        EXPECT_EQ(entry(settings.keyBindings, c.other, 1), c.otherAfter[1]);
        EXPECT_EQ(log, c.line);
    }
}

TEST_F(RemapPage, SprintAndSecondActionCarryTheirFollowers) {
    entry(settings.keyBindings, 23, 1) = 1046; // left shift
    captureOn(4);                              // SPRINT
    // SPRINT's follower, action 25, ends up with both of SPRINT's slots, {1046, 'X'}, rather than
    // only the new code.
    EXPECT_EQ(bindKey('X'), "menu: SPRINT bound to KEYX\n");
    EXPECT_EQ(entry(settings.keyBindings, 25, 0), 1046);
    EXPECT_EQ(entry(settings.keyBindings, 25, 1), 'X');

    captureOn(12); // ACTION2
    bindKey(10002);
    // ACTION2's followers both get its slots {0, 10002}.
    for (int32_t follower : {27, 28}) {
        EXPECT_EQ(entry(settings.keyBindings, follower, 0), 0) << follower;
        EXPECT_EQ(entry(settings.keyBindings, follower, 1), 10002) << follower;
    }
}

TEST_F(RemapPage, CapturesThatEndWithoutBinding) {
    // Copies taken before all three ways of ending a capture. The final comparisons show that none
    // of them changed either table.
    const std::array<int32_t, 76> keys = settings.keyBindings;
    const std::array<int32_t, 76> pads = settings.padBindings;

    captureOn(0);
    // Code 1000 ends the capture without binding or logging, and the cursor stays on the row.
    EXPECT_EQ(bindKey(1000), "") << "Escape ends the capture";
    EXPECT_FALSE(frontend.waitingForBinding);
    EXPECT_EQ(frontend.remapRow, 0);
    EXPECT_EQ(frontend.page, Frontend::ControlsPage);

    captureOn(0);
    // Pad bits 0 end the capture the same way.
    EXPECT_EQ(logOf([&] { frontend.bindPadButton(0); }), "");
    EXPECT_FALSE(frontend.waitingForBinding);

    // Without a capture codes and bits are not taken.
    EXPECT_EQ(bindKey('K'), "");
    EXPECT_EQ(logOf([&] { frontend.bindPadButton(0x40); }), "");

    // Without a pad table a pad button only ends the capture.
    frontend.padBindings = nullptr;
    captureOn(0);
    EXPECT_EQ(logOf([&] { frontend.bindPadButton(0x40); }), "");
    EXPECT_FALSE(frontend.waitingForBinding);
    EXPECT_EQ(settings.keyBindings, keys);
    EXPECT_EQ(settings.padBindings, pads);
}

TEST_F(RemapPage, PadButtonsGoToThePadTableAndCancelRestoresOnlyTheKeys) {
    // This is the snapshot taken on entering the page in SetUp. Cancel must bring the keyboard
    // table back to it.
    const std::array<int32_t, 76> snapshot = settings.keyBindings;
    captureOn(0);
    bindKey('Q');
    captureOn(14); // USE
    // Pad bits follow the same slot rule as keys. The first, 0x40, goes into slot 1, and the
    // second pushes it to slot 0.
    EXPECT_EQ(logOf([&] { frontend.bindPadButton(0x40); }), "menu: USE bound to pad bit 0x40\n");
    EXPECT_EQ(entry(settings.padBindings, 0, 1), 0x40);
    captureOn(14);
    EXPECT_EQ(logOf([&] { frontend.bindPadButton(0x8000); }), "menu: USE bound to pad bit 0x8000\n");
    EXPECT_EQ(entry(settings.padBindings, 0, 0), 0x40);
    EXPECT_EQ(entry(settings.padBindings, 0, 1), 0x8000);
    EXPECT_EQ(entry(settings.keyBindings, 14, 1), 'Q') << "the pad leaves the keyboard table alone";

    frontend.remapRow = kCancel;
    press(Frontend::Accept);
    EXPECT_EQ(frontend.page, 15);
    EXPECT_EQ(settings.keyBindings, snapshot);
    EXPECT_EQ(entry(settings.padBindings, 0, 1), 0x8000) << "the pad binding stays";

    // OK keeps the changes.
    frontend.enterPage(Frontend::ControlsPage);
    captureOn(0);
    bindKey('Q');
    frontend.remapRow = kOk;
    press(Frontend::Accept);
    EXPECT_EQ(entry(settings.keyBindings, 14, 1), 'Q');
}

TEST_F(RemapPage, WithoutSettingsNoCaptureStartsAndNoKeysAreDrawn) {
    // With no settings, Accept starts no capture. The labels are still drawn, and Cancel still
    // leaves.
    frontend.settings = nullptr;
    frontend.enterPage(Frontend::ControlsPage);
    press(Frontend::Accept);
    EXPECT_FALSE(frontend.waitingForBinding);
    const auto glyphs = glyphsOf(drawn());
    EXPECT_EQ(textIn(glyphs, rowY(0), 0.02f, 0.5f), "FORWARD");
    EXPECT_EQ(textIn(glyphs, rowY(1), 0.02f, 0.5f), "BACKWARD");

    // Cancel has no table to restore.
    frontend.remapRow = kCancel;
    press(Frontend::Accept);
    EXPECT_EQ(frontend.page, 15);
}

TEST_F(RemapPage, PageLayout) {
    entry(settings.keyBindings, 14, 1) = 10000;
    entry(settings.keyBindings, 20, 0) = 1000; // PAUSE on Escape
    entry(settings.keyBindings, 35, 1) = 'D';
    auto quads = drawn();
    auto glyphs = glyphsOf(quads);
    // The row text scale 0.75 * 7 / 15 = 0.35 across and 7 / 15 high.
    const float rowScaleX = 0.75f * 7.0f / 15.0f;

    // Labels: the left column at 0.025 from 0.2545 down to 0.8, the right one at 0.525.
    struct Label {
        int32_t row;
        float x, y;
        const char* text;
    };
    for (const Label& l : {Label{0, 0.025f, 0.2545454f, "FORWARD"}, Label{11, 0.525f, 0.2545454f, "ATTACK"},
                           Label{10, 0.025f, 0.8f, "PAUSE"}, Label{21, 0.525f, 0.8f, "ITEM4"}}) {
        const auto label = glyphsIn(glyphs, l.y, l.x, l.x + 0.17f);
        ASSERT_FALSE(label.empty()) << l.text;
        EXPECT_NEAR(label.front().x, l.x, 1e-5f) << l.text;
        EXPECT_NEAR(label.front().scaleX, rowScaleX, 1e-5f);
        EXPECT_NEAR(label.front().scaleY, 7.0f / 15.0f, 1e-5f);
        std::string text;
        for (const Glyph& g : label)
            text += g.c;
        EXPECT_EQ(text, l.text);
        EXPECT_EQ(label.front().colour, l.row == 0 ? 0xff000000u : 0xffb4b4b4u) << "row 0 is selected";
    }
    const std::vector<std::string> lines = pictureLines(quads, stores());
    const float barHeight = 0.04f * 7.0f / 15.0f;
    // The selection bar runs from 0.015 to 0.025 + 7 * 0.03 * 0.35 + 0.01 = 0.1085. That is
    // FORWARD's seven glyphs plus a margin. Its height runs from 0.0005 above the row to 0.04 * 7
    // / 15 + 0.005 below it.
    EXPECT_THAT(lines, Contains(plainLine(0.015f, rowY(0) - 0.0005f, 0.025f + 7 * 0.03f * rowScaleX + 0.01f,
                                          rowY(0) + barHeight + 0.005f, "ff969696")));

    // The keys of both slots in grey 180, PAUSE's in grey 100; an empty slot draws nothing.
    struct Key {
        float x, y;
        const char* text;
        uint32_t colour;
    };
    // Slot 0 keys start at 0.205 and slot 1 keys at 0.365, with the right column 0.5 further
    // along. The codes 10000 and 1000 are drawn as MOUSE1 and ESC.
    for (const Key& k : {Key{0.205f, rowY(0), "W", 0xffb4b4b4u}, Key{0.365f, rowY(0), "MOUSE1", 0xffb4b4b4u},
                         Key{0.205f, rowY(1), "S", 0xffb4b4b4u}, Key{0.365f, rowY(1), "", 0},
                         Key{0.205f, rowY(10), "ESC", 0xff646464u}, Key{0.705f, rowY(21), "", 0},
                         Key{0.865f, rowY(21), "D", 0xffb4b4b4u}}) {
        const auto key = glyphsIn(glyphs, k.y, k.x, k.x + 0.15f);
        std::string text;
        for (const Glyph& g : key)
            text += g.c;
        EXPECT_EQ(text, k.text) << "at " << k.x << ", " << k.y;
        if (!key.empty()) {
            EXPECT_NEAR(key.front().x, k.x, 1e-5f);
            EXPECT_NEAR(key.front().scaleY, 7.0f / 15.0f, 1e-5f);
            EXPECT_EQ(key.front().colour, k.colour);
        }
    }

    // OK and cancel centred on 0.4 and 0.6 at y 0.9, OK selected on row 22; no prompt bar.
    const float buttonScaleX = 0.75f * 49.0f / 75.0f;
    frontend.remapRow = kOk;
    quads = drawn();
    glyphs = glyphsOf(quads);
    const auto ok = glyphsIn(glyphs, 0.9f, 0.3f, 0.5f);
    const auto cancel = glyphsIn(glyphs, 0.9f, 0.5f, 0.7f);
    ASSERT_EQ(ok.size(), 2u);
    ASSERT_EQ(cancel.size(), 6u);
    EXPECT_NEAR(ok.front().x, 0.4f - 0.03f * buttonScaleX, 1e-5f);
    EXPECT_NEAR(ok.front().scaleY, 49.0f / 75.0f, 1e-5f);
    EXPECT_EQ(ok.front().colour, 0xff000000u);
    EXPECT_NEAR(cancel.front().x, 0.6f - 3 * 0.03f * buttonScaleX, 1e-5f);
    EXPECT_EQ(cancel.front().colour, 0xffb4b4b4u);
    frontend.remapRow = kCancel;
    glyphs = glyphsOf(drawn());
    EXPECT_EQ(glyphsIn(glyphs, 0.9f, 0.3f, 0.5f).front().colour, 0xffb4b4b4u);
    EXPECT_EQ(glyphsIn(glyphs, 0.9f, 0.5f, 0.7f).front().colour, 0xff000000u);
    // No full-width line from y 0.848 is drawn, and nothing is written at 0.86.
    EXPECT_THAT(pictureLines(quads, stores()), Not(Contains(testing::StartsWith("0 0.848 1 1"))));
    EXPECT_EQ(textAt(glyphs, 0.86f), "");
}

// While a capture waits the row's keys blink between grey 170 and 128 every quarter second and the
// buttons are gone.
TEST_F(RemapPage, CaptureBlinksTheRowsKeysAndHidesTheButtons) {
    captureOn(1);
    struct Case {
        float clock;
        uint32_t colour;
    };
    // With a quarter-second step, 0.1 and 10.6 fall in even steps (0 and 42) and show 0xffaaaaaa.
    // 0.3 and 10.8 fall in odd steps (1 and 43) and show 0xff808080.
    for (const Case& c : {Case{0.1f, 0xffaaaaaau}, Case{0.3f, 0xff808080u}, Case{10.6f, 0xffaaaaaau},
                          Case{10.8f, 0xff808080u}}) {
        frontend.pageClock = c.clock;
        const auto glyphs = glyphsOf(drawn());
        const auto key = glyphsIn(glyphs, rowY(1), 0.205f, 0.3f);
        ASSERT_EQ(key.size(), 1u);
        EXPECT_EQ(key.front().colour, c.colour) << "at " << c.clock;
        EXPECT_EQ(glyphsIn(glyphs, rowY(0), 0.205f, 0.3f).front().colour, 0xffb4b4b4u) << "other rows stay";
        EXPECT_EQ(textAt(glyphs, 0.9f), "");
    }
}

} // namespace
