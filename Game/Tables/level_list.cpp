#include "Game/Tables/level_list.h"

#include "Game/Tables/record_fields.h"
#include "Game/paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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

} // namespace

Assets::ValueOrStatus<std::vector<LevelEntry>> loadLevelList(const std::string& path,
                                                             const Assets::GameText* gameText) {
    const std::string native = nativePath(path);
    std::error_code error;
    std::ifstream file;
    if (!std::filesystem::is_directory(native, error)) // a folder opens as a stream on some systems
        file.open(native);
    if (!file.is_open())
        return Engine::Status{3, "cannot open " + path};
    std::vector<LevelEntry> entries;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream tokens(line);
        std::string keyword;
        std::string name;
        if (!(tokens >> keyword >> name) || keyword != "LEVEL")
            continue;
        LevelEntry entry;
        entry.sceneNumber = static_cast<int32_t>(entries.size()) + 1;
        entry.levelName = lowerCase(name);
        if (gameText)
            entry.title = sceneTitle(*gameText, entry.sceneNumber);
        entries.push_back(std::move(entry));
    }
    if (entries.empty())
        return Engine::Status{2, "no LEVEL lines in " + path};
    return entries;
}

} // namespace Game
