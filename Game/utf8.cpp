/*
 * Converts UTF-16 text to UTF-8, refusing any unpaired surrogate, and moves filesystem paths to
 * and from UTF-8 strings. On Windows the native wide path goes through the converter; elsewhere
 * the native bytes pass through.
 */
#include "Game/utf8.h"

namespace Game {

namespace {

// One to four bytes chosen by range: U+00E9 gives 0xC3 0xA9.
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

std::optional<std::string> toUtf8(const char16_t* text, size_t length) {
    std::string out;
    // Only a lower bound, since non-ASCII units take two to four bytes.
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char16_t unit = text[i];
        // A low surrogate here has no high one before it.
        if (isLowSurrogate(unit))
            return std::nullopt;
        if (!isHighSurrogate(unit)) {
            appendCodePoint(out, unit);
            continue;
        }
        // A high surrogate at the end or before a non-low unit is unpaired.
        if (i + 1 >= length || !isLowSurrogate(text[i + 1]))
            return std::nullopt;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
        char32_t c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
        appendCodePoint(out, c);
        ++i;
    }
    return out;
}

std::optional<std::string> pathToUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring& wide = path.native();
    return toUtf8(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
#else
    // Paths are byte strings here; the system's names are taken as UTF-8 already.
    return path.native();
#endif
}

std::filesystem::path pathFromUtf8(const std::string& text) {
    // Building from a u8string makes the path read the bytes as UTF-8, not in the system's narrow
    // encoding.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace Game
