/*
 * Reads a model file into a library that keeps both the parsed clumps and the raw bytes. Clump
 * names are resolved against those bytes on demand, and each answer, hit or miss, is remembered so
 * that a name is searched at most once unless rememberClumps already supplied it.
 */
#include "Game/Characters/dff_library.h"

#include "Assets/read_file.h"

namespace Game {

std::shared_ptr<DffLibrary> DffLibrary::load(const Character::LoadOptions& options) {
    std::vector<uint8_t> bytes;
    Assets::DffResult parsed = Assets::readDff(options.modelPath, &bytes);
    // A file that parses to no clumps is treated like a failed read.
    if (!parsed || parsed.value().empty())
        return nullptr;
    auto library = std::make_shared<DffLibrary>();
    library->path = options.modelPath;
    library->clumps = std::move(parsed.value());
    library->bytes = std::move(bytes);
    return library;
}

const Assets::DffClump* DffLibrary::findClump(const std::string& name) {
    if (name.empty())
        return clumps.empty() ? nullptr : &clumps.front();
    auto memo = clumpIndexByName.find(name);
    if (memo == clumpIndexByName.end()) {
        ++rawSearches;
        const auto found = Assets::indexClumps(bytes, {name});
        const auto hit = found.find(name);
        memo = clumpIndexByName.emplace(name, hit == found.end() ? -1 : hit->second).first;
    }
    const int32_t index = memo->second;
    // A remembered index outside the clump list gives null rather than a pointer past the end.
    if (index < 0 || static_cast<size_t>(index) >= clumps.size())
        return nullptr;
    return &clumps[static_cast<size_t>(index)];
}

void DffLibrary::rememberClumps(const std::unordered_map<std::string, int32_t>& known) {
    clumpIndexByName.insert(known.begin(), known.end());
}

} // namespace Game
