#pragma once

#include <iosfwd>
#include <string>

namespace Game {

class GameSettings;

// What start-up found in Settings.dat, kept for the save at exit.
struct SettingsStart {
    std::string path;
    // The file was there but could not be read: the run must not write the defaults over it.
    bool leaveAlone = false;
};

// Reads Settings.dat into the settings, which hold the defaults whenever the file is not taken. A
// file that is there but not taken gets one line on the log: its path, what is wrong with it and
// that the defaults are used.
SettingsStart loadSettings(GameSettings& settings, const std::string& path, std::ostream& log);

// Writes the settings back at exit, unless the file could not be read at start-up. Every file left
// unwritten gets the line "main: could not save <path>: <reason>".
void saveSettings(const GameSettings& settings, const SettingsStart& start, std::ostream& log);

} // namespace Game
