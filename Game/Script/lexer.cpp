#include "Game/Script/lexer.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <unordered_map>

namespace Game::Script {

namespace {

bool isSpace(unsigned char c) {
    return std::isspace(c) != 0;
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(unsigned char c) {
    return std::isxdigit(c) != 0;
}
bool isLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isWordByte(unsigned char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}

// Accumulates digits of a base, saturating at the largest 64-bit value.
int64_t saturatingValue(std::string_view digits, int base) {
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (char ch : digits) {
        auto c = static_cast<unsigned char>(ch);
        unsigned digit = isDigit(c) ? c - '0' : (std::tolower(c) - 'a' + 10);
        if (value > (kMax - digit) / static_cast<uint64_t>(base))
            return static_cast<int64_t>(kMax);
        value = value * static_cast<uint64_t>(base) + digit;
    }
    return static_cast<int64_t>(value);
}

// Token texts by text, for the ids of the lexer's Name and Symbol tokens.
int16_t lookupTokenId(std::string_view text) {
    static const std::unordered_map<std::string_view, int16_t> ids = [] {
        std::unordered_map<std::string_view, int16_t> map;
        for (size_t i = 1; i < std::size(kTokenTexts); ++i)
            map.emplace(kTokenTexts[i], static_cast<int16_t>(i));
        return map;
    }();
    auto it = ids.find(text);
    return it == ids.end() ? 0 : it->second;
}

class Lexer {
public:
    explicit Lexer(std::string_view src) : m_src(src) {}

    TokenizeResult run() {
        TokenizeResult result;
        // Tokens average well over four source bytes; one reservation saves the copies of growth.
        result.tokens.reserve(m_src.size() / 4 + 1);
        while (m_pos < m_src.size()) {
            if (!step(result))
                return {{}, result.error};
        }
        Token end;
        end.line = m_line;
        result.tokens.push_back(std::move(end));
        return result;
    }

private:
    unsigned char at(size_t i) const { return i < m_src.size() ? static_cast<unsigned char>(m_src[i]) : 0; }

    void add(TokenizeResult& result, TokenKind kind, std::string text, int32_t line) {
        Token& t = result.tokens.emplace_back();
        t.kind = kind;
        if (kind == TokenKind::Name || kind == TokenKind::Symbol)
            t.id = lookupTokenId(text);
        t.text = std::move(text);
        t.line = line;
    }

    // Skips a comment starting at m_pos, counting line feeds up to `end`.
    void skipTo(size_t end) {
        for (; m_pos < end; ++m_pos)
            if (m_src[m_pos] == '\n')
                ++m_line;
    }

    bool step(TokenizeResult& result) {
        const unsigned char c = at(m_pos);
        if (c == '\n') {
            ++m_line;
            ++m_pos;
        } else if (isSpace(c)) {
            ++m_pos;
        } else if (c == '{') {
            size_t i = m_pos + 1;
            for (int depth = 1; i < m_src.size() && depth > 0; ++i) {
                if (m_src[i] == '{')
                    ++depth;
                else if (m_src[i] == '}')
                    --depth;
            }
            skipTo(i);
        } else if (c == '(' && at(m_pos + 1) == '*') {
            size_t close = m_src.find("*)", m_pos + 2);
            skipTo(close == std::string_view::npos ? m_src.size() : close + 2);
        } else if (c == '/' && at(m_pos + 1) == '/') {
            size_t lf = m_src.find('\n', m_pos);
            m_pos = lf == std::string_view::npos ? m_src.size() : lf;
        } else if (isLetter(c) || c == '_') {
            size_t start = m_pos;
            while (m_pos < m_src.size() && isWordByte(at(m_pos)))
                ++m_pos;
            std::string word(m_src.substr(start, m_pos - start));
            for (char& ch : word)
                if (ch >= 'A' && ch <= 'Z')
                    ch = static_cast<char>(ch - 'A' + 'a');
            add(result, TokenKind::Name, std::move(word), m_line);
        } else if (isDigit(c)) {
            number(result);
        } else if (c == '$' && isHexDigit(at(m_pos + 1))) {
            size_t start = ++m_pos;
            while (m_pos < m_src.size() && isHexDigit(at(m_pos)))
                ++m_pos;
            add(result, TokenKind::Integer, {}, m_line);
            result.tokens.back().integer = saturatingValue(m_src.substr(start, m_pos - start), 16);
        } else if (c == '\'') {
            return string(result);
        } else {
            static const char* const pairs[] = {":=", "<>", "<=", ">=", ".."};
            size_t length = 1;
            for (const char* p : pairs) {
                if (c == static_cast<unsigned char>(p[0]) &&
                    at(m_pos + 1) == static_cast<unsigned char>(p[1])) {
                    length = 2;
                    break;
                }
            }
            std::string text(m_src.substr(m_pos, length));
            m_pos += length;
            add(result, TokenKind::Symbol, std::move(text), m_line);
        }
        return true;
    }

    void number(TokenizeResult& result) {
        const size_t start = m_pos;
        bool real = false;
        while (isDigit(at(m_pos)))
            ++m_pos;
        if (at(m_pos) == '.' && isDigit(at(m_pos + 1))) {
            real = true;
            ++m_pos;
            while (isDigit(at(m_pos)))
                ++m_pos;
        }
        if ((at(m_pos) == 'e' || at(m_pos) == 'E') && m_pos + 1 < m_src.size()) {
            const unsigned char next = at(m_pos + 1);
            size_t digitsAt = 0;
            if (isDigit(next))
                digitsAt = m_pos + 1;
            else if ((next == '+' || next == '-') && isDigit(at(m_pos + 2)))
                digitsAt = m_pos + 2;
            if (digitsAt) {
                real = true;
                m_pos = digitsAt;
                while (isDigit(at(m_pos)))
                    ++m_pos;
            }
        }
        std::string text(m_src.substr(start, m_pos - start));
        if (real) {
            add(result, TokenKind::Real, text, m_line);
            result.tokens.back().real = std::strtod(text.c_str(), nullptr);
        } else {
            add(result, TokenKind::Integer, text, m_line);
            result.tokens.back().integer = saturatingValue(text, 10);
        }
    }

    bool string(TokenizeResult& result) {
        const int32_t line = m_line;
        std::string value;
        size_t i = m_pos + 1;
        for (;;) {
            if (i >= m_src.size()) {
                result.error = "line " + std::to_string(line) + ": unterminated string";
                return false;
            }
            if (m_src[i] == '\'') {
                if (at(i + 1) == '\'') {
                    value += '\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += m_src[i++];
        }
        m_pos = i;
        add(result, TokenKind::String, std::move(value), line);
        return true;
    }

    std::string_view m_src;
    size_t m_pos = 0;
    int32_t m_line = 1;
};

} // namespace

TokenizeResult tokenize(std::string_view source) {
    return Lexer(source).run();
}

} // namespace Game::Script
