/*
 * Tests the launcher dialog in three layers. First, buildTemplate's bytes are checked against
 * hand-written expectations and parseTemplate turns them back into a Dialog. Second, dialogProc is
 * driven with its init and command messages through a fixture that owns the displays and the
 * State. Third, DialogView with a DialogLayout is fed keyboard, mouse and close events. After each
 * step the tests read the Dialog's items, selections, focus and endCode, and the State's
 * DisplayChoice is what Play hands back.
 */
#include "Game/Startup/launcher_dialog.h"
#include "Game/Startup/launcher_view.h"

#include <gtest/gtest.h>

using namespace Game::Launcher;
using Game::DisplayChoice;
using Game::DisplayInfo;
using Game::ScreenMode;

namespace {

// Little-endian bytes written out by hand for the expectations.
struct Bytes {
    std::vector<uint8_t> v;
    // Appends the low byte, then the high byte.
    Bytes& u16(uint16_t x) {
        v.push_back(uint8_t(x));
        v.push_back(uint8_t(x >> 8));
        return *this;
    }
    // Writes the low 16 bits first, then the high 16 bits.
    Bytes& u32(uint32_t x) { return u16(uint16_t(x)).u16(uint16_t(x >> 16)); }
    // Each ASCII character becomes one UTF-16 unit, followed by a zero terminator; "Play", for
    // example, gives ten bytes.
    Bytes& wide(const char* ascii) {
        for (const char* c = ascii; *c; ++c)
            u16(uint16_t(*c));
        return u16(0);
    }
};

// An out-of-range slice comes back empty, so a short template fails the comparison instead of
// reading past the vector.
std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t at, size_t length) {
    if (at + length > bytes.size())
        return {};
    return {bytes.begin() + long(at), bytes.begin() + long(at + length)};
}

} // namespace

TEST(LauncherTemplate, BytesAtTheItemOffsets) {
    const std::vector<uint8_t> t = buildTemplate();
    // Header: version 1, 0xFFFF, help 0, WS_EX_APPWINDOW, the style, 8 items, 0, 0, 272 x 195, no
    // menu, default class, title, 8 points, weight 400, not italic, charset 0, typeface.
    Bytes header;
    // The fixed fields up to the 272 by 195 size take 26 bytes and the menu and class words 4
    // more. The title adds 18, the point size, weight and italic-and-charset word 6, and the
    // typeface 28, for 82 in total.
    header.u16(1).u16(0xFFFF).u32(0).u32(0x40000).u32(0x80C818C0).u16(8).u16(0).u16(0).u16(272).u16(195);
    header.u16(0).u16(0).wide("Tavomire").u16(8).u16(400).u16(0).wide("MS Sans Serif");
    ASSERT_EQ(header.v.size(), 82u);
    EXPECT_EQ(slice(t, 0, 82), header.v);
    EXPECT_EQ(slice(t, 82, 2), (std::vector<uint8_t>{0, 0})) << "padding to the first item";

    struct Item {
        size_t offset;
        uint32_t style;
        uint16_t x, y, w, h;
        uint32_t id;
        uint16_t atom;
        const char* text;
    };
    // Each item is 24 fixed bytes, then the 0xFFFF marker and class atom (4 bytes), its text with
    // terminator, and a zero creation-data word. Play at 148, for example, takes 28 + 10 + 2 = 40
    // bytes, so Quit starts at 188. Every offset is a multiple of four, and the all-ones id marks
    // the items without a command.
    const Item items[] = {
        {84, 0x50210003, 77, 121, 172, 33, 1000, 0x85, ""},
        {116, 0x50210003, 77, 154, 172, 74, 1001, 0x85, ""},
        {148, 0x50010001, 220, 8, 42, 24, 1, 0x80, "Play"},
        {188, 0x50010000, 220, 38, 42, 24, 1002, 0x80, "Quit"},
        {228, 0x50000007, 10, 100, 253, 82, 0xFFFFFFFF, 0x80, "Video Settings"},
        {288, 0x50020000, 17, 123, 55, 8, 0xFFFFFFFF, 0x82, "Display Adapter:"},
        {352, 0x50020000, 17, 156, 55, 8, 0xFFFFFFFF, 0x82, "Screen Mode:"},
        {408, 0x5000100E, 10, 9, 16, 14, 0xFFFFFFFF, 0x82, ""},
    };
    for (const Item& item : items) {
        Bytes b;
        b.u32(0).u32(0).u32(item.style).u16(item.x).u16(item.y).u16(item.w).u16(item.h).u32(item.id);
        b.u16(0xFFFF).u16(item.atom).wide(item.text).u16(0);
        EXPECT_EQ(slice(t, item.offset, b.v.size()), b.v) << "item at " << item.offset;
    }
    // The last item, at 408, has empty text and takes 28 + 2 + 2 bytes, so the template ends at
    // 440.
    EXPECT_EQ(t.size(), 440u);
    // Padding before "Quit" (item 3 ends at 186) is zero.
    EXPECT_EQ(slice(t, 186, 2), (std::vector<uint8_t>{0, 0}));
}

