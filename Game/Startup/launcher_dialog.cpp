/*
 * Writes the launcher's extended dialog template as little-endian bytes, parses such bytes back
 * into a Dialog model, and runs the dialog procedure over that model. buildTemplate and
 * parseTemplate mirror each other field for field, including the zero padding to 4 bytes before
 * each item, so the builder's output is exactly what runDialogWindow parses. On kInitDialog,
 * dialogProc stores the State pointer in userData and fills the adapter and mode boxes. On
 * kCommand it updates State::choice or ends the dialog. state.modes and the mode box's entries are
 * rebuilt together by fillModes, and takeModeSelection relies on them matching index for index.
 */
#include "Game/Startup/launcher_dialog.h"

#include "Engine/utf8.h"

namespace Game::Launcher {

namespace {

constexpr uint32_t kSetFont = 0x40; // DS_SETFONT

void putU8(std::vector<uint8_t>& out, uint8_t v) {
    out.push_back(v);
}
// Low byte first: 0x1234 is written as 0x34, 0x12.
void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, static_cast<uint16_t>(v));
    putU16(out, static_cast<uint16_t>(v >> 16));
}
// An empty string writes only the terminating zero unit.
void putText(std::vector<uint8_t>& out, const std::string& text) {
    for (char16_t c : Engine::toWide(text))
        putU16(out, c);
    putU16(out, 0);
}

