#include "Game/Tables/level_list.h"

#include "Assets/read_file.h"
#include "Game/Tables/record_fields.h"

#include <string_view>

namespace Game {

namespace {

// "LVL_<n>" and, unless it is "-", a space and "LVL_<n>A"; empty without the first key.
std::string sceneTitle(const Assets::GameText& gameText, int32_t sceneNumber) {
    const std::string key = "LVL_" + std::to_string(sceneNumber);
    if (!gameText.entries.contains(key))
        return {};
    std::string text = gameText.lookup(key);
    if (gameText.entries.contains(key + "A")) {
        const std::string more = gameText.lookup(key + "A");
        if (more != "-")
            text += " " + more;
    }
    return text;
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
        if (gameText)
            entry.title = sceneTitle(*gameText, entry.sceneNumber);
        entries.push_back(std::move(entry));
    }
    if (entries.empty())
        return Engine::Status{2, "no LEVEL lines in " + path};
    return entries;
}

} // namespace Game
