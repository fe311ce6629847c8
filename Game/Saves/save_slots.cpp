/*
 * Manages the base game's save slots and writes saves into them. Slot paths join the save folder
 * with names from the game's executable. refresh loads every slot file and keeps a status and
 * summary. readProgress uses the paths found by a previous refresh and decodes the header's
 * progress area into a SceneProgress. SaveWriter builds a fresh header around the other blocks,
 * writes the file, then refreshes so the summaries show it.
 */
#include "Game/Saves/save_slots.h"

#include "Assets/little_endian.h"
#include "Engine/path_names.h"
#include "Engine/paths.h"
#include "Game/Saves/game_settings.h"
#include "Game/Saves/save_file.h"
#include "Game/Saves/scene_progress.h"
#include "Game/Tables/exe_tables.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace Game {

namespace {

// A scene record is a completed flag byte, a grade word at offset 4 and a 168-byte carried-items
// block at offset 8, so 8 + 168 = 176 bytes.
constexpr size_t SceneRecordSize = 176;
constexpr size_t OptionsCopySize = 96;
constexpr int32_t kBestGrade = 5;
// 156 + 92 = 248; the 96-byte options copy plus 24 records of 176 bytes make 4320 bytes, so the
// progress area ends exactly at the header's end, 4476.
constexpr size_t DifficultyOffset = SaveSlots::ProgressAreaOffset + 92; // the options copy's last word

using Assets::readI32;

void writeI32(uint8_t* p, int32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// A file that loads but holds a scene index or a grade no game can reach is as damaged as one that
// does not load. Empty when the progress is plausible; otherwise what is impossible in it.
std::string implausibleProgress(const SaveFile& file) {
    const int32_t scene = file.getInt32(144);
    if (scene < -1 || scene >= SceneCount)
        return "impossible values (current scene " + std::to_string(scene) + ")";
    const uint8_t* area = file.header.data() + SaveSlots::ProgressAreaOffset;
    // Each grade word sits at area + 96 + 176k + 4; the caller has already checked that the header
    // holds all 4476 bytes.
    for (size_t k = 0; k < static_cast<size_t>(SceneCount); ++k) {
        const int32_t grade = readI32(area + OptionsCopySize + SceneRecordSize * k + 4);
        if (grade < 0 || grade > kBestGrade)
            return "impossible values (grade " + std::to_string(grade) + " for scene " +
                   std::to_string(k + 1) + ")";
    }
    return {};
}

// A save's header when it loads as a save with a plausible progress. A file that does not gets one
// line on stderr: the slot's path and what is wrong with it.
bool loadSave(SaveFile& file, const std::string& path) {
    std::string problem;
    // The progress check runs only on a full header. A load that fails without a message, or one
    // whose header is shorter than 4476 bytes, is reported as a short header.
    if (file.load(path, &problem) && file.header.size() >= SaveFile::HeaderSize)
        problem = implausibleProgress(file);
    else if (problem.empty())
        problem = "header too short";
    if (problem.empty())
        return true;
    std::cerr << "saves: slot " << path << ": " << problem << "\n";
    return false;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < SaveSlots::SlotCount;
}

void fitBlock(std::vector<uint8_t>& block, size_t size) {
    block.resize(size, 0);
}

} // namespace

void SaveSlots::setPaths(std::string folder) {
    saveFolder = std::move(folder);
}

std::string SaveSlots::slotPath(int slot) const {
    if (!validSlot(slot) || saveFolder.empty())
        return {};
    // The names come from the game's executable; only plain file names may become paths.
    const std::string& name = ExeTables::instance().saveNames[static_cast<size_t>(slot)];
    if (!Engine::isPlainFileName(name))
        return {};
    return (fs::path(saveFolder) / name).string();
}

void SaveSlots::refresh() {
    for (int k = 0; k < SlotCount; ++k) {
        Slot& summary = slots[static_cast<size_t>(k)];
        // Resetting first leaves status 0 for a slot with no path, a missing file or a status
        // error, rather than the previous refresh's values.
        summary = Slot();
        summary.path = slotPath(k);
        if (summary.path.empty())
            continue;
        std::error_code ec;
        const fs::file_status status = fs::status(fs::path(Engine::nativePath(summary.path)), ec);
        if (ec || status.type() == fs::file_type::not_found)
            continue;
        SaveFile file;
        if (!loadSave(file, summary.path)) {
            summary.status = 1;
            continue;
        }
        summary.status = 2;
        summary.currentScene = file.getInt32(144);
        summary.checkpointScene = file.getInt32(148);
        summary.difficulty = file.getInt32(DifficultyOffset);
    }
}

bool SaveSlots::readProgress(int slot, SceneProgress& progress, OptionsBlock* options) const {
    if (!validSlot(slot))
        return false;
    const std::string& path = slots[static_cast<size_t>(slot)].path;
    if (path.empty())
        return false;
    SaveFile file;
    if (!loadSave(file, path))
        return false;
    decodeProgress(progress, file.header.data() + ProgressAreaOffset, ProgressAreaSize);
    progress.currentScene = file.getInt32(144);
    progress.checkpointScene = file.getInt32(148);
    // Only the difficulty word of the options block is set; its other words keep their values.
    if (options)
        (*options)[OptionWord::Difficulty] = file.getInt32(DifficultyOffset);
    return true;
}

void SaveSlots::decodeProgress(SceneProgress& progress, const uint8_t* area, size_t length) {
    // At most 24 scenes are read, stopping at the first record whose flag and grade do not fit.
    // For k = 1 the record starts at 96 + 176 = 272, its grade at 276 and its items at 280 to 447.
    // Items are taken only when all 168 bytes fit; otherwise itemsStored keeps its earlier value.
    const size_t scenes = std::min<size_t>(progress.slots.size(), 24);
    for (size_t k = 0; k < scenes; ++k) {
        const size_t record = OptionsCopySize + SceneRecordSize * k;
        if (length < record + 8)
            break;
        SceneProgress::Slot& slot = progress.slots[k];
        slot.completed = area[record] != 0;
        slot.grade = readI32(area + record + 4);
        if (length >= record + 8 + SaveFile::CarriedItemsSize) {
            slot.items = SaveFile::decodeNamedSlots(area + record + 8, SaveFile::CarriedItemsSize);
            slot.itemsStored = true;
        }
    }
}

void SaveSlots::encodeProgress(const SceneProgress& progress, uint8_t* area, size_t length) {
    const size_t scenes = std::min<size_t>(progress.slots.size(), 24);
    for (size_t k = 0; k < scenes; ++k) {
        const size_t record = OptionsCopySize + SceneRecordSize * k;
        if (length < record + 8)
            break;
        const SceneProgress::Slot& slot = progress.slots[k];
        // Only the flag's first byte is written, and items only for a slot that has them; all
        // other bytes keep what the area held.
        area[record] = slot.completed ? 1 : 0;
        writeI32(area + record + 4, slot.grade);
        if (slot.itemsStored && length >= record + 8 + SaveFile::CarriedItemsSize)
            SaveFile::encodeNamedSlots(area + record + 8, SaveFile::CarriedItemsSize, slot.items);
    }
}

bool SaveWriter::write(SaveSlots& slots, int slot, const SceneProgress& progress, const OptionsBlock* options,
                       const std::string& title, const SaveFile* source) {
    const std::string path = slots.slotPath(slot);
    if (path.empty())
        return false;

    // The source's records and blocks are kept, but the header is always rebuilt from zeros;
    // fitBlock pads each block with zeros or cuts it to its fixed size.
    SaveFile file = source ? *source : SaveFile();
    file.header.assign(SaveFile::HeaderSize, 0);
    fitBlock(file.carriedItems, SaveFile::CarriedItemsSize);
    fitBlock(file.globalScriptData, SaveFile::GlobalScriptDataSize);
    fitBlock(file.scriptState, SaveFile::ScriptStateSize);
    fitBlock(file.sessionBlock, SaveFile::SessionBlockSize);
    fitBlock(file.controlBindings, SaveFile::ControlBindingsSize);
    if (slots.settings) {
        // copy_n reads 304 bytes, so the settings' bytes must hold at least that many.
        const auto settingsBytes = slots.settings->toBytes();
        std::copy_n(settingsBytes.begin(), SaveFile::ControlBindingsSize, file.controlBindings.begin());
    }

    file.setInt32(4, 130);
    file.setInt32(8, 65);
    file.setTitle(title);
    file.setInt32(120, 640);
    file.setInt32(124, 480);
    file.setInt32(136, 640);
    file.setInt32(140, 480);
    file.setInt32(144, progress.currentScene);
    file.setInt32(148, progress.checkpointScene);
    // The options go word by word at the start of the progress area; encodeProgress then fills the
    // scene records after its first 96 bytes.
    if (options) {
        for (size_t i = 0; i < options->size(); ++i)
            writeI32(file.header.data() + SaveSlots::ProgressAreaOffset + 4 * i, (*options)[i]);
    }
    SaveSlots::encodeProgress(progress, file.header.data() + SaveSlots::ProgressAreaOffset,
                              SaveSlots::ProgressAreaSize);

    std::error_code ignored; // a folder that cannot be made fails the save below
    fs::create_directories(fs::path(slots.saveFolder), ignored);
    // The old file is backed up before it is replaced; a failed save returns false without
    // refreshing the summaries.
    backupFileOnce(path);
    if (!file.save(path))
        return false;
    slots.refresh();
    return true;
}

} // namespace Game