TEST(LauncherTemplate, ParsesBackIntoTheDialogModel) {
    // The Video Settings item's all-ones id reads back as -1, and items[7], the last static, is
    // expected to be the banner control.
    std::optional<Dialog> dialog = parseTemplate(buildTemplate());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title, "Tavomire");
    EXPECT_EQ(dialog->fontPoints, 8);
    EXPECT_EQ(dialog->width, 272);
    EXPECT_EQ(dialog->height, 195);
    ASSERT_EQ(dialog->items.size(), 8u);
    EXPECT_EQ(dialog->items[2].text, "Play");
    EXPECT_EQ(dialog->items[4].id, -1);
    EXPECT_EQ(dialog->items[7].classAtom, kStaticClass);
    EXPECT_EQ(dialog->bannerControl(), &dialog->items[7]);

    // Every cut of the template is refused without reading past it.
    const std::vector<uint8_t> full = buildTemplate();
    // Every prefix shorter than the full 440 bytes, from empty upward, must be refused.
    for (size_t size = 0; size < full.size(); ++size)
        EXPECT_FALSE(parseTemplate(std::span(full.data(), size))) << size;
}

TEST(LauncherTemplate, AddDialogItemAlignsAndConvertsText) {
    // The vector starts three bytes long, so one zero pads it to four before the item. An x of -1
    // is written as 0xFFFF. The two-byte UTF-8 character becomes 0xE9 and the four-byte one the
    // surrogate pair 0xD83D 0xDE00, followed by the text terminator and the creation-data word.
    std::vector<uint8_t> t = {1, 2, 3};
    addDialogItem(t, 0x10, -1, 2, 3, 4, 7, kButtonClass, "\xC3\xA9\xF0\x9F\x98\x80"); // U+00E9, U+1F600
    Bytes b;
    b.v = {1, 2, 3, 0};
    b.u32(0).u32(0).u32(0x10).u16(0xFFFF).u16(2).u16(3).u16(4).u32(7).u16(0xFFFF).u16(0x80);
    b.u16(0xE9).u16(0xD83D).u16(0xDE00).u16(0).u16(0);
    EXPECT_EQ(t, b.v);
}

