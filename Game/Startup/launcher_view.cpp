/*
 * Turns dialog units into pixel rectangles and turns input events into the dialog procedure's
 * messages. DialogLayout is computed once from the Dialog and the font metrics. DialogView keeps
 * the interaction state: the Dialog's focus index, the open list with its top and hot rows, and
 * the pressed button. It calls dialogProc with kCommand as a system dialog would. User selections
 * go through notifySelection, which notifies only on a real change. The window's painter reads the
 * view's getters to draw the same state.
 */
#include "Game/Startup/launcher_view.h"

#include <algorithm>

namespace Game::Launcher {

namespace {

bool isComboBox(const DialogItem& item) {
    return item.classAtom == kComboBoxClass;
}

bool isPushButton(const DialogItem& item) {
    const uint32_t type = item.style & kButtonTypeMask;
    // Group boxes share the button class but have type 7, so they are not push buttons.
    return item.classAtom == kButtonClass && (type == 0 || type == kDefaultPushButton);
}

} // namespace

// The metrics are clamped to at least 1, so px and py stay positive and rowHeight (at least 3)
// never divides by zero in visibleRows or mouseDown.
DialogLayout::DialogLayout(const Dialog& dialog, int baseXUnits, int baseYUnits, int fontLineHeight)
    : baseX(std::max(baseXUnits, 1)), baseY(std::max(baseYUnits, 1)),
      lineHeight(std::max(fontLineHeight, 1)) {
    width = px(dialog.width);
    height = py(dialog.height);
    rowHeight = lineHeight + 2;
    for (const DialogItem& item : dialog.items) {
        PixelRect rect{px(item.x), py(item.y), px(item.width), py(item.height)};
        if (isComboBox(item))
            rect.height = lineHeight + 8; // the closed field; the template's height covers the list
        if (item.image)                   // a bitmap static takes the picture's size, plus its edge
            rect = {rect.x, rect.y, int(item.image->width) + 2, int(item.image->height) + 2};
        rects.push_back(rect);
    }
}

// Rounds to the nearest pixel. With baseX 6, 10 units give (60+2)/4 = 15, and 272 units give
// 1634/4 = 408.
int DialogLayout::px(int units) const {
    return (units * baseX + 2) / 4;
}
int DialogLayout::py(int units) const {
    // With baseY 13, 195 units give (2535+4)/8 = 317.
    return (units * baseY + 4) / 8;
}

int DialogLayout::visibleRows(const Dialog& dialog, size_t item) const {
    // The room left below the closed field. For the mode box with baseY 13 and line height 13,
    // py(74) = 120 and the field is 21, so room is 99. That gives 99/15 = 6 rows, capped by the
    // entry count and never below 1.
    const int room = py(dialog.items[item].height) - rects[item].height;
    const int rows = std::max(room / rowHeight, 1);
    return std::min(rows, std::max(int(dialog.items[item].entries.size()), 1));
}

PixelRect DialogView::listRect() const {
    if (m_open < 0)
        return {};
    const PixelRect& field = m_layout.rects[m_open];
    // Sits directly under the field; the extra 2 pixels are the frame's top and bottom lines.
    return {field.x, field.y + field.height, field.width, visibleRows() * m_layout.rowHeight + 2};
}

int DialogView::visibleRows() const {
    return m_layout.visibleRows(m_dialog, static_cast<size_t>(m_open));
}

void DialogView::click(int32_t id) {
    dialogProc(m_dialog, kCommand, commandParam(id, kClicked), 0);
}

// A selection the user makes notifies the procedure; one the program makes does not.
void DialogView::notifySelection(size_t item, int32_t selection) {
    DialogItem& box = m_dialog.items[item];
    const int32_t last = static_cast<int32_t>(box.entries.size()) - 1;
    // Clamping first means Up from no selection (-1 to -2) lands on 0. PageDown past the end lands
    // on the last entry. An empty box or an unchanged selection sends nothing.
    selection = std::clamp(selection, 0, std::max(last, 0));
    if (last < 0 || selection == box.selection)
        return;
    box.selection = selection;
    dialogProc(m_dialog, kCommand, commandParam(box.id, kSelectionChange), 0);
}

void DialogView::moveFocus(bool backwards) {
    const size_t count = m_dialog.items.size();
    for (size_t step = 1; step <= count; ++step) {
        const size_t i =
            backwards ? (m_dialog.focus + count - step) % count : (m_dialog.focus + step) % count;
        if (m_dialog.items[i].style & kTabStop) {
            m_dialog.focus = i;
            return;
        }
    }
}

void DialogView::openList(size_t item) {
    m_open = static_cast<int>(item);
    // The hot row starts at the selection, or 0 when there is none. Top is chosen so that the hot
    // row is visible: selection 8 with 6 rows gives top 3.
    m_hot = std::max(m_dialog.items[item].selection, 0);
    m_top = std::max(0, m_hot - visibleRows() + 1);
}

void DialogView::closeList() {
    // m_top and m_hot stay stale until the next openList sets them.
    m_open = -1;
}

void DialogView::moveHot(int delta) {
    const int count = static_cast<int>(m_dialog.items[m_open].entries.size());
    if (count == 0)
        return;
    m_hot = std::clamp(m_hot + delta, 0, count - 1);
    const int rows = visibleRows();
    // Scrolls only as far as needed to keep the hot row inside the window.
    m_top = std::clamp(m_top, m_hot - rows + 1, m_hot);
}

void DialogView::handle(const Engine::Event& event) {
    using Engine::EventType;
    switch (event.type) {
    case EventType::Quit:
    case EventType::WindowCloseRequested:
        // Both map to the cancel command, so closing the window ends the dialog with 0 like Quit.
        dialogProc(m_dialog, kCommand, commandParam(kCancel, kClicked), 0);
        break;
    case EventType::KeyDown:
        keyDown(event.key);
        break;
    case EventType::MouseButtonDown:
        if (event.button.button == 1)
            mouseDown(event.button.x, event.button.y);
        break;
    case EventType::MouseButtonUp:
        if (event.button.button == 1)
            mouseUp(event.button.x, event.button.y);
        break;
    case EventType::MouseWheel:
        if (m_open >= 0) {
            const int count = static_cast<int>(m_dialog.items[m_open].entries.size());
            // Positive wheel y scrolls up. Top is kept between 0 and the entry count minus the
            // visible rows.
            m_top =
                std::clamp(m_top - static_cast<int>(event.wheel.y), 0, std::max(count - visibleRows(), 0));
        }
        break;
    default:
        break;
    }
}

void DialogView::keyDown(const Engine::Event::Key& key) {
    if (m_dialog.items.empty())
        return;
    namespace Keycode = Engine::Keycode;
    const bool enter = key.key == Keycode::Return || key.key == Keycode::KeypadEnter;
    if (m_open >= 0) {
        // The index is kept because closeList clears m_open before notifySelection needs it.
        const auto item = static_cast<size_t>(m_open);
        const int page = visibleRows();
        if (key.key == Keycode::Up || key.key == Keycode::Down)
            moveHot(key.key == Keycode::Up ? -1 : 1);
        else if (key.key == Keycode::PageUp || key.key == Keycode::PageDown)
            moveHot(key.key == Keycode::PageUp ? -page : page);
        else if (enter || key.key == Keycode::Space) {
            // The list closes even when the hot entry equals the current selection, in which case
            // nothing is sent.
            closeList();
            notifySelection(item, m_hot);
        } else if (key.key == Keycode::Escape || key.key == Keycode::Tab)
            closeList();
        return;
    }
    DialogItem& focused = m_dialog.items[m_dialog.focus];
    if (key.key == Keycode::Tab)
        moveFocus((key.mod & Engine::Keymod::Shift) != 0);
    else if (enter)
        click(isPushButton(focused) ? focused.id : kPlayButton); // the default button
    else if (key.key == Keycode::Escape)
        dialogProc(m_dialog, kCommand, commandParam(kCancel, kClicked), 0);
    else if (key.key == Keycode::Space && isPushButton(focused))
        click(focused.id);
    else if (isComboBox(focused)) {
        const int32_t at = focused.selection;
        // A closed box pages by as many rows as its list would show.
        const int32_t page = m_layout.visibleRows(m_dialog, m_dialog.focus);
        const int32_t last = static_cast<int32_t>(focused.entries.size()) - 1;
        if (key.key == Keycode::Up || key.key == Keycode::Down)
            notifySelection(m_dialog.focus, at + (key.key == Keycode::Up ? -1 : 1));
        else if (key.key == Keycode::PageUp || key.key == Keycode::PageDown)
            notifySelection(m_dialog.focus, at + (key.key == Keycode::PageUp ? -page : page));
        else if (key.key == Keycode::Home || key.key == Keycode::End)
            notifySelection(m_dialog.focus, key.key == Keycode::Home ? 0 : last);
    }
}

void DialogView::mouseDown(float x, float y) {
    if (m_open >= 0) {
        const auto item = static_cast<size_t>(m_open);
        const PixelRect list = listRect();
        closeList();
        if (list.contains(x, y)) {
            // The row is counted from below the list's one-pixel frame, and the list's top entry
            // is added to it.
            const int row = m_top + static_cast<int>(y - list.y - 1) / m_layout.rowHeight;
            notifySelection(item, row);
            return;
        }
        if (m_layout.rects[item].contains(x, y))
            return; // a click on the field closes its list
    }
    // The first rectangle containing the point wins. Labels, the group box and the banner are
    // passed over, so a click on them does nothing.
    for (size_t i = 0; i < m_dialog.items.size(); ++i) {
        const DialogItem& item = m_dialog.items[i];
        if (!m_layout.rects[i].contains(x, y))
            continue;
        if (isComboBox(item)) {
            m_dialog.focus = i;
            openList(i);
            return;
        }
        if (isPushButton(item)) {
            m_dialog.focus = i;
            // Only records the press; the click fires in mouseUp if the release lands on the same
            // button.
            m_pressed = static_cast<int>(i);
            return;
        }
    }
}

void DialogView::mouseUp(float x, float y) {
    const int pressed = m_pressed;
    m_pressed = -1;
    // A release outside the pressed button cancels the click.
    if (pressed >= 0 && m_layout.rects[pressed].contains(x, y))
        click(m_dialog.items[pressed].id);
}

} // namespace Game::Launcher
