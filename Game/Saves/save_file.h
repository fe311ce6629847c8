#pragma once

#include "Game/Saves/file_replace.h"
#include "Game/Saves/session_start.h"
#include "Math/vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

struct SaveRecordFields;
struct DecodedSaveRecord;
class GameEntity;

// One record of a save's record area: a saved thing of a level. Its meaning (kinds, decoded
// words, write-back) lives in save_records.h.
struct SaveRecord {
    std::string name;    // type name
    std::string subName; // instance name
    Math::Vector3 position;
    std::vector<float> values;  // four of them hold a rotation x, y, z, w
    std::vector<uint8_t> bytes; // kind-specific raw data after the marker

    // Record kind 0 to 8 from the name and a raw length.
    int kindOf(size_t rawLength) const;
    SaveRecordFields decodeFields() const;
    // Takes over the source's position, its rotation (only with exactly four values) and, for a
    // health kind with at least 4 raw bytes, its health word.
    void writeBack(const DecodedSaveRecord& source);
    // writeBack from a scene entity's position, rotation and health (its scale is not stored).
    void writeBackFromEntity(const GameEntity& entity);
    bool isPlayer() const { return name == "player"; }

    static int entityKindFor(int kind);
    static bool hasHealth(int kind);
};

// A base-game save file of exactly 69,620 bytes, also used as a level's checkpoint.
class SaveFile {
public:
    static constexpr size_t FileSize = 69620;
    static constexpr size_t HeaderSize = 4476;
    static constexpr size_t RecordAreaSize = 55296;
    static constexpr size_t CarriedItemsSize = 168;
    static constexpr size_t GlobalScriptDataSize = 1024;
    static constexpr size_t ScriptStateSize = 8192;
    static constexpr size_t SessionBlockSize = 160;
    static constexpr size_t ControlBindingsSize = 304;

    std::vector<uint8_t> header; // the file's first 4476 bytes
    std::vector<SaveRecord> records;
    std::vector<uint8_t> recordAreaTail; // area bytes after the last record
    std::vector<uint8_t> carriedItems;
    std::vector<uint8_t> globalScriptData;
    std::vector<uint8_t> scriptState;
    std::vector<uint8_t> sessionBlock;
    std::vector<uint8_t> controlBindings;
    // Kept in memory only, never in the file.
    std::array<uint32_t, 4> directorStats{};
    bool hasDirectorStats = false;

    // Replaces this record with the file's contents; on any failure this record is left as it was
    // and `problem`, when given, says what is wrong with the file. Prints nothing.
    bool load(const std::string& path, std::string* problem = nullptr);
    // Writes the file through a temporary file and one rename; on failure the file at the path is
    // left as it was. Takes no backup. Prints nothing.
    bool save(const std::string& path) const;

    // Header words; 0 (read) or nothing (write) when the word would pass the header's end.
    int32_t getInt32(size_t offset) const;
    void setInt32(size_t offset, int32_t value);

    // The title field: 24 UTF-16 units at header bytes 16 to 63, one byte per character.
    std::string title() const;
    void setTitle(const std::string& text);

    // The first record with this name and, when `subName` is not empty, this sub-name.
    const SaveRecord* findRecord(const std::string& name, const std::string& subName) const;
    // Places in the tail where "wibble" and a zero byte begin.
    size_t countTailMarkers() const;

    // The four carried items of a 168-byte block (entries 1 to 4 of six 28-byte entries).
    static std::array<CarriedItem, 4> decodeNamedSlots(const uint8_t* block, size_t size);
    static void encodeNamedSlots(uint8_t* block, size_t size, const std::array<CarriedItem, 4>& items);
    std::array<CarriedItem, 4> decodeNamedSlotsOf() const;
    // Extends `carriedItems` with zeros to 168 bytes when shorter, then encodes the items into it.
    void storeNamedSlots(const std::array<CarriedItem, 4>& items);

    // The record area's bytes before they are fitted to 55,296 bytes.
    std::vector<uint8_t> serializeRecords() const;
};

void appendInt32(std::vector<uint8_t>& out, uint32_t value);
// The text, a zero byte, then zeros until the vector's size is a multiple of 4.
void appendPaddedString(std::vector<uint8_t>& out, const char* text, size_t length);

} // namespace Game
