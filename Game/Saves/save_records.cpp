/*
 * Turns each record's raw bytes into kind-specific words and writes them back. kindOf picks a kind
 * from the type name, decodeFields reads little-endian words into fixed slots of a nine-word array
 * by kind, and decodeSaveRecords applies this to every record of a file. writeBack goes the other
 * way, storing position, rotation and the health word.
 */
#include "Game/Saves/save_records.h"

#include <cstring>

namespace Game {

namespace {

// Assembles four bytes little-endian, e.g. 01 02 00 00 gives 513; callers check that offset + 4
// fits first.
uint32_t rawWord(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

} // namespace

// Checking n first keeps text + length - n inside the text; for "Lamp(L)" and "(L)" bytes 4 to 6
// are compared.
bool endsWith(const char* text, size_t length, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return n <= length && std::memcmp(text + length - n, suffix, n) == 0;
}

// The tests run in this order, so a name matching an earlier test never reaches a later one; only
// a name matching none falls back to the raw length.
int SaveRecord::kindOf(size_t rawLength) const {
    using namespace SaveRecordKind;
    if (name == "player")
        return Player;
    if (name == "CameraData")
        return Camera;
    if (name.starts_with("Gen_Save_Point"))
        return SavePoint;
    if (name == "Trigger")
        return SaveRecordKind::Trigger;
    if (name.starts_with("Hod_Bod"))
        return Corpse;
    if (endsWith(name.data(), name.size(), "(L)"))
        return Light;
    if (endsWith(name.data(), name.size(), "(D)"))
        return Dynamic;
    return rawLength == 4 ? Breakable : Unknown;
}

SaveRecordFields SaveRecord::decodeFields() const {
    using namespace SaveRecordKind;
    SaveRecordFields fields;
    fields.kind = static_cast<uint8_t>(kindOf(bytes.size()));
    fields.bytes = bytes;
    auto& w = fields.words;
    const size_t n = bytes.size();
    // Each kind fills its own word slots: health kinds word 0, save points and triggers 1 and 2,
    // dynamic 0, 3 and 4, camera 5 to 8; raw data shorter than the kind needs leaves all words 0.
    switch (fields.kind) {
    case Player:
    case Breakable:
    case Corpse:
        if (n >= 4)
            w[0] = rawWord(bytes, 0);
        break;
    case SavePoint:
    case SaveRecordKind::Trigger:
        if (n >= 8) {
            w[1] = rawWord(bytes, 0);
            w[2] = rawWord(bytes, 4);
        }
        break;
    case Dynamic:
        if (n >= 12) {
            w[0] = rawWord(bytes, 0);
            w[3] = rawWord(bytes, 4);
            w[4] = rawWord(bytes, 8);
        }
        break;
    case Camera:
        // The word at raw offset 4 is not decoded.
        if (n >= 20) {
            w[5] = rawWord(bytes, 0);
            w[6] = rawWord(bytes, 8);
            w[7] = rawWord(bytes, 12);
            w[8] = rawWord(bytes, 16);
        }
        break;
    default:
        break;
    }
    return fields;
}

void SaveRecord::writeBack(const DecodedSaveRecord& source) {
    position = source.position;
    if (values.size() == 4)
        values = {source.rotation.x, source.rotation.y, source.rotation.z, source.rotation.w};
    // The kind comes from this record's own bytes, not the source's; the health word is stored
    // little-endian into the first four raw bytes.
    if (hasHealth(kindOf(bytes.size())) && bytes.size() >= 4) {
        const uint32_t health = source.fields.words[0];
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(health >> (8 * i));
    }
}

int SaveRecord::entityKindFor(int kind) {
    if (kind == SaveRecordKind::Player)
        return 1234;
    // Kinds 2 to 8 map to 2001 to 2007, e.g. Camera (6) to 2005; Unknown and any other value give
    // 2000.
    if (kind >= 2 && kind <= 8)
        return 2000 + kind - 1;
    return 2000;
}

bool SaveRecord::hasHealth(int kind) {
    using namespace SaveRecordKind;
    return kind == Player || kind == Breakable || kind == Dynamic || kind == Corpse;
}

std::vector<DecodedSaveRecord> decodeSaveRecords(const SaveFile& file) {
    std::vector<DecodedSaveRecord> decoded;
    decoded.reserve(file.records.size());
    for (const SaveRecord& record : file.records) {
        DecodedSaveRecord d;
        d.name = record.name;
        d.subName = record.subName;
        d.position = record.position;
        // Values are stored x, y, z, w, so values[3] becomes w; with any other count the rotation
        // stays the identity.
        if (record.values.size() == 4)
            d.rotation = {record.values[3], record.values[0], record.values[1], record.values[2]};
        d.fields = record.decodeFields();
        decoded.push_back(std::move(d));
    }
    return decoded;
}

} // namespace Game
