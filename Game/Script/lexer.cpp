#include "Game/Script/lexer.h"

#include <array>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace Game::Script {

namespace {

// What a byte can start or continue; the same classes as the C library's in its default locale, which
// the engine never changes.
enum CharClass : uint8_t {
    kOther = 0,
    kSpace = 1,
    kDigit = 2,
    kLetter = 4,
    kUnderscore = 8,
    kHex = 16,
    kUpper = 32,
    kPairStart = 64 // can start a two-byte symbol
};

constexpr std::array<uint8_t, 256> kCharClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        classes[c] = kSpace;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = kDigit | kHex;
    for (int c = 'a'; c <= 'z'; ++c) {
        classes[c] = kLetter;
        classes[c - 'a' + 'A'] = kLetter | kUpper;
    }
    for (int c = 'a'; c <= 'f'; ++c) {
        classes[c] |= kHex;
        classes[c - 'a' + 'A'] |= kHex;
    }
    classes['_'] = kUnderscore;
    for (unsigned char c : {':', '<', '>', '.'})
        classes[c] = kPairStart;
    return classes;
}();

constexpr bool isSpace(unsigned char c) {
    return kCharClasses[c] & kSpace;
}
constexpr bool isDigit(unsigned char c) {
    return kCharClasses[c] & kDigit;
}
constexpr bool isHexDigit(unsigned char c) {
    return kCharClasses[c] & kHex;
}
constexpr bool startsWord(unsigned char c) {
    return kCharClasses[c] & (kLetter | kUnderscore);
}
constexpr bool isWordByte(unsigned char c) {
    return kCharClasses[c] & (kLetter | kUnderscore | kDigit);
}

// Accumulates digits of a base, saturating at the largest 64-bit value.
int64_t saturatingValue(std::string_view digits, int base) {
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (char ch : digits) {
        auto c = static_cast<unsigned char>(ch);
        unsigned digit = isDigit(c) ? c - '0' : ((c | 0x20) - 'a' + 10);
        if (value > (kMax - digit) / static_cast<uint64_t>(base))
            return static_cast<int64_t>(kMax);
        value = value * static_cast<uint64_t>(base) + digit;
    }
    return static_cast<int64_t>(value);
}

// A byte's bit in a set of bytes kept in 64 bits (bytes 64 apart share a bit).
constexpr uint64_t byteBit(unsigned char c) {
    return uint64_t{1} << (c & 63);
}

// The words of kTokenTexts grouped by length: a word is compared only with the few of its length,
// and only when its first and last letters are among theirs.
constexpr size_t kLongestWord = 10;
struct WordsOfLength {
    std::array<int16_t, 8> ids{};
    size_t count = 0;
    uint64_t firsts = 0;
    uint64_t lasts = 0;
};
constexpr std::array<WordsOfLength, kLongestWord + 1> kWordsByLength = [] {
    std::array<WordsOfLength, kLongestWord + 1> groups{};
    for (size_t i = 1; i < std::size(kTokenTexts); ++i) {
        const std::string_view text = kTokenTexts[i];
        if (!startsWord(static_cast<unsigned char>(text[0])))
            continue;
        if (text.size() > kLongestWord || groups[text.size()].count == groups[text.size()].ids.size())
            throw "kWordsByLength is too small";
        WordsOfLength& group = groups[text.size()];
        group.ids[group.count++] = static_cast<int16_t>(i);
        group.firsts |= byteBit(static_cast<unsigned char>(text.front()));
        group.lasts |= byteBit(static_cast<unsigned char>(text.back()));
    }
    return groups;
}();

// The id of a lower-case word, 0 for a word that is not in kTokenTexts.
int16_t wordId(std::string_view word) {
    if (word.size() > kLongestWord)
        return 0;
    const WordsOfLength& group = kWordsByLength[word.size()];
    if (!(group.firsts & byteBit(static_cast<unsigned char>(word.front()))) ||
        !(group.lasts & byteBit(static_cast<unsigned char>(word.back()))))
        return 0;
    for (size_t i = 0; i < group.count; ++i) {
        const std::string_view known = kTokenTexts[group.ids[i]];
        if (known[0] == word[0] && known == word)
            return group.ids[i];
    }
    return 0;
}

// The ids of the one-byte symbols of kTokenTexts by byte, 0 for other bytes.
constexpr std::array<int16_t, 256> kSymbolIds = [] {
    std::array<int16_t, 256> ids{};
    for (size_t i = 1; i < std::size(kTokenTexts); ++i) {
        const std::string_view text = kTokenTexts[i];
        if (text.size() == 1 && !startsWord(static_cast<unsigned char>(text[0])))
            ids[static_cast<unsigned char>(text[0])] = static_cast<int16_t>(i);
    }
    return ids;
}();

// The two-byte symbols; every one of them is in kTokenTexts.
struct SymbolPair {
    char first;
    char second;
    int16_t id;
};
constexpr SymbolPair kSymbolPairs[] = {{':', '=', TokenText(":=").id},
                                       {'<', '>', TokenText("<>").id},
                                       {'<', '=', TokenText("<=").id},
                                       {'>', '=', TokenText(">=").id},
                                       {'.', '.', TokenText("..").id}};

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
    while (m_error.empty()) {
        // Blanks, the commonest bytes between tokens.
        size_t pos = m_pos;
        for (; pos < m_src.size() && isSpace(static_cast<unsigned char>(m_src[pos])); ++pos)
            if (m_src[pos] == '\n')
                ++m_line;
        m_pos = pos;
        if (pos == m_src.size())
            break;
        const unsigned char c = static_cast<unsigned char>(m_src[pos]);
        if (startsWord(c)) {
            word(out);
            return;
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
    uint8_t seen = 0; // the classes of its bytes
    for (uint8_t c; isWordByte(c = at(m_pos)); ++m_pos)
        seen |= kCharClasses[c];
    startToken(out, TokenKind::Name, m_line);
    out.text.assign(m_src.substr(start, m_pos - start));
    if (seen & kUpper) {
        for (char& ch : out.text)
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
    }
    out.id = wordId(out.text);
}

void TokenStream::symbol(Token& out) {
    const char c = m_src[m_pos];
    const char following = static_cast<char>(at(m_pos + 1));
    startToken(out, TokenKind::Symbol, m_line);
    if (kCharClasses[static_cast<unsigned char>(c)] & kPairStart) {
        for (const SymbolPair& pair : kSymbolPairs) {
            if (c == pair.first && following == pair.second) {
                out.id = pair.id;
                out.text.assign(kTokenTexts[pair.id]);
                m_pos += 2;
                return;
            }
        }
    }
    out.id = kSymbolIds[static_cast<unsigned char>(c)];
    out.text.assign(1, c);
    ++m_pos;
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
        const size_t quote = m_src.find('\'', i);
        if (quote == std::string_view::npos) {
            m_error = "line " + std::to_string(line) + ": unterminated string";
            out.text.clear();
            return false;
        }
        out.text.append(m_src.substr(i, quote - i));
        if (at(quote + 1) != '\'') {
            m_pos = quote + 1;
            return true;
        }
        out.text += '\'';
        i = quote + 2;
    }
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
