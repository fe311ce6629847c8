#include "tests/support/sample_remap_texts.h"

namespace TestSupport {

std::vector<GxtEntry> sampleRemapTexts() {
    return {
        {"MFWD", u"Forward"},     {"MBACK", u"Backward"},  {"MLEFT", u"Left"},      {"MRIGHT", u"Right"},
        {"SPRINT", u"Run"},       {"SNEAK", u"Sneak"},     {"LOOKB", u"Look Back"}, {"PEEKL", u"Peek Left"},
        {"PEEKR", u"Peek Right"}, {"PERSON1", u"View"},    {"PAUSE", u"Pause"},     {"ACTION1", u"Attack"},
        {"ACTION2", u"Aim"},      {"RELOAD", u"Reload"},   {"USE", u"Use"},         {"INVSWAP", u"Swap"},
        {"INVUP", u"Item Up"},    {"INVDN", u"Item Down"}, {"INV1", u"Item 1"},     {"INV2", u"Item 2"},
        {"INV3", u"Item 3"},      {"INV4", u"Item 4"},     {"CRMOK", u"OK"},        {"CRMCANC", u"Cancel"},
        {"KEYW", u"W"},           {"KEYS", u"S"},          {"KEYA", u"A"},          {"KEYD", u"D"},
        {"KEYC", u"C"},           {"KEYE", u"E"},          {"KEYR", u"R"},          {"KEYQ", u"Q"},
        {"KEYZ", u"Z"},           {"KEYLSH", u"LShift"},   {"KEYESC", u"Esc"},      {"PCLMB", u"Mouse1"},
        {"PCRMB", u"Mouse2"}};
}

} // namespace TestSupport