namespace {

// The dialog model after its init message, on displays of our choosing.
struct Launcher {
    // The State points at this object's own displays vector, so a Launcher must stay where it was
    // built; a copy's state would still point at the original's list. Init receives the State
    // through the last parameter and is expected to return false.
    explicit Launcher(std::vector<DisplayInfo> list, DisplayChoice choice = {}) : displays(std::move(list)) {
        dialog = *parseTemplate(buildTemplate());
        state.displays = &displays;
        state.choice = choice;
        EXPECT_FALSE(dialogProc(dialog, kInitDialog, 0, reinterpret_cast<intptr_t>(&state)));
    }
    // What the user does: the selection changes, then the notification.
    void pick(int32_t box, int32_t index) {
        dialog.item(box)->selection = index;
        EXPECT_TRUE(dialogProc(dialog, kCommand, commandParam(box, kSelectionChange), 0));
    }
    // Sends a command with the given notification, a click by default, and returns whether
    // dialogProc handled it.
    bool command(int32_t id, uint16_t notification = kClicked) {
        return dialogProc(dialog, kCommand, commandParam(id, notification), 0);
    }
    // An empty string stands for no selection in the mode box.
    std::string selectedMode() {
        const DialogItem* box = dialog.item(kModeBox);
        return box->selection < 0 ? "" : box->entries[size_t(box->selection)];
    }

    std::vector<DisplayInfo> displays;
    Dialog dialog;
    State state;
};

// Each size appears twice, at refresh rates 60 and 75, both 32 bits deep, giving the dialog
// duplicates to merge.
std::vector<ScreenMode> modes(std::initializer_list<std::array<uint32_t, 2>> sizes) {
    std::vector<ScreenMode> out;
    for (auto [w, h] : sizes) {
        out.push_back({w, h, 32, 60});
        out.push_back({w, h, 32, 75});
    }
    return out;
}

// The second display lists its sizes in descending order, and the third has an empty second name;
// the init test relies on both.
std::vector<DisplayInfo> threeDisplays() {
    return {{1, "Card", "Left", modes({{800, 600}, {1024, 768}, {1280, 1024}})},
            {2, "Card", "Right", modes({{1024, 768}, {800, 600}})},
            {3, "Other", "", modes({{640, 480}, {1920, 1080}})}};
}

} // namespace

TEST(LauncherDialog, InitFillsBothBoxesAndFocusesTheAdapter) {
    // The saved choice names display 1 with mode index 0 but a size of 1024 by 768. The mode box
    // lists display 1's two sizes once each in ascending order. The selection follows the saved
    // size rather than the index, so modeIndex becomes 1.
    Launcher l(threeDisplays(), {1, 0, 1024, 768, 32});
    const DialogItem* adapters = l.dialog.item(kAdapterBox);
    EXPECT_EQ(adapters->entries, (std::vector<std::string>{"Card - Left", "Card - Right", "Other"}));
    EXPECT_EQ(adapters->entryData, (std::vector<intptr_t>{0, 1, 2}));
    EXPECT_EQ(adapters->selection, 1);
    EXPECT_EQ(l.dialog.item(kModeBox)->entries,
              (std::vector<std::string>{"800 x 600 x 32 ( Fullscreen )", "1024 x 768 x 32 ( Fullscreen )"}));
    EXPECT_EQ(l.selectedMode(), "1024 x 768 x 32 ( Fullscreen )");
    EXPECT_EQ(l.state.choice.modeIndex, 1);
    EXPECT_EQ(l.dialog.items[l.dialog.focus].id, kAdapterBox);
    EXPECT_EQ(l.dialog.bannerControl()->image, nullptr);
}

TEST(LauncherDialog, SavedDisplayOutsideTheListSelectsTheFirst) {
    std::vector<DisplayInfo> two = threeDisplays();
    two.pop_back();
    // Display 5 is not among the two, so the first display and its first mode, 800 by 600, are
    // chosen. Play ends the dialog with code 1.
    Launcher l(two, {5, -1, 800, 600, 32});
    EXPECT_EQ(l.dialog.item(kAdapterBox)->selection, 0);
    EXPECT_TRUE(l.command(kPlayButton));
    EXPECT_EQ(l.dialog.endCode, 1);
    EXPECT_EQ(l.state.choice.displayIndex, 0);
    EXPECT_EQ(l.state.choice.modeIndex, 0);
}

