/*
 * Converts text between UTF-16 and UTF-8, and filesystem paths to and from UTF-8 strings. toUtf8
 * is strict and returns nothing when a surrogate is unpaired, while toWide never fails and puts
 * U+FFFD in place of each byte that does not start a valid sequence. pathToUtf8 feeds Windows'
 * wide native names through toUtf8 and elsewhere returns the native bytes as they are.
 */
#include "Engine/utf8.h"

#include <cstdint>

namespace Engine {

namespace {

// Writes one code point as 1 to 4 bytes chosen by its range; U+00E9 gives 0xC0|0x03 = 0xC3 then
// 0x80|0x29 = 0xA9.
void appendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

// reserve(length) is a lower bound, since units above U+007F take two or three bytes.
std::optional<std::string> toUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char16_t unit = text[i];
        // A low surrogate here has no high surrogate before it, which makes the whole input
        // invalid.
        if (isLowSurrogate(unit))
            return std::nullopt;
        if (!isHighSurrogate(unit)) {
            appendCodePoint(out, unit);
            continue;
        }
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the ++i below steps
        // over the low unit.
        if (i + 1 >= length || !isLowSurrogate(text[i + 1]))
            return std::nullopt;
        char32_t c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
        appendCodePoint(out, c);
        ++i;
    }
    return out;
}

std::u16string toWide(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        // The lead byte's top bits fix the length: 110xxxxx two, 1110xxxx three, 11110xxx four;
        // continuation bytes and F8 to FF give 0, which marks the byte invalid.
        const size_t length = lead < 0x80         ? 1
                              : (lead >> 5) == 6  ? 2
                              : (lead >> 4) == 14 ? 3
                              : (lead >> 3) == 30 ? 4
                                                  : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not valid either.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= kSmallest[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        // Only one byte is skipped, so each following byte of a broken sequence is judged again:
        // E2 82 followed by 'A' gives two U+FFFD and then 'A'.
        if (!valid) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Code points past U+FFFF become a surrogate pair: 0x1F600 gives D83D DE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
    return out;
}

std::optional<std::string> pathToUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
    // On Windows the native string holds UTF-16 in wchar_t, read here as char16_t; a name with an
    // unpaired surrogate gives nothing.
    const std::wstring& wide = path.native();
    return toUtf8(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
#else
    // Paths are byte strings here; the system's names are taken as UTF-8 already.
    return path.native();
#endif
}

std::filesystem::path pathFromUtf8(const std::string& text) {
    // Building from a u8string makes the path read the bytes as UTF-8 on every platform.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace Engine
