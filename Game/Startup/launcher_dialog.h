#pragma once

#include "Game/Startup/dib_image.h"
#include "Game/Startup/video_modes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The launcher's dialog: its in-memory template (the extended dialog template layout, byte for
// byte), a small model of the dialog that the template describes, and the dialog procedure that
// runs on that model. The window (launcher_window.cpp) and the tests feed the same messages in.
namespace Game::Launcher {

// Messages, notifications and control ids, with their system values.
constexpr uint32_t kInitDialog = 0x0110; // WM_INITDIALOG
constexpr uint32_t kCommand = 0x0111;    // WM_COMMAND: wParam = id | notification << 16
constexpr uint16_t kClicked = 0;         // BN_CLICKED
constexpr uint16_t kSelectionChange = 1; // CBN_SELCHANGE
constexpr int32_t kPlayButton = 1;       // IDOK
constexpr int32_t kCancel = 2;           // IDCANCEL: Escape or the close box
constexpr int32_t kAdapterBox = 1000;
constexpr int32_t kModeBox = 1001;
constexpr int32_t kQuitButton = 1002;
constexpr uint16_t kButtonClass = 0x0080;
constexpr uint16_t kStaticClass = 0x0082;
constexpr uint16_t kComboBoxClass = 0x0085;
constexpr uint32_t kTabStop = 0x00010000;     // WS_TABSTOP
constexpr uint32_t kStaticTypeMask = 0x1F;    // SS_TYPEMASK
constexpr uint32_t kStaticBitmap = 0x0E;      // SS_BITMAP
constexpr uint32_t kButtonTypeMask = 0x0F;    // BS_TYPEMASK
constexpr uint32_t kDefaultPushButton = 0x01; // BS_DEFPUSHBUTTON
constexpr uint32_t kGroupBox = 0x07;          // BS_GROUPBOX

constexpr uintptr_t commandParam(int32_t id, uint16_t notification) {
    return (static_cast<uintptr_t>(notification) << 16) | (static_cast<uint16_t>(id));
}

// Appends one item: zero bytes up to a 4-byte boundary, help id 0, extended style 0, the style,
// the four coordinates, the 32-bit id, 0xFFFF and the class atom, the text as zero-terminated
// UTF-16 and a creation-data size of 0.
void addDialogItem(std::vector<uint8_t>& dialogTemplate, uint32_t style, int16_t x, int16_t y, int16_t width,
                   int16_t height, int32_t id, uint16_t classAtom, const std::string& text);
// The launcher's whole template: header and eight items.
std::vector<uint8_t> buildTemplate();

// One control of the dialog model.
struct DialogItem {
    int32_t id = -1;
    uint16_t classAtom = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, width = 0, height = 0; // dialog units
    std::string text;                            // UTF-8
    // Combo boxes: the entries, each one's item data, and the selection (-1 = none).
    std::vector<std::string> entries;
    std::vector<intptr_t> entryData;
    int32_t selection = -1;
    // Bitmap statics: the picture they show, if any.
    const RgbaPicture* image = nullptr;
};

struct Dialog {
    std::string title;
    uint16_t fontPoints = 0;
    int16_t width = 0, height = 0; // dialog units
    std::vector<DialogItem> items; // template order
    size_t focus = 0;              // index of the focused item
    std::optional<intptr_t> endCode;
    void* userData = nullptr;

    DialogItem* item(int32_t id);
    void setFocus(int32_t id);
    void endDialog(intptr_t code) { endCode = code; }
    // The combo box messages; a selection made here sends no notification.
    void resetContent(int32_t id);
    int32_t addString(int32_t id, const std::string& text);
    void setItemData(int32_t id, int32_t index, intptr_t data);
    void setCurSel(int32_t id, int32_t index);
    int32_t getCurSel(int32_t id);
    // The last bitmap static of the dialog (the banner's place), if any.
    DialogItem* bannerControl();
};

// The dialog a template describes; none when the bytes are not a complete extended template.
std::optional<Dialog> parseTemplate(std::span<const uint8_t> bytes);

// What the procedure works on; the dialog's user data points here.
struct State {
    const std::vector<DisplayInfo>* displays = nullptr;
    DisplayChoice choice;
    std::vector<ScreenMode> modes; // distinct modes of the selected display
    const RgbaPicture* banner = nullptr;
};

// The dialog procedure: true when the message was handled (for kInitDialog: false, the focus
// having been set).
bool dialogProc(Dialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Rebuilds the mode box for the selected display.
void fillModes(Dialog& dialog, State& state);

} // namespace Game::Launcher