TEST(LauncherDialog, AdapterSwitchFallsBackAndComesBack) {
    Launcher l(threeDisplays());
    // While the box shows a fallback, the choice keeps the size the user last picked. The fallback
    // is 800 by 600 when the display has it, else the display's first mode. Play then writes the
    // shown mode into the choice, as the final tuple checks.
    l.pick(kModeBox, 2); // 1280 x 1024 on the first display
    EXPECT_EQ(l.state.choice.width, 1280u);
    l.pick(kAdapterBox, 1); // no 1280 x 1024 there: 800 x 600 x 32
    EXPECT_EQ(l.selectedMode(), "800 x 600 x 32 ( Fullscreen )");
    EXPECT_EQ(l.state.choice.width, 1280u) << "the size the user picked is kept";
    l.pick(kAdapterBox, 0); // back: the earlier mode
    EXPECT_EQ(l.selectedMode(), "1280 x 1024 x 32 ( Fullscreen )");
    l.pick(kAdapterBox, 2); // neither 1280 x 1024 nor 800 x 600: the first mode
    EXPECT_EQ(l.selectedMode(), "640 x 480 x 32 ( Fullscreen )");
    EXPECT_TRUE(l.command(kPlayButton));
    EXPECT_EQ(l.dialog.endCode, 1);
    const DisplayChoice& c = l.state.choice;
    EXPECT_EQ(std::tuple(c.displayIndex, c.modeIndex, c.width, c.height, c.bitsPerPixel),
              std::tuple(2, 0, 640u, 480u, 32u));
}

TEST(LauncherDialog, SwitchThenPlayReturnsTheFallbackMode) {
    // Starting from a saved 1280 by 1024 on display 0, switching to display 1 falls back to 800 by
    // 600. Play stores that size, not the saved one.
    Launcher l(threeDisplays(), {0, 2, 1280, 1024, 32});
    l.pick(kAdapterBox, 1);
    EXPECT_TRUE(l.command(kPlayButton));
    EXPECT_EQ(l.state.choice.displayIndex, 1);
    EXPECT_EQ(std::tuple(l.state.choice.width, l.state.choice.height), std::tuple(800u, 600u));
}

TEST(LauncherDialog, EmptyDisplayListPlaysThePassedChoiceOnDisplayZero) {
    // With no displays, both boxes stay empty and Play keeps the passed mode index, size and
    // depth, resetting only the display index to 0.
    Launcher l({}, {3, 4, 1024, 768, 16});
    EXPECT_TRUE(l.dialog.item(kAdapterBox)->entries.empty());
    EXPECT_TRUE(l.dialog.item(kModeBox)->entries.empty());
    EXPECT_TRUE(l.command(kPlayButton));
    const DisplayChoice& c = l.state.choice;
    EXPECT_EQ(std::tuple(c.displayIndex, c.modeIndex, c.width, c.height, c.bitsPerPixel),
              std::tuple(0, 4, 1024u, 768u, 16u));
}

TEST(LauncherDialog, QuitCancelAndOtherCommands) {
    struct Case {
        const char* what;
        int32_t id;
        uint16_t notification;
        bool handled;
        std::optional<intptr_t> end;
    };
    // Quit needs a click notification, while cancel ends with code 0 whatever the notification.
    // Play with a non-click notification is left unhandled and sets no end code.
    const Case cases[] = {
        {"Quit clicked", kQuitButton, kClicked, true, 0},
        {"cancel, any notification", kCancel, 5, true, 0},
        {"Play with another notification", kPlayButton, 5, false, std::nullopt},
        {"Quit with another notification", kQuitButton, 1, false, std::nullopt},
        {"unknown control", 4242, kClicked, false, std::nullopt},
        {"adapter box, other notification", kAdapterBox, 3, false, std::nullopt},
    };
    for (const Case& c : cases) {
        Launcher l(threeDisplays());
        EXPECT_EQ(l.command(c.id, c.notification), c.handled) << c.what;
        EXPECT_EQ(l.dialog.endCode, c.end) << c.what;
    }
    Launcher l(threeDisplays());
    EXPECT_FALSE(dialogProc(l.dialog, 0x0200, 0, 0)) << "other messages are not handled";
}

