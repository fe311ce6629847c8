/*
 * Loads the settings at start-up and saves them later. loadSettings records in SettingsStart the
 * path and whether the file must be left untouched, and saveSettings obeys that record, so it
 * needs the value loadSettings returned.
 */
#include "Game/Startup/settings_file.h"

#include "Game/Saves/game_settings.h"

#include <ostream>

namespace Game {

SettingsStart loadSettings(GameSettings& settings, const std::string& path, std::ostream& log) {
    SettingsStart start;
    start.path = path;
    SizedFileRead found;
    if (settings.load(path, &found))
        return start;
    // Every failed load resets to the defaults, discarding anything the load may have filled in.
    settings = GameSettings();
    switch (found.outcome) {
    case SizedFileRead::Outcome::WrongSize:
        log << "main: " << path << ": " << found.problem << "; the default settings are used\n";
        break;
    case SizedFileRead::Outcome::Unreadable:
        // The user's bindings and progress may still be in there: the defaults must not replace them.
        start.leaveAlone = true;
        log << "main: " << path << ": " << found.problem
            << "; the default settings are used and the file is left as it is\n";
        break;
    default: // no file yet: the first run
        break;
    }
    return start;
}

// A save that fails or is refused is only logged; the caller gets no result.
void saveSettings(const GameSettings& settings, const SettingsStart& start, std::ostream& log) {
    if (start.leaveAlone) {
        log << "main: could not save " << start.path << ": it could not be read at start-up\n";
        return;
    }
    std::string problem;
    if (!settings.save(start.path, &problem))
        log << "main: could not save " << start.path << ": " << problem << "\n";
}

} // namespace Game
