#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Game::Script {

enum class TokenKind : int32_t { End = 0, Name = 1, Integer = 2, Real = 3, String = 4, Symbol = 5 };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text; // Name: lower case; literals as written; String: its value; hex Integer: empty
    int64_t integer = 0;
    double real = 0.0;
    int32_t line = 1;
};

// The token list (always ending with one End token) or the one lexical error text.
struct TokenizeResult {
    std::vector<Token> tokens;
    std::string error; // "line <n>: unterminated string"; empty on success

    bool ok() const { return error.empty(); }
};

TokenizeResult tokenize(std::string_view source);

} // namespace Game::Script