TEST(LauncherDialog, BannerGoesToTheLastBitmapStatic) {
    // A 2 by 1 all-white picture. After init, the banner pointer is expected on items[7], the last
    // bitmap static.
    Game::RgbaPicture picture{2, 1, std::vector<uint8_t>(8, 255)};
    Dialog dialog = *parseTemplate(buildTemplate());
    std::vector<DisplayInfo> none;
    State state;
    state.displays = &none;
    state.banner = &picture;
    dialogProc(dialog, kInitDialog, 0, reinterpret_cast<intptr_t>(&state));
    EXPECT_EQ(dialog.items[7].image, &picture);
}

namespace {

// Builds a key-down event with the given key code and modifiers.
Engine::Event key(uint32_t code, uint16_t mod = 0) {
    Engine::Event e;
    e.type = Engine::EventType::KeyDown;
    e.key.key = code;
    e.key.mod = mod;
    e.key.down = true;
    return e;
}

// Places a button-1 event at the rectangle's centre, moved down by dy pixels.
Engine::Event mouse(Engine::EventType type, const PixelRect& r, int dy = 0) {
    Engine::Event e;
    e.type = type;
    e.button.button = 1;
    e.button.x = float(r.x + r.width / 2);
    e.button.y = float(r.y + r.height / 2 + dy);
    return e;
}

} // namespace

TEST(LauncherView, KeyboardDrivesTheDialog) {
    namespace K = Engine::Keycode;
    {
        Launcher l(threeDisplays());
        // LayoutFromBaseUnits traces how these three numbers scale the template into pixels.
        DialogLayout layout(l.dialog, 6, 13, 13);
        DialogView view(l.dialog, layout);
        // Down on the focused adapter box selects the next display and updates the choice at once.
        view.handle(key(K::Down)); // the adapter box has the focus
        EXPECT_EQ(l.state.choice.displayIndex, 1);
        view.handle(key(K::Tab));
        EXPECT_EQ(l.dialog.items[l.dialog.focus].id, kModeBox);
        // Display 1 lists sizes 800 and 1024 wide, so after two Downs the width is 1024 and PageUp
        // returns to 800.
        view.handle(key(K::Down));
        view.handle(key(K::Down)); // past the end: stays on the last
        EXPECT_EQ(l.state.choice.width, 1024u);
        view.handle(key(K::PageUp));
        EXPECT_EQ(l.state.choice.width, 800u);
        view.handle(key(K::Tab, Engine::Keymod::Shift));
        EXPECT_EQ(l.dialog.items[l.dialog.focus].id, kAdapterBox);
        for (int i = 0; i < 3; ++i)
            view.handle(key(K::Tab)); // mode box, Play, Quit
        EXPECT_EQ(l.dialog.items[l.dialog.focus].id, kQuitButton);
        view.handle(key(K::Tab)); // statics and the group box are skipped
        EXPECT_EQ(l.dialog.items[l.dialog.focus].id, kAdapterBox);
        // Return with focus on the adapter box acts as Play, committing display 1 at 800 wide.
        view.handle(key(K::Return));
        EXPECT_EQ(l.dialog.endCode, 1) << "Enter is Play";
        EXPECT_EQ(std::tuple(l.state.choice.displayIndex, l.state.choice.width), std::tuple(1, 800u));
    }
    {
        Launcher l(threeDisplays());
        DialogLayout layout(l.dialog, 6, 13, 13);
        DialogView view(l.dialog, layout);
        view.handle(key(K::Escape));
        EXPECT_EQ(l.dialog.endCode, 0) << "Escape is Quit";
    }
    {
        Launcher l(threeDisplays());
        DialogLayout layout(l.dialog, 6, 13, 13);
        DialogView view(l.dialog, layout);
        // Enter presses the focused button, so with Quit focused the dialog ends with code 0
        // rather than playing.
        l.dialog.setFocus(kQuitButton);
        view.handle(key(K::Return));
        EXPECT_EQ(l.dialog.endCode, 0) << "Enter on the focused Quit button";
    }
    {
        Launcher l(threeDisplays());
        DialogLayout layout(l.dialog, 6, 13, 13);
        DialogView view(l.dialog, layout);
        Engine::Event close;
        // The window's close request ends the dialog the same way Quit does.
        close.type = Engine::EventType::WindowCloseRequested;
        view.handle(close);
        EXPECT_EQ(l.dialog.endCode, 0) << "the close box";
    }
}

