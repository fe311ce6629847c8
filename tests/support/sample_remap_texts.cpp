/*
 * Builds the game text of the control-remapping page. sampleRemapTexts lists 22 action labels and
 * the OK and cancel texts, then appends the key and mouse names that keyNames produces. keyNames
 * generates the letters, digits and function keys in loops and takes every other key and mouse
 * input from a fixed table. The final order is actions, buttons, letters, digits, F1 to F12, then
 * the table.
 */
#include "tests/support/sample_remap_texts.h"

#include <string>

namespace TestSupport {

namespace {

// The names of the keys and mouse inputs that can be bound, under their game-text keys; the names keep
// to the sample fonts' characters (no quotes, no '#', ';', '=', '\' or '`').
std::vector<GxtEntry> keyNames() {
    // The entries are filled in output order: A to Z, then 0 to 9, then F1 to F12, then the fixed
    // table.
    std::vector<GxtEntry> names;
    // Each letter is both the key suffix and the one-character name, so 'Q' gives KEYQ shown as
    // "Q". A to Z are ASCII, so widening to char16_t keeps the value.
    for (char c = 'A'; c <= 'Z'; ++c)
        names.push_back({std::string("KEY") + c, std::u16string(1, char16_t(c))});
    // The digits follow the same pattern, from KEY0 ("0") to KEY9 ("9").
    for (char c = '0'; c <= '9'; ++c)
        names.push_back({std::string("KEY") + c, std::u16string(1, char16_t(c))});
    // The number is turned into text once and used twice. For example, f = 10 gives the key KEYF10
    // and, widened character by character into UTF-16, the name "F10".
    for (int f = 1; f <= 12; ++f) {
        const std::string number = std::to_string(f);
        names.push_back({"KEYF" + number, u"F" + std::u16string(number.begin(), number.end())});
    }
    // These keys have no single printable character that the fonts allow, so their names are
    // spelled out (Quote, Hash, Backslash). Mouse inputs use PC-prefixed keys instead of KEY.
    const std::vector<GxtEntry> others = {
        {"KEYSH", u"Shift"},     {"KEYSPC", u"Space"},      {"KEYHASH", u"Hash"},
        {"KEYHYP2", u"Quote"},   {"KEYCOMM", u"Comma"},     {"KEYMINU", u"Minus"},
        {"KEYFSTO", u"Period"},  {"KEYFSLA", u"Slash"},     {"KEYSEMI", u"Semicolon"},
        {"KEYEQU", u"Equals"},   {"KEYLBR", u"["},          {"KEYBSLA", u"Backslash"},
        {"KEYRBR", u"]"},        {"KEYHYP1", u"Backquote"}, {"KEYESC", u"Esc"},
        {"KEYINS", u"Insert"},   {"KEYDEL", u"Delete"},     {"KEYHOME", u"Home"},
        {"KEYEND", u"End"},      {"KEYPGUP", u"Page Up"},   {"KEYPGDN", u"Page Down"},
        {"KEYUP", u"Up"},        {"KEYDOWN", u"Down"},      {"KEYLEFT", u"Left"},
        {"KEYRIGH", u"Right"},   {"KEYPDIV", u"Pad /"},     {"KEYPTIM", u"Pad Times"},
        {"KEYPPLU", u"Pad +"},   {"KEYPMIN", u"Pad -"},     {"KEYPDEL", u"Pad ."},
        {"KEYPEND", u"Pad 1"},   {"KEYPDOW", u"Pad 2"},     {"KEYPPGD", u"Pad 3"},
        {"KEYPLEF", u"Pad 4"},   {"KEYPAD5", u"Pad 5"},     {"KEYPRIG", u"Pad 6"},
        {"KEYPHOM", u"Pad 7"},   {"KEYPUP", u"Pad 8"},      {"KEYPPGU", u"Pad 9"},
        {"KEYPINS", u"Pad 0"},   {"KEYNLOC", u"Num Lock"},  {"KEYPENT", u"Pad Enter"},
        {"KEYBS", u"Backspace"}, {"KEYTAB", u"Tab"},        {"KEYCAPS", u"Caps Lock"},
        {"KEYENT", u"Enter"},    {"KEYLSH", u"LShift"},     {"KEYRSH", u"RShift"},
        {"KEYLCTR", u"LCtrl"},   {"KEYRCTR", u"RCtrl"},     {"KEYLALT", u"LAlt"},
        {"KEYRALT", u"RAlt"},    {"KEYLWIN", u"LWin"},      {"KEYRWIN", u"RWin"},
        {"KEYRCLI", u"Menu"},    {"PCLMB", u"Mouse1"},      {"PCMMB", u"Mouse3"},
        {"PCRMB", u"Mouse2"},    {"PCX1MB", u"Mouse4"},     {"PCX2MB", u"Mouse5"},
        {"PCMWUP", u"Wheel Up"}, {"PCMWDN", u"Wheel Down"}};
    // The table goes after the generated names, so the letters stay first.
    names.insert(names.end(), others.begin(), others.end());
    return names;
}

} // namespace

// The 22 action labels come first, then CRMOK and CRMCANC, and every key name is appended after
// them.
std::vector<GxtEntry> sampleRemapTexts() {
    std::vector<GxtEntry> texts = {
        {"MFWD", u"Forward"},     {"MBACK", u"Backward"},  {"MLEFT", u"Left"},      {"MRIGHT", u"Right"},
        {"SPRINT", u"Run"},       {"SNEAK", u"Sneak"},     {"LOOKB", u"Look Back"}, {"PEEKL", u"Peek Left"},
        {"PEEKR", u"Peek Right"}, {"PERSON1", u"View"},    {"PAUSE", u"Pause"},     {"ACTION1", u"Attack"},
        {"ACTION2", u"Aim"},      {"RELOAD", u"Reload"},   {"USE", u"Use"},         {"INVSWAP", u"Swap"},
        {"INVUP", u"Item Up"},    {"INVDN", u"Item Down"}, {"INV1", u"Item 1"},     {"INV2", u"Item 2"},
        {"INV3", u"Item 3"},      {"INV4", u"Item 4"},     {"CRMOK", u"OK"},        {"CRMCANC", u"Cancel"}};
    // The vector that keyNames returns lives for the whole loop, so its entries are moved out
    // rather than copied.
    for (GxtEntry& name : keyNames())
        texts.push_back(std::move(name));
    return texts;
}

} // namespace TestSupport
