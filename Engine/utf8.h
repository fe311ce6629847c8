#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// UTF-16 text (a file-system path on wide-character systems) as UTF-8. Surrogate pairs become one
// code point; text with an unpaired surrogate cannot be converted.
std::optional<std::string> toUtf8(const char16_t* text, size_t length);

// UTF-8 text as UTF-16. Bytes that do not form a valid sequence become U+FFFD each.
std::u16string toWide(const std::string& text);

// A file-system path's text as UTF-8, or no value when it cannot be converted.
std::optional<std::string> pathToUtf8(const std::filesystem::path& path);

// The file-system path named by UTF-8 text.
std::filesystem::path pathFromUtf8(const std::string& text);

} // namespace Engine