TEST(LauncherView, MouseOpensListsAndClicksButtons) {
    using Engine::EventType;
    Launcher l(threeDisplays());
    DialogLayout layout(l.dialog, 6, 13, 13);
    DialogView view(l.dialog, layout);
    // rects follow the template's item order, so rects[1] is the mode box and rects[2] and
    // rects[3] are Play and Quit.
    const PixelRect modeField = layout.rects[1];
    // A press on a closed box opens its list directly below the field, and openList reports that
    // item's index.
    view.handle(mouse(EventType::MouseButtonDown, modeField));
    ASSERT_EQ(view.openList(), 1);
    const PixelRect list = view.listRect();
    EXPECT_EQ(list.y, modeField.y + modeField.height);
    // The third row: 1280 x 1024.
    PixelRect row{list.x, list.y + 1 + 2 * layout.rowHeight, list.width, layout.rowHeight};
    view.handle(mouse(EventType::MouseButtonDown, row));
    EXPECT_EQ(view.openList(), -1);
    EXPECT_EQ(l.state.choice.width, 1280u);

    // A press on Play released elsewhere does nothing; press and release on it plays.
    const PixelRect play = layout.rects[2];
    // A button fires only when both the press and the release fall on it.
    view.handle(mouse(EventType::MouseButtonDown, play));
    view.handle(mouse(EventType::MouseButtonUp, layout.rects[3]));
    EXPECT_FALSE(l.dialog.endCode);
    view.handle(mouse(EventType::MouseButtonDown, play));
    view.handle(mouse(EventType::MouseButtonUp, play));
    EXPECT_EQ(l.dialog.endCode, 1);
    // modeIndex 2 is the 1280 by 1024 picked from the list.
    EXPECT_EQ(l.state.choice.modeIndex, 2);
}

TEST(LauncherView, LayoutFromBaseUnits) {
    Dialog dialog = *parseTemplate(buildTemplate());
    // Horizontal dialog units scale by the first number over 4 and vertical ones by the second
    // over 8. So 272 by 195 becomes 544 by 390, and Play, at 220, 8 and sized 42 by 24, becomes
    // 440, 16 sized 84 by 48.
    DialogLayout layout(dialog, 8, 16, 15);
    EXPECT_EQ(std::tuple(layout.width, layout.height), std::tuple(544, 390));
    EXPECT_EQ(std::tuple(layout.rects[2].x, layout.rects[2].y, layout.rects[2].width, layout.rects[2].height),
              std::tuple(440, 16, 84, 48));
    // The first box's height is the third number plus 8, not its 33-unit template height scaled to
    // 66.
    EXPECT_EQ(layout.rects[0].height, 15 + 8) << "a combo box shows its closed field";
    Game::RgbaPicture picture{90, 30, {}};
    dialog.items[7].image = &picture;
    // With a picture attached, the banner rect takes the picture's 90 by 30 plus 2 in each
    // direction, giving 92 by 32 instead of the scaled 16 by 14 template size.
    DialogLayout withBanner(dialog, 8, 16, 15);
    EXPECT_EQ(std::tuple(withBanner.rects[7].width, withBanner.rects[7].height), std::tuple(92, 32))
        << "the picture's natural size and its edge";
}
