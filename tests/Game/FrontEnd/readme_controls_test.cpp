// The README's controls table against the default bindings the game installs on the sample root.
#include "Engine/input.h"
#include "Engine/input_bindings.h"
#include "Game/Saves/game_settings.h"
#include "Game/Tables/exe_tables.h"
#include "tests/support/built_paths.h"
#include "tests/support/sample_bindings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One README row's three binding cells after the action column. expectedRow builds the same shape,
// so both sides must join several names the same way, with ", ".
struct ControlsRow {
    std::string keyboard;
    std::string mouse;
    std::string pad;
};

// The cells of the table under "## Controls", by the action named in the first column.
std::map<std::string, ControlsRow> readmeControls(const std::string& path) {
    std::ifstream in(path);
    std::map<std::string, ControlsRow> rows;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            // Stopping at the next heading keeps tables in later sections out of the map.
            if (inSection)
                break;
            inSection = line == "## Controls";
            continue;
        }
        // Only lines starting with "| " count, so a separator line such as "|---|---|" is skipped,
        // because its second character is '-'.
        if (!inSection || line.rfind("| ", 0) != 0)
            continue;
        std::vector<std::string> cells;
        // The leading pipe is dropped so that the first cell is the action name. For example, "|
        // Sprint | Left Shift | | |" splits into "Sprint", "Left Shift", "" and "". getline yields
        // no empty cell after the final pipe.
        std::stringstream stream(line.substr(1));
        std::string cell;
        while (std::getline(stream, cell, '|')) {
            // Only spaces are trimmed. A cell of nothing but spaces has no first non-space
            // character, so it becomes "".
            const size_t first = cell.find_first_not_of(' ');
            const size_t last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        // Rows with fewer than four cells are ignored. If two rows have the same action name, the
        // later one replaces the earlier.
        if (cells.size() >= 4)
            rows[cells[0]] = {cells[1], cells[2], cells[3]};
    }
    return rows;
}

// Uppercase letters and digits name themselves, and the mouse buttons are MouseLeft, MouseLeft + 1
// and MouseLeft + 2. Any other code becomes "code N", which the README would have to show
// literally to match.
std::string codeName(int32_t code) {
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return std::string(1, static_cast<char>(code));
    switch (code) {
    case Engine::KeyCode::LeftShift:
        return "Left Shift";
    case Engine::KeyCode::MouseLeft:
        return "left button";
    case Engine::KeyCode::MouseLeft + 1:
        return "middle button";
    case Engine::KeyCode::MouseLeft + 2:
        return "right button";
    case Engine::KeyCode::WheelUp:
        return "wheel up";
    case Engine::KeyCode::WheelDown:
        return "wheel down";
    default:
        return "code " + std::to_string(code);
    }
}

// With two bound slots, "A" then "B" give "A, B". The first name gets no separator.
void appendName(std::string& cell, const std::string& name) {
    cell += (cell.empty() ? "" : ", ") + name;
}

// The README's name of each bound action, and what the engine handles on the pad without a binding.
struct DocumentedAction {
    int32_t action;
    const char* name;
    // Text that starts the pad cell. Any bound pad bits are appended after it, as in "left stick,
    // pad bits 0x40".
    const char* fixedPad;
};

// The action numbers index the binding tables. Each name must match the README's first cell
// exactly, punctuation included. The test's second loop fails for any action bound by default that
// is missing here.
constexpr DocumentedAction kDocumented[] = {
    {14, "Move forward", "left stick"},
    {15, "Move back", "left stick"},
    {16, "Move left", "left stick"},
    {17, "Move right", "left stick"},
    {23, "Sprint", ""},
    {24, "Sneak", ""},
    {1, "Look back", ""},
    {6, "Attack, shoot, throw (hold: hard blow, execution, charged throw)", ""},
    {8, "Aim, lock on", ""},
    {2, "Reload", ""},
    {0, "Use, signal an ally, back to a wall", ""},
};

// The cells the README must show for one action of the installed tables.
ControlsRow expectedRow(const Game::GameSettings& settings, const DocumentedAction& documented) {
    // Reads slot 0 and then slot 1, so names appear in slot order. A zero code leaves the slot
    // out. Codes from MouseLeft upward, the wheel included, go in the mouse cell. Pad bits print
    // as lowercase hex with no padding, so 0x40 gives "pad bits 0x40".
    ControlsRow row{"", "", documented.fixedPad};
    // InputBindings takes a non-const pointer. Only get is called on it here.
    Engine::InputBindings keys(const_cast<int32_t*>(settings.keyBindings.data()));
    Engine::InputBindings pad(const_cast<int32_t*>(settings.padBindings.data()));
    for (int32_t column = 0; column < 2; ++column) {
        if (const int32_t code = keys.get(documented.action, column))
            appendName(code >= Engine::KeyCode::MouseLeft ? row.mouse : row.keyboard, codeName(code));
        if (const int32_t bits = pad.get(documented.action, column)) {
            char text[32];
            std::snprintf(text, sizeof text, "pad bits 0x%x", static_cast<unsigned>(bits));
            appendName(row.pad, text);
        }
    }
    return row;
}

// The settings a fresh Settings.dat starts from: the defaults of the sample's executable tables.
Game::GameSettings sampleDefaults() {
    // The sample key bindings are written into a copy of the current tables, and that copy is
    // installed only while GameSettings is built. The saved tables are installed again before
    // returning, so later tests see the tables as they were.
    const Game::ExeTables saved = Game::ExeTables::instance();
    Game::ExeTables tables = saved;
    TestSupport::writeSampleKeyBindings(tables.defaultBindings);
    Game::ExeTables::assign(std::move(tables));
    Game::GameSettings settings;
    Game::ExeTables::assign(Game::ExeTables(saved));
    return settings;
}

TEST(ReadmeControls, TableShowsTheInstalledDefaultBindings) {
    const std::map<std::string, ControlsRow> readme =
        readmeControls(std::string(TAVOMIRE_SOURCE_DIR) + "/README.md");
    // A missing file or a renamed heading both give an empty map, and the assertion stops the test
    // before every row is reported as missing.
    ASSERT_FALSE(readme.empty()) << "README.md has no table under \"## Controls\"";
    const Game::GameSettings settings = sampleDefaults();

    for (const DocumentedAction& documented : kDocumented) {
        const auto found = readme.find(documented.name);
        ASSERT_NE(found, readme.end())
            << "README.md's controls table has no row \"" << documented.name << "\"";
        const ControlsRow expected = expectedRow(settings, documented);
        EXPECT_EQ(found->second.keyboard, expected.keyboard) << documented.name;
        EXPECT_EQ(found->second.mouse, expected.mouse) << documented.name;
        EXPECT_EQ(found->second.pad, expected.pad) << documented.name;
    }

    // A newly bound action needs a row (and a name here) too.
    Engine::InputBindings keys(const_cast<int32_t*>(settings.keyBindings.data()));
    Engine::InputBindings pad(const_cast<int32_t*>(settings.padBindings.data()));
    // An action counts as bound when any of its four slots is nonzero, keyboard and pad together.
    // It counts as documented when any entry of kDocumented has that number.
    for (int32_t action = 0; action < Engine::InputBindings::ActionCount; ++action) {
        const bool bound =
            keys.get(action, 0) || keys.get(action, 1) || pad.get(action, 0) || pad.get(action, 1);
        bool documented = false;
        for (const DocumentedAction& row : kDocumented)
            documented = documented || row.action == action;
        EXPECT_TRUE(!bound || documented)
            << "action " << action << " is bound by default but not in the README";
    }
}

} // namespace
