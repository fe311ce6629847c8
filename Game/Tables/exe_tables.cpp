/*
 * Finds a supported game executable, reads its tables and strings, and keeps them in one shared
 * instance. findInGameRoot lists the .exe files in a folder and tries read on each until one
 * passes. read maps the PE headers, loads the sound list, builds the three texts, takes the
 * default bindings and the save, tuning and font strings, and accepts the file only when every
 * part succeeds and clip 0 is named Sneak_Stand. assign then moves a result into the instance that
 * instance() returns.
 */
#include "Game/Tables/exe_tables.h"

#include "Assets/read_file.h"
#include "Engine/path_names.h"
#include "Engine/utf8.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace Game {

namespace {

constexpr uint32_t kDefaultBindings = 0x710994;
constexpr uint32_t kSaveNames = 0x7D7C10;
constexpr uint32_t kSaveFolder = 0x739CD5;
constexpr uint32_t kSaveSubfolder = 0x739CE9;
constexpr uint32_t kTuningPack = 0x739CF5;
constexpr uint32_t kFontTexture = 0x7CDB4B;

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The extension of a file name, dot included; none for a name whose only '.' comes first.
std::string extensionOf(const std::string& name) {
    // rfind takes the last dot, so "a.b.EXE" gives ".EXE", and a name like ".exe" has none.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot);
}

ExeTables::ReadResult failure(std::string error) {
    ExeTables::ReadResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

// Listing errors end the scan quietly, and names that do not convert to UTF-8 are skipped.
// Candidates are tried in directory order; when all fail, the error of the last one is returned.
// root must end in a separator, since paths are joined by concatenation.
ExeTables::ReadResult ExeTables::findInGameRoot(const std::string& root) {
    std::vector<std::string> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(Engine::pathFromUtf8(root), ec), end; !ec && it != end; it.increment(ec)) {
        std::optional<std::string> name = Engine::pathToUtf8(it->path().filename());
        if (!name)
            continue;
        std::string extension = extensionOf(*name);
        for (char& c : extension)
            c = lowerAscii(c);
        // A separate error code, so that a failed type check skips only this entry instead of
        // ending the listing through ec.
        std::error_code typeError;
        if (extension != ".exe" || !fs::is_regular_file(it->path(), typeError))
            continue;
        if (std::optional<std::string> path = Engine::pathToUtf8(it->path()))
            candidates.push_back(*path);
    }

    std::string error = "no game executable in " + root;
    const std::string sfxListPath = root + "audio/PC/SFX/sfx.lst";
    for (const std::string& candidate : candidates) {
        ReadResult result = read(candidate, sfxListPath);
        if (result.ok)
            return result;
        error = std::move(result.error);
    }
    return failure(std::move(error));
}

ExeTables::ReadResult ExeTables::read(const std::string& exePath, const std::string& sfxListPath) {
    Assets::ReadResult file = Assets::readFile(exePath);
    if (!file)
        return failure("cannot open " + exePath);
    ExeImage image;
    image.bytes = std::move(file.value());
    if (!image.mapHeaders())
        return failure(exePath + " is not a Windows executable");

    const std::vector<std::string> sfxNames = readSfxList(sfxListPath);
    if (sfxNames.empty())
        return failure("cannot read the SFX list " + sfxListPath);

    // All three texts are built before anything is judged, so the over-limit flags are set even
    // when some other part fails.
    bool directorOverLimit = false, hunterOverLimit = false;
    std::optional<std::string> director = directorSpeechText(image, sfxNames, &directorOverLimit);
    std::optional<std::string> hunter = hunterSpeechText(image, sfxNames, &hunterOverLimit);
    std::optional<std::string> ped = pedAnimsText(image);
    // The 608 binding bytes are copied as they stand.
    const uint8_t* bindings = image.at(kDefaultBindings, 608);

    ReadResult result;
    if (director && hunter && ped && bindings && readStrings(image, result.tables) &&
        ped->find("\nclip 0 Sneak_Stand\n") != std::string::npos) {
        result.ok = true;
        result.tables.exePath = exePath;
        result.tables.directorSpeech = std::move(*director);
        result.tables.hunterSpeech = std::move(*hunter);
        result.tables.pedAnims = std::move(*ped);
        std::copy(bindings, bindings + 608, result.tables.defaultBindings.begin());
        return result;
    }
    // An over-limit error is reported ahead of the general one, and director ahead of hunter;
    // kMaxSpeechTextBytes >> 20 is the bound in whole MiB, rounded down.
    if (directorOverLimit || hunterOverLimit)
        return failure(exePath + ": its " + (directorOverLimit ? "director" : "hunter") +
                       " speech table with the sample names of " + sfxListPath +
                       " makes a text of more than " + std::to_string(kMaxSpeechTextBytes >> 20) +
                       " MiB; refused");
    return failure(exePath + " is not the PC 1.0 build of the game this engine reads its tables from");
}

// Only lines opening with "-- " give names, in file order. Trailing tabs, spaces and CR are
// trimmed first, so CRLF files read the same, and a line of just "-- " trims to "--" and gives no
// name.
std::vector<std::string> ExeTables::readSfxList(const std::string& path) {
    std::vector<std::string> names;
    Assets::ReadResult file = Assets::readFile(path);
    if (!file)
        return names;
    const std::string_view text(reinterpret_cast<const char*>(file.value().data()), file.value().size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\t' || line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.size() > 2 && line.substr(0, 3) == "-- ")
            names.emplace_back(line.substr(3));
        start = end + 1;
    }
    return names;
}

// Eight save-slot names lie 32 bytes apart; each must be longer than ".SAV", end in it and be a
// plain file name, or the whole read fails.
bool ExeTables::readStrings(const ExeImage& image, ExeTables& tables) {
    for (uint32_t k = 0; k < 8; ++k) {
        std::optional<std::string> name = image.readString(kSaveNames + 32 * k, 32);
        // A slot name becomes a file name in the save folder: nothing but a plain name will do.
        if (!name || name->size() <= 4 || !endsWith(*name, ".SAV") || !Engine::isPlainFileName(*name))
            return false;
        tables.saveNames[k] = std::move(*name);
    }
    std::optional<std::string> folder = image.readString(kSaveFolder, 20);
    std::optional<std::string> subfolder = image.readString(kSaveSubfolder, 12);
    std::optional<std::string> tuningPack = image.readString(kTuningPack, 64);
    std::optional<std::string> font = image.readString(kFontTexture, 16);
    if (!folder || !subfolder || !tuningPack || !font || font->empty())
        return false;
    // Normalized before the folder checks below, so those checks see the final form.
    tables.saveFolder = normalizePath(*folder);
    tables.saveSubfolder = normalizePath(*subfolder);
    tables.tuningPackPath = normalizePath(*tuningPack);
    tables.fontTexture = std::move(*font);
    // The three become parts of paths below Documents and the game root.
    for (const std::string* name : {&tables.saveFolder, &tables.saveSubfolder, &tables.tuningPackPath})
        if (!Engine::isSafeFolderName(*name))
            return false;
    return !tables.saveFolder.empty() && !tables.saveSubfolder.empty() && tables.tuningPackPath.size() >= 4 &&
           endsWith(tables.tuningPackPath, ".Pak");
}

// Backslashes become slashes, then any leading dots and slashes are dropped. Example: ".\Save\"
// becomes "./Save/" and then "Save/"; text of only dots and slashes gives an empty path, which
// readStrings rejects.
std::string ExeTables::normalizePath(std::string_view text) {
    std::string path(text);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    size_t first = path.find_first_not_of("./");
    return first == std::string::npos ? std::string() : path.substr(first);
}

// Each string is moved out and left empty in the source; the bindings are copied. Passing the
// instance itself changes nothing.
void ExeTables::assign(ExeTables&& tables) {
    ExeTables& target = instance();
    if (&tables == &target)
        return;
    target.exePath = std::exchange(tables.exePath, {});
    target.directorSpeech = std::exchange(tables.directorSpeech, {});
    target.hunterSpeech = std::exchange(tables.hunterSpeech, {});
    target.pedAnims = std::exchange(tables.pedAnims, {});
    target.defaultBindings = tables.defaultBindings;
    for (size_t k = 0; k < target.saveNames.size(); ++k)
        target.saveNames[k] = std::exchange(tables.saveNames[k], {});
    target.saveFolder = std::exchange(tables.saveFolder, {});
    target.saveSubfolder = std::exchange(tables.saveSubfolder, {});
    target.tuningPackPath = std::exchange(tables.tuningPackPath, {});
    target.fontTexture = std::exchange(tables.fontTexture, {});
}

// A function-local static, built once on the first call.
ExeTables& ExeTables::instance() {
    static ExeTables tables;
    return tables;
}

} // namespace Game
