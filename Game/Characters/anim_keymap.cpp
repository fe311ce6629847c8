/*
 * Reads a line-based keymap text file into a list of named animation actions and a per-scancode
 * table of action indices, and answers lookups against them. load splits each line into
 * blank-separated tokens with '#' comments cut off. ACTION lines are recorded by name, and the
 * first of duplicate names wins. KEY lines are resolved through keyScancode to a scancode and
 * through a load-time name index to an action, so a KEY can only name an action declared on an
 * earlier line. Faulty lines are reported on stderr and skipped, so a partly bad file still loads.
 */
#include "Game/Characters/anim_keymap.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace Game {

namespace {

constexpr size_t kLineBytes = 1024; // 1023 characters and the terminator; longer lines come in pieces
constexpr char kBlanks[] = " \t\r\n";

// Takes the line by value so the comment can be cut off in place. A line of only blanks or only a
// comment yields no tokens.
std::vector<std::string> tokens(std::string line) {
    if (size_t hash = line.find('#'); hash != std::string::npos)
        line.resize(hash);
    std::vector<std::string> result;
    size_t at = 0;
    while (true) {
        at = line.find_first_not_of(kBlanks, at);
        if (at == std::string::npos)
            break;
        size_t end = line.find_first_of(kBlanks, at);
        result.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // After the last token end is npos, and find_first_not_of from npos returns npos, which
        // ends the loop.
        at = end;
    }
    return result;
}

// "F" followed by a decimal number: F1-F12 and F13-F24. The number saturates, so no run of digits can
// overflow it into a valid key.
int32_t functionKey(const std::string& upper) {
    if (upper.size() < 2 || upper[0] != 'F')
        return -1;
    uint32_t number = 0;
    for (size_t i = 1; i < upper.size(); ++i) {
        if (upper[i] < '0' || upper[i] > '9')
            return -1;
        // Example: "F05" gives 5 and so scancode 62, because leading zeros add nothing.
        number = number >= 1000 ? 1000 : number * 10 + uint32_t(upper[i] - '0');
    }
    if (number >= 1 && number <= 12)
        return int32_t(57 + number);
    if (number >= 13 && number <= 24)
        return int32_t(91 + number);
    return -1;
}

int32_t namedKey(const std::string& upper) {
    static const struct {
        const char* name;
        int32_t scancode;
    } kNamed[] = {{"ENTER", 40}, {"RETURN", 40}, {"ESC", 41},  {"ESCAPE", 41}, {"SPACE", 44},
                  {"RIGHT", 79}, {"LEFT", 80},   {"DOWN", 81}, {"UP", 82}};
    for (const auto& key : kNamed)
        if (upper == key.name)
            return key.scancode;
    return -1;
}

} // namespace

// Single characters map arithmetically: "b" becomes "B" and gives 4 + 1 = 5, "1" gives 30 and "0"
// gives 39. Only ASCII letters are upper-cased.
int32_t AnimKeymap::keyScancode(const std::string& name) {
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    if (upper.size() == 1) {
        const char c = upper[0];
        if (c >= 'A' && c <= 'Z')
            return 4 + (c - 'A');
        if (c >= '1' && c <= '9')
            return 30 + (c - '1');
        return c == '0' ? 39 : -1;
    }
    // No name in kNamed is longer than six characters, so longer names go straight to the
    // function-key parse.
    if (upper.size() <= 6)
        if (int32_t named = namedKey(upper); named >= 0)
            return named;
    return functionKey(upper);
}

bool AnimKeymap::load(const std::string& filePath) {
    path = filePath;
    actions.clear();
    bindings.clear();
    // Clearing before the open means a failed open leaves nothing from an earlier load.
    keyTable.fill(-1);

    std::FILE* file = std::fopen(filePath.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "[keymap] cannot open %s\n", filePath.c_str());
        return false;
    }
    // Action index by name while loading, so that a file of many actions loads in time proportional
    // to its size.
    std::unordered_map<std::string, size_t> actionIndex;
    char buffer[kLineBytes];
    int lineNumber = 0;
    while (std::fgets(buffer, sizeof buffer, file)) {
        ++lineNumber;
        const std::vector<std::string> t = tokens(buffer);
        if (t.empty())
            continue;
        if (t[0] == "ACTION") {
            if (t.size() < 4)
                std::fprintf(stderr, "[keymap] line %d: ACTION needs <name> <clip> <oneshot> [baseAfter]\n",
                             lineNumber);
            else if (!actionIndex.try_emplace(t[1], actions.size()).second)
                std::fprintf(stderr, "[keymap] line %d: duplicate action '%s' ignored\n", lineNumber,
                             t[1].c_str());
            else
                actions.push_back({t[1], t[2], t[3] == "1", t.size() > 4 ? t[4] : std::string()});
        } else if (t[0] == "KEY") {
            if (t.size() < 3) {
                std::fprintf(stderr, "[keymap] line %d: KEY needs <key> <action>\n", lineNumber);
                continue;
            }
            const int32_t scancode = keyScancode(t[1]);
            const auto found = actionIndex.find(t[2]);
            // The pointer into actions stays valid because nothing is appended to actions between
            // this lookup and its use.
            const Action* action = found == actionIndex.end() ? nullptr : &actions[found->second];
            if (scancode < 0 || scancode >= int32_t(keyTable.size())) {
                std::fprintf(stderr, "[keymap] line %d: unknown key '%s'\n", lineNumber, t[1].c_str());
            } else if (!action) {
                std::fprintf(stderr, "[keymap] line %d: key '%s' -> unknown action '%s'\n", lineNumber,
                             t[1].c_str(), t[2].c_str());
            } else {
                int32_t& entry = keyTable[size_t(scancode)];
                // A later KEY line for the same scancode replaces the table entry. The earlier
                // Binding record stays in bindings, so bindings can hold more records than there
                // are bound keys.
                if (entry >= 0)
                    std::fprintf(stderr, "[keymap] line %d: key '%s' rebinds '%s' -> '%s'\n", lineNumber,
                                 t[1].c_str(), actions[size_t(entry)].name.c_str(), t[2].c_str());
                entry = int32_t(action - actions.data());
                bindings.push_back({scancode, t[1], t[2]});
            }
        } else {
            std::fprintf(stderr, "[keymap] line %d: unknown directive '%s' (expected ACTION or KEY)\n",
                         lineNumber, t[0].c_str());
        }
    }
    std::fclose(file);
    std::fprintf(stderr, "[keymap] loaded %s: %d actions, %d key bindings\n", filePath.c_str(),
                 int(actions.size()), int(bindings.size()));
    return true;
}

// Searches linearly by name, because the name index built during load is not kept.
const AnimKeymap::Action* AnimKeymap::findAction(const std::string& name) const {
    for (const Action& action : actions)
        if (action.name == name)
            return &action;
    return nullptr;
}

std::string AnimKeymap::actionForKey(uint32_t scancode) const {
    if (scancode >= keyTable.size())
        return {};
    const int32_t entry = keyTable[scancode];
    // Checks the entry against actions too, so a keyTable changed outside load cannot index past
    // the end.
    if (entry < 0 || size_t(entry) >= actions.size())
        return {};
    return actions[size_t(entry)].name;
}

} // namespace Game
