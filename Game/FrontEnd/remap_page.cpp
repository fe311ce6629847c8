/*
 * The controls-remapping page. prepareRemapPage takes a copy of the keyboard table and resets the
 * cursor; handleRemapInput moves over 24 rows (the 22 actions, then OK at 22 and cancel at 23)
 * and, on Accept over an action, sets waitingForBinding. bindKey or bindPadButton then clear that
 * flag and store the binding. While the flag is set, handleRemapInput ignores every input and
 * drawRemapPage hides OK and cancel and blinks the binding slots of the row being changed.
 */
#include "Engine/input_bindings.h"
#include "Game/FrontEnd/frontend.h"
#include "Game/FrontEnd/menu_quads.h"
#include "Game/Saves/game_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

// The control-remapping page (page 16): 22 actions in two columns with their two newest keys, and OK
// and cancel below. Accept on an action waits for the next key, mouse button, wheel step or pad
// button, which main hands over through bindKey or bindPadButton; cancel puts the keyboard table back
// as the page found it.
namespace Game {

namespace {

constexpr int32_t kControlsOptionsPage = 15;
constexpr int32_t kEscapeCode = 1000; // ends a capture without binding
constexpr int32_t kActionRows = 22;
// The left column holds rows 0..10 and the right one 11..21, so Left and Right jump by 11.
constexpr int32_t kColumnRows = 11;
// The pause action cannot be rebound here; its keys are drawn dimmer.
constexpr int32_t kPauseRow = 10;
constexpr int32_t kOkRow = 22;
constexpr int32_t kCancelRow = 23;
constexpr float kRowScale = 7.0f / 15.0f;
constexpr float kButtonScale = 49.0f / 75.0f;

struct RemapRow {
    const char* key; // game-text key of the label
    int32_t action;
};

// The order is the drawing order; each action number indexes the binding table.
constexpr RemapRow kRows[kActionRows] = {
    {"MFWD", 14},   {"MBACK", 15}, {"MLEFT", 16}, {"MRIGHT", 17},  {"SPRINT", 23}, {"SNEAK", 24},
    {"LOOKB", 1},   {"PEEKL", 18}, {"PEEKR", 19}, {"PERSON1", 31}, {"PAUSE", 20},  {"ACTION1", 6},
    {"ACTION2", 8}, {"RELOAD", 2}, {"USE", 0},    {"INVSWAP", 4},  {"INVUP", 36},  {"INVDN", 37},
    {"INV1", 32},   {"INV2", 33},  {"INV3", 34},  {"INV4", 35}};

// The row the cursor moves to from row r.
int32_t rowAfter(int32_t r, int32_t input) {
    // OK lies below the left column and cancel below the right one. Example: Up from row 0 goes to
    // OK, Down from pause (10) goes to OK, Down from row 21 goes to cancel, and Left from row 3
    // goes to row 14.
    switch (input) {
    case Frontend::Up:
        if (r == kOkRow)
            return kPauseRow;
        if (r == kCancelRow)
            return kActionRows - 1;
        if (r == 0)
            return kOkRow;
        if (r == kColumnRows)
            return kCancelRow;
        return r - 1;
    case Frontend::Down:
        if (r == kOkRow)
            return 0;
        if (r == kCancelRow)
            return kColumnRows;
        if (r == kPauseRow)
            return kOkRow;
        if (r == kActionRows - 1)
            return kCancelRow;
        return r + 1;
    case Frontend::Left:
    case Frontend::Right:
        if (r == kOkRow)
            return kCancelRow;
        if (r == kCancelRow)
            return kOkRow;
        return r < kColumnRows ? r + kColumnRows : r - kColumnRows;
    default:
        return r;
    }
}

uint32_t greyLevel(int32_t level) {
    // Adds `level` to each of the three low bytes of kBlack; 180 adds 0xb4b4b4.
    return MenuQuads::kBlack + static_cast<uint32_t>(level) * 0x010101u;
}

} // namespace

void Frontend::prepareRemapPage() {
    // Without settings the previous copy stays.
    if (settings)
        remapSnapshot = settings->keyBindings;
    remapRow = 0;
    waitingForBinding = false;
}

FrontendAction Frontend::handleRemapInput(int32_t input) {
    if (waitingForBinding)
        return {};
    // A cursor outside 0..23 is reset to 0 before it moves.
    if (remapRow < 0 || remapRow > kCancelRow)
        remapRow = 0;
    switch (input) {
    case Up:
    case Down:
    case Left:
    case Right:
        remapRow = rowAfter(remapRow, input);
        return {};
    case Accept:
        if (remapRow < kActionRows) {
            if (remapRow != kPauseRow && settings)
                waitingForBinding = true;
            return {};
        }
        // Only cancel restores the copy; OK and Back keep the bindings already stored.
        if (remapRow == kCancelRow && settings)
            settings->keyBindings = remapSnapshot;
        enterPage(kControlsOptionsPage);
        return {};
    case Back:
        enterPage(kControlsOptionsPage);
        return {};
    default:
        return {};
    }
}

void Frontend::bindKey(int32_t code) {
    if (!waitingForBinding)
        return;
    // The flag is cleared first, so escape, missing settings or a bad row also end the capture.
    waitingForBinding = false;
    if (code == kEscapeCode || !settings || remapRow < 0 || remapRow >= kActionRows)
        return;
    const RemapRow& row = kRows[remapRow];
    Engine::InputBindings(settings->keyBindings.data()).bind(row.action, code);
    std::cerr << "menu: " << row.key << " bound to " << Engine::InputBindings::keyTextKey(code) << "\n";
}

void Frontend::bindPadButton(uint32_t bits) {
    if (!waitingForBinding)
        return;
    waitingForBinding = false;
    // Zero bits end the capture without storing anything.
    if (bits == 0 || !padBindings || remapRow < 0 || remapRow >= kActionRows)
        return;
    const RemapRow& row = kRows[remapRow];
    Engine::InputBindings(padBindings).bind(row.action, static_cast<int32_t>(bits));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", bits);
    std::cerr << "menu: " << row.key << " bound to pad bit 0x" << hex << "\n";
}

void Frontend::drawRemapPage(std::vector<Renderer::UiQuad>& quads) const {
    const BitmapFont style = pageArt(ControlsPage);
    // Blinks twice a second: bright for the first 0.25 s of each 0.5 s.
    const bool blinkBright = std::fmod(pageClock, 0.5f) < 0.25f;
    for (int32_t i = 0; i < kActionRows; ++i) {
        const bool left = i < kColumnRows;
        const float x = left ? 0.025f : 0.525f;
        const int32_t k = left ? i + 1 : i - 10;
        // k runs from 1 to 11 in both columns, so row 1 sits at y ≈ 0.2545 and row 11 at 0.8.
        const float y = 0.2f + static_cast<float>(k) * 0.6f / 11.0f;
        drawRowText(quads, style, text(kRows[i].key), x, y, kRowScale, i == remapRow);
        if (!settings)
            continue;

        int32_t level = i == kPauseRow ? 100 : 180;
        if (waitingForBinding && i == remapRow)
            level = blinkBright ? 170 : 128;
        for (int32_t slot = 0; slot < 2; ++slot) {
            // The table is stored slot by slot: the second key of action a is at ActionCount + a.
            const int32_t code = settings->keyBindings[static_cast<size_t>(
                slot * Engine::InputBindings::ActionCount + kRows[i].action)];
            const std::string name = Engine::InputBindings::keyTextKey(code);
            // Codes without a text key leave their slot blank.
            if (!name.empty())
                MenuQuads::drawText(quads, style, text(name), x + (slot == 0 ? 0.18f : 0.34f), y, kRowScale,
                                    greyLevel(level));
        }
    }
    if (waitingForBinding)
        return;
    const std::string ok = text("CRMOK"), cancel = text("CRMCANC");
    // OK is centred at x = 0.4 and cancel at 0.6.
    drawRowText(quads, style, ok, 0.4f - style.measure(ok, kButtonScale) / 2, 0.9f, kButtonScale,
                remapRow == kOkRow);
    drawRowText(quads, style, cancel, 0.6f - style.measure(cancel, kButtonScale) / 2, 0.9f, kButtonScale,
                remapRow == kCancelRow);
}

} // namespace Game
