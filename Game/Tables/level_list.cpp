#include "Game/Tables/level_list.h"

#include "Assets/read_file.h"
#include "Game/Tables/record_fields.h"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace Game {

namespace {

// The game texts the titles take, each read once and only up to kSceneTitleTextBytes: keys that point
// at one text share it.
class TitleTexts {
public:
    explicit TitleTexts(const Assets::GameText& gameText) : gameText_(gameText) {}

    // Null when the table lacks the key.
    const std::string* find(const std::string& key) {
        const auto entry = gameText_.entries.find(key);
        if (entry == gameText_.entries.end())
            return nullptr;
        const auto [text, added] = byOffset_.try_emplace(entry->second);
        if (added)
            text->second = gameText_.lookup(key, kSceneTitleTextBytes);
        return &text->second;
    }

private:
    const Assets::GameText& gameText_;
    std::unordered_map<uint32_t, std::string> byOffset_;
};

// "LVL_<n>" and, unless it is "-", a space and "LVL_<n>A"; empty without the first key.
std::string sceneTitle(TitleTexts& texts, int32_t sceneNumber) {
    const std::string key = "LVL_" + std::to_string(sceneNumber);
    const std::string* first = texts.find(key);
    if (!first)
        return {};
    std::string title = *first;
    if (const std::string* more = texts.find(key + "A"); more && *more != "-")
        title += " " + *more;
    return title;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The next blank-separated word of `line` from `at` on; empty at the line's end.
std::string_view nextWord(std::string_view line, size_t& at) {
    while (at < line.size() && isBlank(line[at]))
        ++at;
    const size_t start = at;
    while (at < line.size() && !isBlank(line[at]))
        ++at;
    return line.substr(start, at - start);
}

} // namespace

Assets::ValueOrStatus<std::vector<LevelEntry>> loadLevelList(const std::string& path,
                                                             const Assets::GameText* gameText) {
    const Assets::ReadResult file = Assets::readFile(path);
    if (!file)
        return Engine::Status{3, "cannot open " + path};
    const std::string_view text(reinterpret_cast<const char*>(file.value().data()), file.value().size());
    std::optional<TitleTexts> titles;
    if (gameText)
        titles.emplace(*gameText);
    std::vector<LevelEntry> entries;
    for (size_t lineStart = 0; lineStart < text.size();) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        size_t at = 0;
        const std::string_view keyword = nextWord(line, at);
        const std::string_view name = nextWord(line, at);
        if (keyword != "LEVEL" || name.empty())
            continue;
        LevelEntry entry;
        entry.sceneNumber = static_cast<int32_t>(entries.size()) + 1;
        entry.levelName = lowerCase(std::string(name));
        if (titles)
            entry.title = sceneTitle(*titles, entry.sceneNumber);
        entries.push_back(std::move(entry));
    }
    if (entries.empty())
        return Engine::Status{2, "no LEVEL lines in " + path};
    return entries;
}

} // namespace Game
