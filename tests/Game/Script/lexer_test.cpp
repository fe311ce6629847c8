/*
 * Tests tokenize and TokenStream: token kinds, numeric payloads, line numbers, table ids for known
 * words and symbols, comment skipping, and errors for unterminated strings. render flattens a
 * token list into compact text, so each lexer case is one line of expected output.
 */
#include "Game/Script/lexer.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Game::Script;

namespace {

// N:name, I:text=value, R:text=value, S:value, Y:symbol, E; "@n" after tokens not on line 1.
std::string render(const std::vector<Token>& tokens) {
    std::ostringstream out;
    for (const auto& t : tokens) {
        // tellp() > 0 means something was already written, so every token except the first is
        // preceded by a space.
        if (out.tellp() > 0)
            out << " ";
        switch (t.kind) {
        case TokenKind::End:
            out << "E";
            break;
        case TokenKind::Name:
            out << "N:" << t.text;
            break;
        case TokenKind::Integer:
            out << "I:" << t.text << "=" << t.integer;
            break;
        case TokenKind::Real:
            out << "R:" << t.text << "=" << t.real;
            break;
        case TokenKind::String:
            out << "S:" << t.text;
            break;
        case TokenKind::Symbol:
            out << "Y:" << t.text;
            break;
        }
        if (t.line != 1)
            out << "@" << t.line;
        // "!payload" marks any non-number token whose integer or real field is not zero. Every
        // case therefore also checks that these fields stay cleared.
        if (t.kind != TokenKind::Integer && t.kind != TokenKind::Real && (t.integer != 0 || t.real != 0.0))
            out << "!payload";
    }
    return out.str();
}

TEST(ScriptLexer, TokenTable) {
    // Names fold to lower case, and "1x" splits into a number and a name. A real needs a digit
    // after the point ("5." is 5 then '.') and a complete exponent ("1e" is 1 then name e). A hex
    // literal has empty text, and "$" without a hex digit is a symbol. Values too large clamp to
    // 9223372036854775807. A doubled quote is one apostrophe. Braces nest but "(*" comments do
    // not, "(*)" does not close itself, an unclosed comment simply ends the input, and a byte not
    // in the table becomes a one-character symbol.
    struct Case {
        const char* source;
        const char* tokens;
    } cases[] = {
        {"", "E"},
        {"BEGIN Begin begin", "N:begin N:begin N:begin E"},
        {"_x1 1x", "N:_x1 I:1=1 N:x E"},
        {"1..5", "I:1=1 Y:.. I:5=5 E"},
        {"1.5", "R:1.5=1.5 E"},
        {"5.", "I:5=5 Y:. E"},
        {"1e5 2.5E-3", "R:1e5=100000 R:2.5E-3=0.0025 E"},
        {"1e", "I:1=1 N:e E"},
        {"1e+", "I:1=1 N:e Y:+ E"},
        {"1e+x", "I:1=1 N:e Y:+ N:x E"},
        {"3E+2", "R:3E+2=300 E"},
        {"$ff $FF $0", "I:=255 I:=255 I:=0 E"},
        {"$ x", "Y:$ N:x E"},
        {"$g", "Y:$ N:g E"},
        {"99999999999999999999", "I:99999999999999999999=9223372036854775807 E"},
        {"$FFFFFFFFFFFFFFFFFF", "I:=9223372036854775807 E"},
        {"'it''s' ''", "S:it's S: E"},
        {"'A\nb' x", "S:A\nb N:x E"}, // a line feed in a string is not counted
        {":= <> <= >= .. : =", "Y::= Y:<> Y:<= Y:>= Y:.. Y:: Y:= E"},
        {"< > =<", "Y:< Y:> Y:= Y:< E"},
        {"a{b{c}d}e", "N:a N:e E"},
        {"a(*b(*c*)d", "N:a N:d E"},
        {"(*)x*)y", "N:y E"},
        {"(**)z", "N:z E"},
        {"a{ never closed", "N:a E"},
        {"a(* never closed", "N:a E"},
        {"a // rest\nb", "N:a N:b@2 E@2"},
        {"a // end", "N:a E"},
        {"x\n{\n}\n(*\n*)y", "N:x N:y@5 E@5"},
        {"#\xE9;", "Y:# Y:\xE9 Y:; E"},
        {"a.x", "N:a Y:. N:x E"},
        {"p.ALPHA", "N:p Y:. N:alpha E"},
    };
    for (const auto& c : cases) {
        TokenizeResult r = tokenize(c.source);
        // Every case must tokenize without error before its tokens are compared.
        ASSERT_TRUE(r.ok()) << c.source << ": " << r.error;
        EXPECT_EQ(render(r.tokens), c.tokens) << "source: " << c.source;
    }
}

// Words and symbols the compiler looks for carry their table id; strings and numbers never do,
// whatever their text, and other names have none.
TEST(ScriptLexer, KnownWordsAndSymbolsCarryTheirIds) {
    // "Ends" differs from "end" and gets no id, and 'end' as a string gets none either. "Div"
    // folds to the table word "div", and "." and ".." get separate ids.
    const TokenizeResult r = tokenize("BEGIN Ends 'end' := <= < .. . x Div 12");
    ASSERT_TRUE(r.ok());
    const std::vector<std::pair<TokenKind, int16_t>> expected = {{TokenKind::Name, tokenId("begin")},
                                                                 {TokenKind::Name, 0},
                                                                 {TokenKind::String, 0},
                                                                 {TokenKind::Symbol, tokenId(":=")},
                                                                 {TokenKind::Symbol, tokenId("<=")},
                                                                 {TokenKind::Symbol, tokenId("<")},
                                                                 {TokenKind::Symbol, tokenId("..")},
                                                                 {TokenKind::Symbol, tokenId(".")},
                                                                 {TokenKind::Name, 0},
                                                                 {TokenKind::Name, tokenId("div")},
                                                                 {TokenKind::Integer, 0},
                                                                 {TokenKind::End, 0}};
    ASSERT_EQ(r.tokens.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.tokens[i].kind, expected[i].first) << i;
        EXPECT_EQ(r.tokens[i].id, expected[i].second) << i << " " << r.tokens[i].text;
    }
    EXPECT_NE(tokenId("begin"), 0);
    // Reserved words have ids up to kReservedWordCount, and the other words in the table, such as
    // "div", come after them.
    EXPECT_LE(tokenId("of"), kReservedWordCount);
    EXPECT_GT(tokenId("div"), kReservedWordCount);
}

