/*
 * Checks the UTF-16 to UTF-8 conversion, which gives no string when a surrogate is unpaired, and
 * checks that a path built from UTF-8 text gives the same bytes back.
 */
#include "Engine/utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, FromUtf16) {
    struct Case {
        const char* name;
        std::u16string text;
        std::optional<std::string> expected;
    };
    // The length is passed explicitly, so the embedded NUL case keeps all three units; a high
    // surrogate followed by a letter fails just as one at the end does.
    const Case cases[] = {
        {"empty", u"", std::string()},
        {"ascii", u"Game.EXE", std::string("Game.EXE")},
        {"two bytes", u"Spi\u00e9l", std::string("Spi\xc3\xa9l")},
        {"three bytes", u"\u20ac\uffff", std::string("\xe2\x82\xac\xef\xbf\xbf")},
        {"surrogate pair", u"a\U0001F600", std::string("a\xf0\x9f\x98\x80")},
        {"highest code point", u"\U0010FFFF", std::string("\xf4\x8f\xbf\xbf")},
        {"lone high surrogate at the end", std::u16string(u"a") + char16_t(0xD83D), std::nullopt},
        {"high surrogate before a letter", std::u16string(1, char16_t(0xD83D)) + u"a", std::nullopt},
        {"lone low surrogate", std::u16string(1, char16_t(0xDE00)), std::nullopt},
        {"embedded NUL", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Engine::toUtf8(c.text.data(), c.text.size()), c.expected) << c.name;
}

TEST(Utf8, PathsKeepTheirText) {
    const std::string text = "dir/Sp\xc3\xa9l/game.exe";
    EXPECT_EQ(Engine::pathToUtf8(Engine::pathFromUtf8(text)), text);
}
