#pragma once

#include "Game/Tables/exe_image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Game {

// Everything the engine takes out of the base game's executable. One process-wide instance holds it
// once start-up has read it; other code reads the fields directly.
struct ExeTables {
    std::string exePath; // UTF-8
    std::string directorSpeech;
    std::string hunterSpeech;
    std::string pedAnims;
    // The default keyboard bindings (304 bytes) followed by the default pad bindings (304 bytes).
    std::array<uint8_t, 608> defaultBindings{};
    std::array<std::string, 8> saveNames; // save slots 0 to 7, plain file names ending ".SAV"
    std::string saveFolder;               // the save folder below Documents, then its subfolder
    std::string saveSubfolder;
    std::string tuningPackPath; // relative to the game root, ends ".Pak"
    std::string fontTexture;

    struct ReadResult;

    // Reads the first ".exe" file (any letter case) of the game root whose tables read.
    // `root` ends with a path separator.
    static ReadResult findInGameRoot(const std::string& root);
    static ReadResult read(const std::string& exePath, const std::string& sfxListPath);

    // The sample names of the sound list, in file order; empty when it cannot be read.
    static std::vector<std::string> readSfxList(const std::string& path);
    // Fills saveNames, saveFolder, saveSubfolder, tuningPackPath and fontTexture.
    static bool readStrings(const ExeImage& image, ExeTables& tables);
    // '\' becomes '/', then leading '.' and '/' characters are removed.
    static std::string normalizePath(std::string_view text);

    // The most a speech text may hold; the real ones stay far below it.
    static constexpr size_t kMaxSpeechTextBytes = size_t(4) << 20;

    // The three text files' contents; no value when a table lies outside the file or does not read
    // as the supported build's, or when a speech text would pass kMaxSpeechTextBytes (then
    // `overLimit`, when given, is set).
    static std::optional<std::string> pedAnimsText(const ExeImage& image);
    static std::optional<std::string> directorSpeechText(const ExeImage& image,
                                                         const std::vector<std::string>& sfxNames,
                                                         bool* overLimit = nullptr);
    static std::optional<std::string> hunterSpeechText(const ExeImage& image,
                                                       const std::vector<std::string>& sfxNames,
                                                       bool* overLimit = nullptr);
    // Writes director_speech.txt, hunter_speech.txt and ped_anims.txt into `directory` (ending in
    // '/'), creating it when needed; false when a file cannot be written.
    static bool writeFiles(const ExeTables& tables, const std::string& directory);

    // Moves a freshly read record into the process-wide one.
    static void assign(ExeTables&& tables);
    static ExeTables& instance();
};

// A complete record with ok = true, or only an error text with ok = false.
struct ExeTables::ReadResult {
    bool ok = false;
    ExeTables tables;
    std::string error;
};

} // namespace Game
