// The effect file: effect sections, emitter sections and keyframe tracks, one "KEY: value" per line.
#include "Game/Objects/fx_system.h"
#include "Game/Script/value.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace Game {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number at the start of `text` (after blanks): sign, digits, an optional fraction and, for
// reals, an exponent. Returns the number's length (0 when none) and where it starts; hexadecimal,
// "inf" and "nan" are not numbers here.
struct NumberSpan {
    size_t begin = 0;
    size_t end = 0;
};

NumberSpan decimalSpan(std::string_view text, bool real) {
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i]))
        ++i;
    const size_t begin = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (real && i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        size_t fraction = 0;
        while (j < text.size() && isDigit(text[j]))
            ++j, ++fraction;
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return {begin, begin};
    if (real && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return {begin, i};
}

// The real at the start of the text; anything after it is ignored. Empty when there is no number or
// it does not fit a float.
std::optional<float> leadingFloat(std::string_view text, size_t* consumed = nullptr) {
    const NumberSpan span = decimalSpan(text, true);
    if (span.end == span.begin)
        return std::nullopt;
    const std::string digits(text.substr(span.begin, span.end - span.begin));
    const float value = std::strtof(digits.c_str(), nullptr);
    if (!std::isfinite(value))
        return std::nullopt;
    if (consumed)
        *consumed = span.end;
    return value;
}

// The integer at the start of the text (sign and digits); empty when none or beyond 32 bits.
std::optional<int32_t> leadingInt(std::string_view text) {
    const NumberSpan span = decimalSpan(text, false);
    if (span.end == span.begin)
        return std::nullopt;
    const std::string digits(text.substr(span.begin, span.end - span.begin));
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}

// The text after the first colon, or the whole line when it has none.
std::string_view afterColon(std::string_view line) {
    const size_t colon = line.find(':');
    return colon == std::string_view::npos ? line : line.substr(colon + 1);
}

std::string_view beforeColon(std::string_view line) {
    const size_t colon = line.find(':');
    return colon == std::string_view::npos ? line : line.substr(0, colon);
}

// Up to twelve numbers fill the rows in order; the first item that is no number sets its entry to 0
// and ends the reading.
void readMatrix(std::string_view value, std::array<std::array<float, 3>, 4>& matrix) {
    for (int entry = 0; entry < 12; ++entry) {
        size_t consumed = 0;
        const std::optional<float> number = leadingFloat(value, &consumed);
        matrix[entry / 3][entry % 3] = number.value_or(0.0f);
        if (!number)
            return;
        value.remove_prefix(consumed);
    }
}

std::string_view trimmed(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && isWhiteSpace(text[first]))
        ++first;
    while (last > first && isWhiteSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The file's lines, trimmed, read in place one after another: a line ends at a line feed, and what
// follows the last one is a line too. A mark taken before reading lets a reader go back.
class LineCursor {
public:
    struct Mark {
        size_t at = 0;
        std::string_view last; // the line read before `at`
        size_t count = 0;      // lines read before `at`
    };

    explicit LineCursor(std::string_view text) : text_(text) {}

    // False after the last line.
    bool next(std::string_view& line) {
        if (mark_.at > text_.size())
            return false;
        size_t end = text_.find('\n', mark_.at);
        if (end == std::string_view::npos)
            end = text_.size();
        line = trimmed(text_.substr(mark_.at, end - mark_.at));
        previous_ = mark_.last;
        mark_ = {end + 1, line, mark_.count + 1};
        return true;
    }
    // The line before the one `next` gave last.
    std::string_view previous() const { return previous_; }
    size_t linesRead() const { return mark_.count; }
    Mark mark() const { return mark_; }
    void restore(const Mark& mark) { mark_ = mark; }

private:
    std::string_view text_;
    Mark mark_;
    std::string_view previous_;
};

class ProjectParser {
public:
    ProjectParser(std::map<std::string, FxSystem::Effect>& effects, std::string_view text)
        : effects_(effects), lines_(text) {}

    void parse() {
        std::string_view text;
        while (lines_.next(text))
            line(text);
    }

private:
    enum class Naming { Nothing, Effect, Emitter };

    FxSystem::Emitter* emitter() {
        return effect_ && emitter_ >= 0 ? &effect_->emitters[size_t(emitter_)] : nullptr;
    }

    // Handles one line; a track block reads the lines that belong to it.
    void line(std::string_view text) {
        if (text.empty())
            return;
        const size_t colon = text.find(':');
        const std::string_view key = colon == std::string_view::npos ? text : text.substr(0, colon);
        const std::string value =
            colon == std::string_view::npos ? std::string() : FxSystem::trim(text.substr(colon + 1));

        if (key == "FX_SYSTEM_DATA") {
            effect_ = nullptr;
            emitter_ = -1;
            group_.clear();
            naming_ = Naming::Effect;
        } else if (key == "FX_PRIM_BASE_DATA") {
            if (effect_) {
                effect_->emitters.emplace_back();
                emitter_ = int64_t(effect_->emitters.size()) - 1;
                group_.clear();
                naming_ = Naming::Emitter;
            }
        } else if (key == "NAME") {
            nameLine(value);
        } else if (key == "LENGTH") {
            if (effect_ && !emitter())
                if (const auto number = leadingFloat(value))
                    effect_->length = std::max(*number, 0.01f);
        } else if (key == "PLAYMODE") {
            if (effect_ && !emitter())
                if (const auto number = leadingInt(value))
                    effect_->looping = *number == 2;
        } else if (key == "CULLDIST") {
            if (effect_ && !emitter())
                if (const auto number = leadingFloat(value))
                    effect_->cullDistance = *number;
        } else if (key == "MATRIX") {
            if (FxSystem::Emitter* current = emitter())
                readMatrix(value, current->matrix);
        } else if (key == "TEXTURE") {
            if (FxSystem::Emitter* current = emitter())
                current->texture = value;
        } else if (key == "DSTBLENDID") {
            if (FxSystem::Emitter* current = emitter())
                current->additive = value == "1" || value == "2";
        } else if (key.starts_with("FX_INFO_")) {
            if (emitter()) {
                std::string_view group = key.substr(8);
                if (group.size() >= 5)
                    group.remove_suffix(5);
                group_ = std::string(group);
            }
        } else if (key == "FX_INTERP_DATA") {
            if (emitter() && !group_.empty() && lines_.linesRead() > 1)
                trackBlock();
        }
    }

    void nameLine(const std::string& value) {
        if (naming_ == Naming::Effect) {
            FxSystem::Effect& entry = effects_[Script::toLower(value)];
            entry = FxSystem::Effect{};
            entry.name = value;
            effect_ = &entry;
            emitter_ = -1;
        } else if (naming_ == Naming::Emitter) {
            if (FxSystem::Emitter* current = emitter())
                current->name = value;
        }
        naming_ = Naming::Nothing;
    }

    // The track block whose FX_INTERP_DATA line was read last: the parameter on the line before it,
    // LOOPED and NUM_KEYS on the two after it, then three lines per key. A value that is no number
    // drops the block; keys cut short by the end of the file are left for the lines to read on.
    void trackBlock() {
        const std::string parameter(beforeColon(lines_.previous()));
        FxSystem::Track track;
        int64_t keyCount = 0;
        bool valid = true;
        std::string_view text;
        for (int j = 0; j < 2 && lines_.next(text); ++j) {
            if (text.starts_with("LOOPED:")) {
                const auto number = leadingInt(text.substr(7));
                valid = valid && number.has_value();
                track.looped = number.value_or(0) != 0;
            } else if (text.starts_with("NUM_KEYS:")) {
                const auto number = leadingInt(text.substr(9));
                valid = valid && number.has_value() && *number >= 0;
                keyCount = number.value_or(0);
            }
        }
        if (!valid)
            return;

        for (int64_t k = 0; k < keyCount; ++k) {
            const LineCursor::Mark start = lines_.mark();
            std::string_view first, timeLine, valueLine;
            if (!lines_.next(first) || !lines_.next(timeLine) || !lines_.next(valueLine)) {
                lines_.restore(start);
                break;
            }
            const auto time = leadingFloat(afterColon(timeLine));
            const auto value = leadingFloat(afterColon(valueLine));
            if (!time || !value)
                return;
            track.keys.push_back({*time, *value});
        }
        emitter()->tracks[group_ + "." + parameter] = std::move(track);
    }

    std::map<std::string, FxSystem::Effect>& effects_;
    LineCursor lines_;
    FxSystem::Effect* effect_ = nullptr;
    int64_t emitter_ = -1;
    Naming naming_ = Naming::Nothing;
    std::string group_;
};

} // namespace

bool FxSystem::loadProject(const std::string& text) {
    const size_t before = effects.size();
    ProjectParser(effects, text).parse();
    return effects.size() > before;
}

} // namespace Game