// Every word and symbol of the table is found, a word in any letter case; words that only start
// or end like one of them, or differ from one in a letter, are plain names.
TEST(ScriptLexer, EveryTableTextIsFoundAndNearMissesAreNot) {
    // Changes only the ASCII letters a to z, so symbol texts pass through unchanged.
    const auto upper = [](std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return text;
    };
    // Id 0 means "no id", so the scan starts at 1, and kTokenTexts is indexed by id.
    for (size_t id = 1; id < std::size(kTokenTexts); ++id) {
        const std::string text(kTokenTexts[id]);
        // A text is treated as a word when it starts with a lowercase letter; any other text is a
        // symbol.
        const bool word = text[0] >= 'a' && text[0] <= 'z';
        std::vector<std::string> spellings = {text};
        if (word)
            spellings.push_back(upper(text));
        for (const std::string& spelling : spellings) {
            const TokenizeResult r = tokenize(spelling);
            ASSERT_TRUE(r.ok()) << spelling;
            // Two tokens, the text and End, means that a multi-character symbol such as ":=" comes
            // out as one token, not as its parts.
            ASSERT_EQ(r.tokens.size(), 2u) << spelling;
            EXPECT_EQ(r.tokens[0].kind, word ? TokenKind::Name : TokenKind::Symbol) << spelling;
            EXPECT_EQ(r.tokens[0].id, static_cast<int16_t>(id)) << spelling;
        }
        if (!word)
            continue;
        // The near misses are: a plural, the word without its first letter, without its last
        // letter, with its first letter changed to z, and with its last letter changed to z.
        const std::string misses[] = {text + "s", text.substr(1), text.substr(0, text.size() - 1),
                                      "z" + text.substr(1), text.substr(0, text.size() - 1) + "z"};
        for (const std::string& miss : misses) {
            // A miss that is itself a table text, or empty, is skipped, since it is not a near
            // miss.
            if (miss.empty() || tokenId(miss) != 0)
                continue; // "do" short of "downto" is a word of its own
            const TokenizeResult r = tokenize(miss);
            ASSERT_EQ(r.tokens.size(), 2u) << miss;
            EXPECT_EQ(r.tokens[0].id, 0) << miss;
        }
    }
}

// Read one at a time into the same token, the stream gives the tokens of the list, each with only
// its own payload, and End from the end on.
TEST(ScriptLexer, StreamFillsOneTokenWithTheTokensOfTheList) {
    const char* sources[] = {"12 x 2.5 'it''s' $ff := ..", "1e5 Begin 'a'\n{c}\n$10 <> x", "", "(* x *)"};
    for (const char* source : sources) {
        TokenStream stream(source);
        std::vector<Token> streamed;
        Token token;
        // next writes every token into the same Token object. A field left over from the previous
        // token would therefore show up in render, for example as "!payload".
        do {
            stream.next(token);
            streamed.push_back(token);
        } while (token.kind != TokenKind::End);
        // After End, one more call must give End again. The listed tokens repeat their last token
        // to match.
        stream.next(token);
        streamed.push_back(token);
        std::vector<Token> listed = tokenize(source).tokens;
        listed.push_back(listed.back());
        EXPECT_EQ(render(streamed), render(listed)) << source;
        EXPECT_TRUE(stream.error().empty()) << source;
    }
    TokenStream open("a 'b");
    Token token;
    open.next(token);
    // The second call reaches the open string, returns End instead of a token and records the
    // error.
    open.next(token);
    EXPECT_EQ(token.kind, TokenKind::End);
    EXPECT_EQ(open.error(), "line 1: unterminated string");
}

TEST(ScriptLexer, UnterminatedStringNamesTheLineWhereItBegan) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"'abc", "line 1: unterminated string"},
        {"x\n\ny := 'ab\ncd", "line 3: unterminated string"},
        {"'it''", "line 1: unterminated string"},
        {"a end. 'late", "line 1: unterminated string"},
    };
    for (const auto& c : cases) {
        TokenizeResult r = tokenize(c.source);
        EXPECT_EQ(r.error, c.error) << c.source;
        // On any error the token list comes back empty.
        EXPECT_TRUE(r.tokens.empty());
    }
}

} // namespace
