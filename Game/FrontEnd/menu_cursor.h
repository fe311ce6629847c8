#pragma once

#include <cstdint>

namespace Game {

// The cursor of a text list: the selected row, the first row shown, the number of rows and how many
// are shown at once. Moving past either end wraps around.
struct MenuCursor {
    int32_t selected = 0;
    int32_t first = 0;
    int32_t count = 0;
    int32_t visible = 1;

    void reset(int32_t rows, int32_t visibleRows) {
        selected = first = 0;
        count = rows < 0 ? 0 : rows;
        visible = visibleRows < 1 ? 1 : visibleRows;
    }
    void select(int32_t row) {
        selected = row;
        keepVisible();
    }
    void previous() {
        if (count > 0)
            select((selected + count - 1) % count);
    }
    void next() {
        if (count > 0)
            select((selected + 1) % count);
    }
    // Scrolls so that the selected row is among the shown ones.
    void keepVisible() {
        if (selected < first)
            first = selected;
        else if (selected >= first + visible)
            first = selected - visible + 1;
    }
};

} // namespace Game
