#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace Game::Script {

enum class TokenKind : int32_t { End = 0, Name = 1, Integer = 2, Real = 3, String = 4, Symbol = 5 };

// The words and symbols the compiler looks for. A Name or Symbol token whose text is one of them
// carries its index as its id, so the compiler compares small numbers instead of strings. The
// reserved words come first, at ids 1 to kReservedWordCount.
inline constexpr std::string_view kTokenTexts[] = {
    "",
    // reserved words
    "begin", "end", "var", "const", "type", "procedure", "function", "script", "entity", "if", "then", "else",
    "while", "do", "for", "to", "downto", "repeat", "until", "case", "of",
    // other words with a meaning in some place
    "and", "or", "not", "div", "mod", "forward", "game_var", "level_var", "scriptmain",
    // symbols
    "(", ")", "[", "]", "*", "+", "-", "/", ",", ".", "..", ":", ":=", ";", "=", "<>", "<", ">", "<=", ">="};
inline constexpr int16_t kReservedWordCount = 21;

// The id of a word or symbol, 0 for any other text.
constexpr int16_t tokenId(std::string_view text) {
    for (size_t i = 1; i < std::size(kTokenTexts); ++i)
        if (kTokenTexts[i] == text)
            return static_cast<int16_t>(i);
    return 0;
}

// A word or symbol of kTokenTexts named in the compiler's code, turned into its id as that code is
// built (a text missing from the table does not build).
struct TokenText {
    consteval TokenText(const char* literal) : text(literal), id(tokenId(literal)) {
        if (id == 0)
            throw "not in kTokenTexts";
    }
    const char* text;
    int16_t id;
};

struct Token {
    TokenKind kind = TokenKind::End;
    int16_t id = 0;   // index in kTokenTexts of a Name's or Symbol's text, else 0
    std::string text; // Name: lower case; literals as written; String: its value; hex Integer: empty
    int64_t integer = 0;
    double real = 0.0;
    int32_t line = 1;
};

// Reads the tokens of a source text one at a time, so that compiling keeps only the few tokens it
// looks at rather than a list as large as the text. The text must outlive the stream.
class TokenStream {
public:
    explicit TokenStream(std::string_view source) : m_src(source) {}

    // Fills `out` with the next token, reusing its text's storage. At the end of the text, and at
    // every call after it or after a lexical error, `out` is an End token.
    void next(Token& out);
    // The lexical error met so far ("line <n>: unterminated string"); empty while there is none.
    const std::string& error() const { return m_error; }

private:
    unsigned char at(size_t i) const { return i < m_src.size() ? static_cast<unsigned char>(m_src[i]) : 0; }
    void skipTo(size_t end);
    void word(Token& out);
    void number(Token& out);
    bool string(Token& out);
    void symbol(Token& out);

    std::string_view m_src;
    size_t m_pos = 0;
    int32_t m_line = 1;
    std::string m_error;
};

// The token list (always ending with one End token) or the one lexical error text.
struct TokenizeResult {
    std::vector<Token> tokens;
    std::string error; // "line <n>: unterminated string"; empty on success

    bool ok() const { return error.empty(); }
};

TokenizeResult tokenize(std::string_view source);

} // namespace Game::Script
