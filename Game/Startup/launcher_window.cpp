/*
 * Shows the dialog model in a canvas window and runs its event loop until the procedure sets an
 * end code. runDialogWindow parses the template and opens a canvas with the template's font. It
 * measures the base units, sends kInitDialog, and then builds the layout, which depends on the
 * banner image that init attaches. It shows the window at the layout's size, then alternates
 * between handling one event and repainting everything. DialogPainter draws the items in template
 * order and the open list last, so the list lies on top of the controls.
 */
#include "Game/Startup/launcher_window.h"

#include "Engine/sdl_canvas.h"
#include "Engine/sdl_events.h"
#include "Game/Startup/launcher_view.h"

namespace Game::Launcher {

namespace {

using Engine::Sdl::Canvas;
using Engine::Sdl::Colour;
using Engine::Sdl::Rect;

constexpr Colour kFace{212, 208, 200};
constexpr Colour kLight{255, 255, 255};
constexpr Colour kShadow{128, 128, 128};
constexpr Colour kDark{64, 64, 64};
constexpr Colour kText{0, 0, 0};
constexpr Colour kSelection{10, 36, 106};

Rect toRect(const PixelRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// A 3-D edge: raised (light top-left) or sunken (dark top-left).
void drawEdge(Canvas* canvas, const PixelRect& r, bool raised) {
    const Colour topLeft = raised ? kLight : kShadow;
    const Colour bottomRight = raised ? kDark : kLight;
    // right and bottom are the last pixels inside r, not one past them.
    const int right = r.x + r.width - 1, bottom = r.y + r.height - 1;
    Engine::Sdl::drawLine(canvas, r.x, r.y, right, r.y, topLeft);
    Engine::Sdl::drawLine(canvas, r.x, r.y, r.x, bottom, topLeft);
    Engine::Sdl::drawLine(canvas, r.x, bottom, right, bottom, bottomRight);
    Engine::Sdl::drawLine(canvas, right, r.y, right, bottom, bottomRight);
}

void drawFrame(Canvas* canvas, const PixelRect& r, Colour colour) {
    const int right = r.x + r.width - 1, bottom = r.y + r.height - 1;
    Engine::Sdl::drawLine(canvas, r.x, r.y, right, r.y, colour);
    Engine::Sdl::drawLine(canvas, r.x, bottom, right, bottom, colour);
    Engine::Sdl::drawLine(canvas, r.x, r.y, r.x, bottom, colour);
    Engine::Sdl::drawLine(canvas, right, r.y, right, bottom, colour);
}

void drawCentredText(Canvas* canvas, const PixelRect& r, const std::string& text, Colour colour) {
    int w = 0, h = 0;
    Engine::Sdl::textSize(canvas, text, w, h);
    // Centres by halving the leftover space; text wider than r starts left of it.
    Engine::Sdl::drawText(canvas, r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, text, colour);
}

class DialogPainter {
public:
    DialogPainter(Canvas* canvas, const Dialog& dialog, const DialogLayout& layout, const DialogView& view)
        : m_canvas(canvas), m_dialog(dialog), m_layout(layout), m_view(view) {}

    void paint() {
        Engine::Sdl::fillRect(m_canvas, {0, 0, m_layout.width, m_layout.height}, kFace);
        for (size_t i = 0; i < m_dialog.items.size(); ++i)
            paintItem(i);
        if (m_view.openList() >= 0)
            paintList();
        Engine::Sdl::present(m_canvas);
    }

private:
    void paintItem(size_t i) {
        const DialogItem& item = m_dialog.items[i];
        const PixelRect& r = m_layout.rects[i];
        const bool focused = m_dialog.focus == i;
        // Group boxes are checked before plain buttons because both use the button class.
        if (item.classAtom == kComboBoxClass)
            paintComboBox(item, r, focused);
        else if (item.classAtom == kButtonClass && (item.style & kButtonTypeMask) == kGroupBox)
            paintGroupBox(item, r);
        else if (item.classAtom == kButtonClass)
            paintButton(item, r, focused, m_view.pressedButton() == static_cast<int>(i));
        else if ((item.style & kStaticTypeMask) == kStaticBitmap)
            paintBitmap(item, r);
        else
            Engine::Sdl::drawText(m_canvas, r.x, r.y, item.text, kText);
    }

    void paintComboBox(const DialogItem& item, const PixelRect& r, bool focused) {
        Engine::Sdl::fillRect(m_canvas, toRect(r), kLight);
        drawEdge(m_canvas, r, false);
        // The arrow button is as wide as it is tall, inset 2 pixels: a 21-pixel field gives a 17
        // by 17 arrow.
        const int arrowWidth = r.height - 4;
        const PixelRect arrow{r.x + r.width - 2 - arrowWidth, r.y + 2, arrowWidth, r.height - 4};
        Engine::Sdl::fillRect(m_canvas, toRect(arrow), kFace);
        drawEdge(m_canvas, arrow, true);
        const int cx = arrow.x + arrow.width / 2, cy = arrow.y + arrow.height / 2;
        for (int k = 0; k < 4; ++k)
            Engine::Sdl::drawLine(m_canvas, cx - 3 + k, cy - 1 + k, cx + 3 - k, cy - 1 + k, kText);
        const PixelRect text{r.x + 3, r.y + 3, arrow.x - r.x - 5, r.height - 6};
        Colour colour = kText;
        // The field shows the focus highlight only while no list is open.
        if (focused && m_view.openList() < 0) {
            Engine::Sdl::fillRect(m_canvas, toRect(text), kSelection);
            colour = kLight;
        }
        if (item.selection >= 0)
            Engine::Sdl::drawText(m_canvas, text.x + 1, text.y + (text.height - m_layout.lineHeight) / 2,
                                  item.entries[static_cast<size_t>(item.selection)], colour);
    }

    void paintList() {
        const auto open = static_cast<size_t>(m_view.openList());
        const DialogItem& item = m_dialog.items[open];
        const PixelRect list = m_view.listRect();
        Engine::Sdl::fillRect(m_canvas, toRect(list), kLight);
        drawFrame(m_canvas, list, kText);
        // Uses the same row count as listRect and stops early at the last entry.
        const int rows = m_layout.visibleRows(m_dialog, open);
        for (int row = 0; row < rows; ++row) {
            const int entry = m_view.listTop() + row;
            if (entry < 0 || static_cast<size_t>(entry) >= item.entries.size())
                break;
            const PixelRect r{list.x + 1, list.y + 1 + row * m_layout.rowHeight, list.width - 2,
                              m_layout.rowHeight};
            Colour colour = kText;
            if (entry == m_view.listHot()) {
                Engine::Sdl::fillRect(m_canvas, toRect(r), kSelection);
                colour = kLight;
            }
            Engine::Sdl::drawText(m_canvas, r.x + 2, r.y + 1, item.entries[static_cast<size_t>(entry)],
                                  colour);
        }
    }

    void paintGroupBox(const DialogItem& item, const PixelRect& r) {
        // The frame starts halfway down the first text line, so the caption sits across its top
        // edge.
        const int top = r.y + m_layout.lineHeight / 2;
        const PixelRect frame{r.x, top, r.width, r.height - (top - r.y)};
        drawFrame(m_canvas, frame, kShadow);
        // A light frame one pixel down and right of the shadow frame gives the etched look.
        drawFrame(m_canvas, {frame.x + 1, frame.y + 1, frame.width, frame.height}, kLight);
        int w = 0, h = 0;
        Engine::Sdl::textSize(m_canvas, item.text, w, h);
        const int textX = r.x + m_layout.px(4);
        // A face-coloured patch, 2 pixels wider on each side, hides the frame behind the caption.
        Engine::Sdl::fillRect(m_canvas, {textX - 2, r.y, w + 4, m_layout.lineHeight}, kFace);
        Engine::Sdl::drawText(m_canvas, textX, r.y, item.text, kText);
    }

    void paintButton(const DialogItem& item, const PixelRect& r, bool focused, bool pressed) {
        PixelRect face = r;
        // Default and focused buttons get a black outer frame, and their face shrinks by one pixel
        // on each side.
        if ((item.style & kButtonTypeMask) == kDefaultPushButton || focused) {
            drawFrame(m_canvas, r, kText);
            face = {r.x + 1, r.y + 1, r.width - 2, r.height - 2};
        }
        Engine::Sdl::fillRect(m_canvas, toRect(face), kFace);
        drawEdge(m_canvas, face, !pressed);
        drawCentredText(m_canvas, face, item.text, kText);
        if (focused) {
            const PixelRect inner{face.x + 3, face.y + 3, face.width - 6, face.height - 6};
            // A dotted focus rectangle 3 pixels inside the face, drawn with every other pixel.
            for (int x = inner.x; x < inner.x + inner.width; x += 2) {
                Engine::Sdl::drawLine(m_canvas, x, inner.y, x, inner.y, kText);
                Engine::Sdl::drawLine(m_canvas, x, inner.y + inner.height - 1, x, inner.y + inner.height - 1,
                                      kText);
            }
            for (int y = inner.y; y < inner.y + inner.height; y += 2) {
                Engine::Sdl::drawLine(m_canvas, inner.x, y, inner.x, y, kText);
                Engine::Sdl::drawLine(m_canvas, inner.x + inner.width - 1, y, inner.x + inner.width - 1, y,
                                      kText);
            }
        }
    }

    void paintBitmap(const DialogItem& item, const PixelRect& r) {
        drawEdge(m_canvas, r, false);
        // The picture goes inside the one-pixel edge, which is why DialogLayout made the rectangle
        // 2 pixels larger.
        if (item.image)
            Engine::Sdl::drawImage(m_canvas, r.x + 1, r.y + 1, item.image->width, item.image->height,
                                   item.image->rgba.data());
    }

    Canvas* m_canvas;
    const Dialog& m_dialog;
    const DialogLayout& m_layout;
    const DialogView& m_view;
};

// The dialog base units of the font: the average width of the Latin letters and the line height.
void baseUnits(const Canvas* canvas, int& baseX, int& baseY) {
    int width = 0, height = 0;
    Engine::Sdl::textSize(canvas, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", width, height);
    // width/26 is twice the average over 52 letters, so halving it with rounding gives the
    // average. For example, 312 pixels gives (12+1)/2 = 6. 6 and 13 are used when the measurement
    // fails.
    baseX = width > 0 ? (width / 26 + 1) / 2 : 6;
    baseY = height > 0 ? height : 13;
}

} // namespace

DialogOutcome runDialogWindow(std::span<const uint8_t> dialogTemplate, intptr_t param) {
    DialogOutcome outcome;
    std::optional<Dialog> dialog = parseTemplate(dialogTemplate);
    if (!dialog) {
        outcome.failure = DialogFailure::BadTemplate;
        return outcome;
    }
    // Point sizes are taken at 96 pixels per inch.
    const int fontPixels = (dialog->fontPoints * 96 + 36) / 72;
    // The window is sized once the font's base units are known.
    Canvas* canvas = Engine::Sdl::createCanvas(dialog->title, Engine::Sdl::findSansFont(), fontPixels);
    if (!canvas) {
        outcome.failure = DialogFailure::NoWindow;
        return outcome;
    }
    int baseX = 6, baseY = 13;
    baseUnits(canvas, baseX, baseY);
    // Sent before the layout is built, because the layout sizes the bitmap static from the image
    // that init attaches.
    dialogProc(*dialog, kInitDialog, 0, param);
    const DialogLayout layout(*dialog, baseX, baseY, Engine::Sdl::lineHeight(canvas));
    if (!Engine::Sdl::showCanvas(canvas, layout.width, layout.height)) {
        Engine::Sdl::destroyCanvas(canvas);
        outcome.failure = DialogFailure::NoWindow;
        return outcome;
    }
    DialogView view(*dialog, layout);
    DialogPainter painter(canvas, *dialog, layout, view);

    painter.paint();
    // Only endDialog ends the loop; close and quit events reach it through the cancel command.
    while (!dialog->endCode) {
        Engine::Event event;
        if (Engine::Sdl::waitEvent(event, 250))
            view.handle(event);
        // Repaints on every pass, whether or not an event arrived.
        painter.paint();
    }
    Engine::Sdl::destroyCanvas(canvas);
    // Events the closed window left behind (its quit request) are not the game's.
    for (Engine::Event stale; Engine::Sdl::pollEvent(stale);) {
    }
    outcome.endCode = *dialog->endCode;
    return outcome;
}

} // namespace Game::Launcher
