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

// A token of the given kind, its payloads cleared.
void startToken(Token& out, TokenKind kind, int32_t line) {
    out.kind = kind;
    out.id = 0;
    out.text.clear();
    out.integer = 0;
    out.real = 0.0;
    out.line = line;
}

} // namespace

void TokenStream::next(Token& out) {
    while (m_error.empty() && m_pos < m_src.size()) {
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
            word(out);
            return;
        } else if (isDigit(c)) {
            number(out);
            return;
        } else if (c == '$' && isHexDigit(at(m_pos + 1))) {
            size_t start = ++m_pos;
            while (m_pos < m_src.size() && isHexDigit(at(m_pos)))
                ++m_pos;
            startToken(out, TokenKind::Integer, m_line);
            out.integer = saturatingValue(m_src.substr(start, m_pos - start), 16);
            return;
        } else if (c == '\'') {
            if (string(out))
                return;
        } else {
            symbol(out);
            return;
        }
    }
    startToken(out, TokenKind::End, m_line);
}

// Skips a comment starting at m_pos, counting line feeds up to `end`.
void TokenStream::skipTo(size_t end) {
    for (; m_pos < end; ++m_pos)
        if (m_src[m_pos] == '\n')
            ++m_line;
}

void TokenStream::word(Token& out) {
    const size_t start = m_pos;
    while (m_pos < m_src.size() && isWordByte(at(m_pos)))
        ++m_pos;
    startToken(out, TokenKind::Name, m_line);
    out.text.assign(m_src.substr(start, m_pos - start));
    for (char& ch : out.text)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    out.id = lookupTokenId(out.text);
}

void TokenStream::symbol(Token& out) {
    static const char* const pairs[] = {":=", "<>", "<=", ">=", ".."};
    const unsigned char c = at(m_pos);
    size_t length = 1;
    for (const char* p : pairs) {
        if (c == static_cast<unsigned char>(p[0]) && at(m_pos + 1) == static_cast<unsigned char>(p[1])) {
            length = 2;
            break;
        }
    }
    startToken(out, TokenKind::Symbol, m_line);
    out.text.assign(m_src.substr(m_pos, length));
    out.id = lookupTokenId(out.text);
    m_pos += length;
}

void TokenStream::number(Token& out) {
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
    startToken(out, real ? TokenKind::Real : TokenKind::Integer, m_line);
    out.text.assign(m_src.substr(start, m_pos - start));
    if (real)
        out.real = std::strtod(out.text.c_str(), nullptr);
    else
        out.integer = saturatingValue(out.text, 10);
}

// A string literal at m_pos; false, with the error recorded, when it is never closed.
bool TokenStream::string(Token& out) {
    const int32_t line = m_line;
    startToken(out, TokenKind::String, line);
    size_t i = m_pos + 1;
    for (;;) {
        if (i >= m_src.size()) {
            m_error = "line " + std::to_string(line) + ": unterminated string";
            out.text.clear();
            return false;
        }
        if (m_src[i] == '\'') {
            if (at(i + 1) == '\'') {
                out.text += '\'';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        out.text += m_src[i++];
    }
    m_pos = i;
    return true;
}

TokenizeResult tokenize(std::string_view source) {
    TokenizeResult result;
    TokenStream stream(source);
    do
        stream.next(result.tokens.emplace_back());
    while (result.tokens.back().kind != TokenKind::End);
    if (!stream.error().empty())
        return {{}, stream.error()};
    return result;
}

} // namespace Game::Script
