#pragma once

#include "Engine/sdl_events.h"
#include "Game/Startup/launcher_dialog.h"

#include <vector>

namespace Game::Launcher {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(float px, float py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

// Where the dialog's controls lie in pixels, from the font's dialog base units (average character
// width and line height): x pixels = x units * baseX / 4, y pixels = y units * baseY / 8.
struct DialogLayout {
    int baseX = 6, baseY = 13, lineHeight = 13;
    int width = 0, height = 0;    // the client area
    std::vector<PixelRect> rects; // per item; a combo box's is its closed field
    int rowHeight = 15;           // one entry of an open list

    DialogLayout(const Dialog& dialog, int baseX, int baseY, int lineHeight);
    int px(int units) const;
    int py(int units) const;
    // The rows an open list of the combo box (item index) shows at most.
    int visibleRows(const Dialog& dialog, size_t item) const;
};

// The dialog as the user works it: focus, an open drop-down list, a pressed button. Events become
// the dialog procedure's messages, as a system dialog would send them.
class DialogView {
public:
    DialogView(Dialog& dialog, const DialogLayout& layout) : m_dialog(dialog), m_layout(layout) {}

    void handle(const Engine::Event& event);

    // The open list: the combo box's item index (-1 = none), its first shown entry and the one
    // under the keyboard or mouse.
    int openList() const { return m_open; }
    int listTop() const { return m_top; }
    int listHot() const { return m_hot; }
    int pressedButton() const { return m_pressed; }
    PixelRect listRect() const;

private:
    void click(int32_t id);
    void notifySelection(size_t item, int32_t selection);
    void moveFocus(bool backwards);
    void openList(size_t item);
    void closeList();
    void moveHot(int delta);
    void keyDown(const Engine::Event::Key& key);
    void mouseDown(float x, float y);
    void mouseUp(float x, float y);
    int visibleRows() const;

    Dialog& m_dialog;
    const DialogLayout& m_layout;
    int m_open = -1;
    int m_top = 0;
    int m_hot = -1;
    int m_pressed = -1;
};

} // namespace Game::Launcher