// Reads a template with every read checked against its end.
class TemplateReader {
public:
    // Once any read runs past the end, m_ok stays false. A whole run of reads can therefore be
    // checked once at the end, and each failed read returns 0 without moving.
    explicit TemplateReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    // Rounds the offset up to a multiple of 4, counted from the start of the span: 5 becomes 8,
    // and 8 stays 8.
    void align4() { m_at = (m_at + 3) & ~size_t(3); }
    uint16_t u16() {
        if (m_at + 2 > m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        const uint16_t v = static_cast<uint16_t>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
        m_at += 2;
        return v;
    }
    uint32_t u32() {
        const uint32_t low = u16();
        return low | (uint32_t(u16()) << 16);
    }
    uint8_t u8() {
        if (m_at + 1 > m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        return m_bytes[m_at++];
    }
    // Reads units up to a zero unit or the end of the bytes. Text that fails UTF-8 conversion
    // comes back empty rather than failing the parse.
    std::string text() {
        std::u16string wide;
        while (m_ok) {
            const char16_t c = u16();
            if (c == 0 || !m_ok)
                break;
            wide += c;
        }
        return Engine::toUtf8(wide.data(), wide.size()).value_or(std::string());
    }
    // A name-or-ordinal field: 0 = none, 0xFFFF and a 16-bit ordinal, or a string.
    uint16_t ordinalOrText(std::string& text) {
        const uint16_t first = u16();
        if (first == 0)
            return 0;
        if (first == 0xFFFF)
            return u16();
        // Steps back so that the unit just read becomes the string's first character.
        m_at -= 2;
        text = this->text();
        return 0;
    }
    void skip(size_t count) {
        if (m_at + count > m_bytes.size())
            m_ok = false;
        else
            m_at += count;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

// Valid only after kInitDialog has stored the State pointer in userData.
State* stateOf(Dialog& dialog) {
    return static_cast<State*>(dialog.userData);
}

// Takes the mode box's selection into the choice when it names a mode.
void takeModeSelection(Dialog& dialog, State& state) {
    const int32_t selection = dialog.getCurSel(kModeBox);
    // No selection (-1) or an index past state.modes leaves the choice as it was.
    if (selection < 0 || static_cast<size_t>(selection) >= state.modes.size())
        return;
    const ScreenMode& mode = state.modes[static_cast<size_t>(selection)];
    state.choice.modeIndex = selection;
    state.choice.width = mode.width;
    state.choice.height = mode.height;
    state.choice.bitsPerPixel = mode.bitsPerPixel;
}

} // namespace

void addDialogItem(std::vector<uint8_t>& t, uint32_t style, int16_t x, int16_t y, int16_t width,
                   int16_t height, int32_t id, uint16_t classAtom, const std::string& text) {
    // Padding is counted from the start of the vector, which is the same origin
    // TemplateReader::align4 uses.
    while (t.size() % 4 != 0)
        t.push_back(0);
    putU32(t, 0); // help id
    putU32(t, 0); // extended style
    putU32(t, style);
    putU16(t, static_cast<uint16_t>(x));
    putU16(t, static_cast<uint16_t>(y));
    putU16(t, static_cast<uint16_t>(width));
    putU16(t, static_cast<uint16_t>(height));
    putU32(t, static_cast<uint32_t>(id));
    // 0xFFFF means a class atom follows instead of a class name.
    putU16(t, 0xFFFF);
    putU16(t, classAtom);
    putText(t, text);
    putU16(t, 0); // no creation data
}

std::vector<uint8_t> buildTemplate() {
    std::vector<uint8_t> t;
    putU16(t, 1);          // version
    putU16(t, 0xFFFF);     // extended template
    putU32(t, 0);          // help id
    putU32(t, 0x40000);    // WS_EX_APPWINDOW
    putU32(t, 0x80C818C0); // popup, caption, system menu, centred (on the mouse), modal frame, font
    // The item count; parseTemplate reads exactly this many items and fails if the bytes run out
    // first, so it must match the eight addDialogItem calls below.
    putU16(t, 8);
    // x, y, width and height in dialog units; parseTemplate discards x and y.
    for (int16_t v : {0, 0, 272, 195})
        putU16(t, static_cast<uint16_t>(v));
    putU16(t, 0); // no menu
    putU16(t, 0); // the default dialog class
    // The style above includes the set-font bit, so the font size, weight, italic flag, character
    // set and face name must follow the title.
    putText(t, "Tavomire");
    putU16(t, 8);   // points
    putU16(t, 400); // weight
    putU8(t, 0);    // not italic
    putU8(t, 0);    // character set
    putText(t, "MS Sans Serif");

    // The combo boxes' template heights (33 and 74) cover their drop-down lists; DialogLayout
    // replaces them with one text line for the closed field.
    addDialogItem(t, 0x50210003, 77, 121, 172, 33, kAdapterBox, kComboBoxClass, "");
    addDialogItem(t, 0x50210003, 77, 154, 172, 74, kModeBox, kComboBoxClass, "");
    addDialogItem(t, 0x50010001, 220, 8, 42, 24, kPlayButton, kButtonClass, "Play");
    addDialogItem(t, 0x50010000, 220, 38, 42, 24, kQuitButton, kButtonClass, "Quit");
    addDialogItem(t, 0x50000007, 10, 100, 253, 82, -1, kButtonClass, "Video Settings");
    addDialogItem(t, 0x50020000, 17, 123, 55, 8, -1, kStaticClass, "Display Adapter:");
    addDialogItem(t, 0x50020000, 17, 156, 55, 8, -1, kStaticClass, "Screen Mode:");
    // The last bitmap static, which bannerControl picks as the banner's place and DialogLayout
    // resizes to the picture.
    addDialogItem(t, 0x5000100E, 10, 9, 16, 14, -1, kStaticClass, "");
    return t;
}

std::optional<Dialog> parseTemplate(std::span<const uint8_t> bytes) {
    TemplateReader in(bytes);
    Dialog dialog;
    // Short-circuit reads the version first; anything other than 1 followed by 0xFFFF is rejected.
    if (in.u16() != 1 || in.u16() != 0xFFFF)
        return std::nullopt;
    in.u32(); // help id
    in.u32(); // extended style
    const uint32_t style = in.u32();
    const uint16_t count = in.u16();
    in.u16(); // x, y: the dialog is centred
    in.u16();
    dialog.width = static_cast<int16_t>(in.u16());
    dialog.height = static_cast<int16_t>(in.u16());
    std::string ignored;
    in.ordinalOrText(ignored); // menu
    in.ordinalOrText(ignored); // class
    dialog.title = in.text();
    if (style & kSetFont) {
        dialog.fontPoints = in.u16();
        in.u16(); // weight
        in.u8();  // italic
        in.u8();  // character set
        in.text();
    }
    // Stops early once a read fails; the check after the loop then rejects the whole template.
    for (uint16_t i = 0; i < count && in.ok(); ++i) {
        in.align4();
        DialogItem item;
        in.u32(); // help id
        in.u32(); // extended style
        item.style = in.u32();
        item.x = static_cast<int16_t>(in.u16());
        item.y = static_cast<int16_t>(in.u16());
        item.width = static_cast<int16_t>(in.u16());
        item.height = static_cast<int16_t>(in.u16());
        item.id = static_cast<int32_t>(in.u32());
        // Yields 0 when the class is absent or given as a name.
        item.classAtom = in.ordinalOrText(ignored);
        in.ordinalOrText(item.text);
        // Reads the creation-data size, then skips that many bytes.
        in.skip(in.u16()); // creation data
        dialog.items.push_back(std::move(item));
    }
    if (!in.ok())
        return std::nullopt;
    return dialog;
}

// Returns the first item with the id; several labels share -1.
DialogItem* Dialog::item(int32_t id) {
    for (DialogItem& i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

// An unknown id leaves the focus where it was.
void Dialog::setFocus(int32_t id) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            focus = i;
}

void Dialog::resetContent(int32_t id) {
    if (DialogItem* box = item(id)) {
        box->entries.clear();
        box->entryData.clear();
        box->selection = -1;
    }
}

// Returns the new entry's index, or -1 when no item has the id. dialogProc passes that straight to
// setItemData, which ignores -1.
int32_t Dialog::addString(int32_t id, const std::string& text) {
    DialogItem* box = item(id);
    if (!box)
        return -1;
    box->entries.push_back(text);
    box->entryData.push_back(0);
    return static_cast<int32_t>(box->entries.size()) - 1;
}

void Dialog::setItemData(int32_t id, int32_t index, intptr_t data) {
    DialogItem* box = item(id);
    if (box && index >= 0 && static_cast<size_t>(index) < box->entryData.size())
        box->entryData[static_cast<size_t>(index)] = data;
}

// An out-of-range index clears the selection rather than clamping it.
void Dialog::setCurSel(int32_t id, int32_t index) {
    DialogItem* box = item(id);
    if (box)
        box->selection = (index >= 0 && static_cast<size_t>(index) < box->entries.size()) ? index : -1;
}

int32_t Dialog::getCurSel(int32_t id) {
    DialogItem* box = item(id);
    return box ? box->selection : -1;
}

DialogItem* Dialog::bannerControl() {
    DialogItem* found = nullptr;
    for (DialogItem& i : items)
        if (i.classAtom == kStaticClass && (i.style & kStaticTypeMask) == kStaticBitmap)
            found = &i;
    return found;
}

bool dialogProc(Dialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == kInitDialog) {
        dialog.userData = reinterpret_cast<void*>(lParam);
        State& state = *stateOf(dialog);
        DialogItem* banner = dialog.bannerControl();
        // Without a picture the control's image stays null, and DialogLayout keeps the template
        // size.
        if (banner && state.banner)
            banner->image = state.banner;
        const std::vector<std::string> labels = VideoModes::adapterLabels(*state.displays);
        for (size_t i = 0; i < labels.size(); ++i)
            dialog.setItemData(kAdapterBox, dialog.addString(kAdapterBox, labels[i]),
                               static_cast<intptr_t>(i));
        // An out-of-range saved index falls back to 0. With no labels, setCurSel then stores -1,
        // and fillModes leaves the mode box empty.
        if (state.choice.displayIndex < 0 || static_cast<size_t>(state.choice.displayIndex) >= labels.size())
            state.choice.displayIndex = 0;
        dialog.setCurSel(kAdapterBox, state.choice.displayIndex);
        fillModes(dialog, state);
        dialog.setFocus(kAdapterBox);
        return false;
    }
    if (message != kCommand)
        return false;
    // The low 16 bits are sign-extended, so 0xFFFF reads as -1 instead of 65535.
    const int32_t id = static_cast<int16_t>(wParam & 0xFFFF);
    const uint16_t notification = static_cast<uint16_t>(wParam >> 16);
    State& state = *stateOf(dialog);
    if (id == kPlayButton && notification == kClicked) {
        // The mode is read again at Play, so the returned choice matches what the mode box shows.
        takeModeSelection(dialog, state);
        dialog.endDialog(1);
        return true;
    }
    // kCancel ends the dialog whatever its notification code.
    if ((id == kQuitButton && notification == kClicked) || id == kCancel) {
        dialog.endDialog(0);
        return true;
    }
    if (id == kAdapterBox && notification == kSelectionChange) {
        const int32_t selection = dialog.getCurSel(kAdapterBox);
        // Picking the adapter already chosen does not rebuild the modes, so the mode selection
        // survives.
        if (selection >= 0 && selection != state.choice.displayIndex) {
            state.choice.displayIndex = selection;
            fillModes(dialog, state);
        }
        return true;
    }
    if (id == kModeBox && notification == kSelectionChange) {
        takeModeSelection(dialog, state);
        return true;
    }
    return false;
}

void fillModes(Dialog& dialog, State& state) {
    dialog.resetContent(kModeBox);
    // The modes are cleared before the bounds check, so an invalid display leaves both the box and
    // state.modes empty.
    state.modes.clear();
    const std::vector<DisplayInfo>& displays = *state.displays;
    if (state.choice.displayIndex < 0 || static_cast<size_t>(state.choice.displayIndex) >= displays.size())
        return;
    state.modes = VideoModes::screenModes(displays[static_cast<size_t>(state.choice.displayIndex)].modes);
    for (size_t i = 0; i < state.modes.size(); ++i) {
        const ScreenMode& mode = state.modes[i];
        const int32_t index =
            dialog.addString(kModeBox, VideoModes::modeText(mode.width, mode.height, mode.bitsPerPixel));
        dialog.setItemData(kModeBox, index, static_cast<intptr_t>(i));
    }
    // matchMode's index becomes both the saved index and the box's selection; setCurSel turns an
    // out-of-range index into no selection.
    const size_t match = VideoModes::matchMode(state.modes, state.choice);
    state.choice.modeIndex = static_cast<int32_t>(match);
    dialog.setCurSel(kModeBox, state.choice.modeIndex);
}

} // namespace Game::Launcher
