/*
 * Converts Settings.dat between its 704 bytes and the three int32 arrays of GameSettings, using
 * little-endian word helpers at fixed offsets. The constructor fills both binding tables from the
 * executable's defaults. load overwrites all three arrays only when the file has exactly the right
 * size. save first makes a one-time backup of the old file and then replaces it through a
 * temporary file.
 */
#include "Game/Saves/game_settings.h"
#include "Engine/paths.h"

#include "Game/Saves/file_replace.h"
#include "Game/Tables/exe_tables.h"

#include <filesystem>

namespace Game {

namespace {

// The keyboard table takes 76 words (304 bytes) and the options the next 24 words (96 bytes), so
// the pad table runs from byte 400 to byte 704.
constexpr size_t OptionsOffset = GameSettings::BindingTableWords * 4;
constexpr size_t PadOffset = OptionsOffset + 24 * 4;
static_assert(PadOffset + GameSettings::BindingTableWords * 4 == GameSettings::FileSize);

template <size_t N> void readWords(std::array<int32_t, N>& words, const uint8_t* bytes) {
    for (size_t i = 0; i < N; ++i) {
        const uint8_t* p = bytes + 4 * i;
        // The word is assembled little-endian whatever the host's byte order: the bytes 01 00 00
        // 00 give 1.
        words[i] = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                        uint32_t(p[3]) << 24);
    }
}

template <size_t N> void writeWords(const std::array<int32_t, N>& words, uint8_t* bytes) {
    for (size_t i = 0; i < N; ++i) {
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(words[i]) >> (8 * b));
    }
}

} // namespace

// The record is the file's layout, so its start serves as the keyboard table and byte 400 as the pad table.
static_assert(sizeof(GameSettings) == GameSettings::FileSize);

GameSettings::GameSettings() {
    const auto& defaults = ExeTables::instance().defaultBindings;
    // The defaults hold both tables back to back, keyboard then pad, 608 bytes in all.
    static_assert(sizeof(defaults) == 2 * BindingTableWords * 4);
    readWords(keyBindings, defaults.data());
    readWords(padBindings, defaults.data() + BindingTableWords * 4);
}

bool GameSettings::load(const std::string& path, SizedFileRead* found) {
    SizedFileRead read = readSizedFile(path, FileSize);
    // Any other outcome leaves all three arrays as they were.
    const bool taken = read.outcome == SizedFileRead::Outcome::Read;
    if (taken) {
        readWords(keyBindings, read.bytes.data());
        readWords(options, read.bytes.data() + OptionsOffset);
        readWords(padBindings, read.bytes.data() + PadOffset);
    }
    if (found) {
        // The bytes are dropped before the result is handed out, so the caller receives only the
        // outcome and the problem.
        read.bytes.clear();
        *found = std::move(read);
    }
    return taken;
}

std::array<uint8_t, GameSettings::FileSize> GameSettings::toBytes() const {
    std::array<uint8_t, FileSize> bytes{};
    writeWords(keyBindings, bytes.data());
    writeWords(options, bytes.data() + OptionsOffset);
    writeWords(padBindings, bytes.data() + PadOffset);
    return bytes;
}

bool GameSettings::save(const std::string& path, std::string* problem) const {
    std::error_code ignored; // a folder that cannot be made fails the write below
    std::filesystem::create_directories(std::filesystem::path(Engine::nativePath(path)).parent_path(),
                                        ignored);
    // Without a backup the file the user had would be lost for good: it stays as it is.
    const std::string noBackup = backupFileOnce(path);
    if (!noBackup.empty()) {
        if (problem)
            *problem = noBackup;
        return false;
    }
    const auto bytes = toBytes();
    // A false result from replaceFile leaves the old file in place, and the caller gets a general
    // reason without the system's detail.
    if (replaceFile(path, bytes.data(), bytes.size()))
        return true;
    if (problem)
        *problem = "the file could not be written";
    return false;
}

} // namespace Game
