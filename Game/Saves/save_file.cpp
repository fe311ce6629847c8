/*
 * Reads and writes base-game saves of a fixed size: a header, a record area of variable-length
 * records followed by a tail, and five fixed blocks kept as raw bytes. load parses everything into
 * a SaveFile built on the side and replaces this object only at the end, so a damaged file leaves
 * it unchanged. save re-encodes the records, pads or trims the area back to its fixed size and
 * writes the whole image through replaceFile. The title is read from the header as two-byte units,
 * and the carried-items block holds four named slots after its first 28-byte entry.
 */
#include "Game/Saves/save_file.h"

#include "Assets/little_endian.h"

#include <algorithm>
#include <cstring>

namespace Game {

namespace {

constexpr size_t RecordAreaOffset = SaveFile::HeaderSize;
constexpr size_t CarriedItemsOffset = RecordAreaOffset + SaveFile::RecordAreaSize;
constexpr size_t GlobalScriptDataOffset = CarriedItemsOffset + SaveFile::CarriedItemsSize;
constexpr size_t ScriptStateOffset = GlobalScriptDataOffset + SaveFile::GlobalScriptDataSize;
constexpr size_t SessionBlockOffset = ScriptStateOffset + SaveFile::ScriptStateSize;
constexpr size_t ControlBindingsOffset = SessionBlockOffset + SaveFile::SessionBlockSize;
// The blocks follow one another in this order, and the assert ties their sizes to the fixed file
// size.
static_assert(ControlBindingsOffset + SaveFile::ControlBindingsSize == SaveFile::FileSize);

// Reading matches only the first seven bytes; writing emits the six letters followed by zeros up
// to a word boundary.
constexpr char Marker[8] = {'w', 'i', 'b', 'b', 'l', 'e', 0, 0};
constexpr size_t MarkerMatchLength = 7; // "wibble" and one zero byte
constexpr size_t ItemEntrySize = 28;
constexpr size_t ItemNameSize = 24;

using Assets::readU32;

// Writes the value little-endian, the inverse of readU32.
void writeU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

using Assets::readF32;

// Copies the bits through memcpy so the exact pattern is kept, including -0 and NaN payloads.
uint32_t floatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

size_t roundUp4(size_t n) {
    // For example, 5 becomes 8 and 8 stays 8.
    return (n + 3) & ~size_t(3);
}

// Length of the zero-terminated text at `start` inside [start, end), or nothing without a zero.
std::optional<size_t> terminatedLength(const uint8_t* record, size_t start, size_t end) {
    // The search is bounded by end, so a text with no zero makes the parse fail instead of reading
    // past the record.
    const void* zero = std::memchr(record + start, 0, end - start);
    if (!zero)
        return std::nullopt;
    return static_cast<size_t>(static_cast<const uint8_t*>(zero) - (record + start));
}

// One record of `size` bytes; every alignment counts from the record's own start.
bool parseRecord(const uint8_t* record, size_t size, SaveRecord& out) {
    if (size == 0)
        return false;
    auto nameLength = terminatedLength(record, 0, size);
    if (!nameLength)
        return false;
    out.name.assign(reinterpret_cast<const char*>(record), *nameLength);
    // The name field is padded to a whole word: a 3-letter name takes 4 bytes and a 4-letter name
    // takes 8.
    const size_t g = roundUp4(*nameLength + 1);
    // A record exactly as long as its padded name, such as 4 bytes for "NUL", has no further
    // fields.
    if (g == size)
        return true; // the name-only form
    if (g >= size)
        return false;

    auto subLength = terminatedLength(record, g, size);
    if (!subLength)
        return false;
    out.subName.assign(reinterpret_cast<const char*>(record + g), *subLength);
    const size_t p = roundUp4(g + *subLength + 1);
    // The p > size test comes first so that size - p cannot wrap.
    if (p > size || size - p < 12)
        return false;
    out.position = {readF32(record + p), readF32(record + p + 4), readF32(record + p + 8)};

    const size_t q = p + 12;
    if (size - q < MarkerMatchLength)
        return false;
    size_t m = q;
    // The scan moves one byte at a time and stops at the first marker after the position; each 4
    // bytes before it are then read as a float.
    while (m + MarkerMatchLength <= size && std::memcmp(record + m, Marker, MarkerMatchLength) != 0)
        ++m;
    if (m + MarkerMatchLength > size)
        return false;
    // A marker that does not start on a word boundary overlaps the last value's word.
    for (size_t w = q; w < m; w += 4)
        out.values.push_back(readF32(record + w));
    // The bytes start at the next word after the seven matched bytes; a marker at 20 ends at 27,
    // so the bytes start at 28.
    const size_t t = roundUp4(m + MarkerMatchLength);
    if (t > size)
        return false;
    out.bytes.assign(record + t, record + size);
    return true;
}

// Empty when the area parses; otherwise what is wrong with it.
std::string parseRecordArea(const uint8_t* area, SaveFile& out) {
    // Counts and sizes come from the file: compare in 64 bits so that nothing wraps.
    const uint64_t count = readU32(area);
    // Compared in 64 bits, a count near 2^32 gives a table larger than the area instead of
    // wrapping to a small number.
    if (4 + 4 * count > SaveFile::RecordAreaSize)
        return "impossible values (" + std::to_string(count) + " records)";
    uint64_t offset = 4 + 4 * count;
    out.records.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t size = readU32(area + 4 + 4 * i);
        // Each record must end inside the area, and the sum is 64-bit so it cannot wrap.
        if (offset + size > SaveFile::RecordAreaSize)
            return "impossible values (record " + std::to_string(i) + " runs past the record area)";
        SaveRecord record;
        if (!parseRecord(area + offset, size, record))
            return "impossible values (record " + std::to_string(i) + " is damaged)";
        out.records.push_back(std::move(record));
        offset += size;
    }
    // Everything after the last record is kept as the tail, zeros or not, and is appended
    // unchanged after the re-encoded records.
    out.recordAreaTail.assign(area + offset, area + SaveFile::RecordAreaSize);
    return {};
}

std::vector<uint8_t> encodeRecord(const SaveRecord& record) {
    std::vector<uint8_t> out;
    appendPaddedString(out, record.name.data(), record.name.size());
    // A "NUL" record is written as its name alone, which parseRecord reads back in the name-only
    // form; any other fields it held are dropped.
    if (record.name == "NUL")
        return out;
    appendPaddedString(out, record.subName.data(), record.subName.size());
    appendInt32(out, floatBits(record.position.x));
    appendInt32(out, floatBits(record.position.y));
    appendInt32(out, floatBits(record.position.z));
    for (float v : record.values)
        appendInt32(out, floatBits(v));
    // The six letters, their terminator and the padding reproduce the seven bytes the parser
    // matches.
    appendPaddedString(out, Marker, 6);
    out.insert(out.end(), record.bytes.begin(), record.bytes.end());
    return out;
}

void appendBlock(std::vector<uint8_t>& image, const std::vector<uint8_t>& block) {
    image.insert(image.end(), block.begin(), block.end());
}

} // namespace

// Appends the value little-endian.
void appendInt32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendPaddedString(std::vector<uint8_t>& out, const char* text, size_t length) {
    out.insert(out.end(), text, text + length);
    out.push_back(0);
    // At least one zero is always written, and the padding counts from the start of the whole
    // buffer, which for encodeRecord is the record's own start.
    while (out.size() % 4 != 0)
        out.push_back(0);
}

bool SaveFile::load(const std::string& path, std::string* problem) {
    const SizedFileRead read = readSizedFile(path, FileSize);
    if (read.outcome != SizedFileRead::Outcome::Read) {
        if (problem)
            *problem = read.outcome == SizedFileRead::Outcome::Missing ? "no such file" : read.problem;
        return false;
    }
    const uint8_t* data = read.bytes.data();
    SaveFile loaded;
    loaded.header.assign(data, data + HeaderSize);
    if (std::string damage = parseRecordArea(data + RecordAreaOffset, loaded); !damage.empty()) {
        if (problem)
            *problem = std::move(damage);
        return false;
    }
    auto block = [&](size_t offset, size_t size) {
        return std::vector<uint8_t>(data + offset, data + offset + size);
    };
    loaded.carriedItems = block(CarriedItemsOffset, CarriedItemsSize);
    loaded.globalScriptData = block(GlobalScriptDataOffset, GlobalScriptDataSize);
    loaded.scriptState = block(ScriptStateOffset, ScriptStateSize);
    loaded.sessionBlock = block(SessionBlockOffset, SessionBlockSize);
    loaded.controlBindings = block(ControlBindingsOffset, ControlBindingsSize);
    *this = std::move(loaded);
    return true;
}

bool SaveFile::save(const std::string& path) const {
    std::vector<uint8_t> area = serializeRecords();
    // A shorter area is filled with zeros up to its fixed size.
    if (area.size() < RecordAreaSize) {
        area.resize(RecordAreaSize, 0);
    } else if (area.size() > RecordAreaSize) {
        // Records may grow into the tail only as far as the tail held zeros.
        if (std::any_of(area.begin() + RecordAreaSize, area.end(), [](uint8_t b) { return b != 0; }))
            return false;
        area.resize(RecordAreaSize);
    }
    std::vector<uint8_t> image;
    image.reserve(FileSize);
    appendBlock(image, header);
    appendBlock(image, area);
    appendBlock(image, carriedItems);
    appendBlock(image, globalScriptData);
    appendBlock(image, scriptState);
    appendBlock(image, sessionBlock);
    appendBlock(image, controlBindings);
    // Blocks of another size, such as the empty blocks of a SaveFile that was never loaded, make
    // the image miss FileSize, and nothing is written.
    if (image.size() != FileSize)
        return false;
    return replaceFile(path, image.data(), image.size());
}

int32_t SaveFile::getInt32(size_t offset) const {
    // Written this way so that offset + 4 cannot overflow; an offset within 4 bytes of the end, or
    // beyond it, reads as 0.
    if (offset > header.size() || header.size() - offset < 4)
        return 0;
    return static_cast<int32_t>(readU32(header.data() + offset));
}

void SaveFile::setInt32(size_t offset, int32_t value) {
    if (offset > header.size() || header.size() - offset < 4)
        return;
    writeU32(header.data() + offset, static_cast<uint32_t>(value));
}

std::string SaveFile::title() const {
    std::string text;
    // The characters are two-byte little-endian units starting at byte 16, and only the low byte
    // of each is kept; reading stops at a zero unit, after 24 characters, or at the end of the
    // header.
    for (size_t i = 0; 17 + 2 * i < header.size() && text.size() < 24; ++i) {
        const uint8_t low = header[16 + 2 * i];
        const uint8_t high = header[17 + 2 * i];
        if (low == 0 && high == 0)
            break;
        text += static_cast<char>(low);
    }
    return text;
}

void SaveFile::setTitle(const std::string& text) {
    if (header.size() < 64)
        return;
    // Bytes 16 to 63 hold 24 units; writing at most 23 characters leaves at least one zero unit to
    // end the title, and every high byte stays 0.
    std::fill(header.begin() + 16, header.begin() + 64, 0);
    const size_t n = std::min<size_t>(text.size(), 23);
    for (size_t i = 0; i < n; ++i)
        header[16 + 2 * i] = static_cast<uint8_t>(text[i]);
}

const SaveRecord* SaveFile::findRecord(const std::string& name, const std::string& subName) const {
    for (const SaveRecord& record : records) {
        // An empty subName matches any record, and the first match wins.
        if (record.name == name && (subName.empty() || record.subName == subName))
            return &record;
    }
    return nullptr;
}

size_t SaveFile::countTailMarkers() const {
    size_t count = 0;
    // Every byte offset is tested, so overlapping matches are all counted.
    for (size_t i = 0; i + MarkerMatchLength <= recordAreaTail.size(); ++i) {
        if (std::memcmp(recordAreaTail.data() + i, Marker, MarkerMatchLength) == 0)
            ++count;
    }
    return count;
}

std::array<CarriedItem, 4> SaveFile::decodeNamedSlots(const uint8_t* block, size_t size) {
    std::array<CarriedItem, 4> items;
    for (size_t k = 0; k < 4; ++k) {
        // Entry 0 is skipped; slot k uses the 28-byte entry at 28*(k+1), so slot 0 starts at 28
        // and slot 3 at 112, each holding a 24-byte name and then a count word.
        const size_t entry = ItemEntrySize * (k + 1);
        // A block too short for a slot leaves that slot and all later ones at their defaults.
        if (size < entry + ItemEntrySize)
            break;
        const uint8_t* name = block + entry;
        // A name that fills all 24 bytes with no zero is taken whole.
        const size_t length = terminatedLength(name, 0, ItemNameSize).value_or(ItemNameSize);
        items[k].name.assign(reinterpret_cast<const char*>(name), length);
        items[k].count = static_cast<int32_t>(readU32(name + ItemNameSize));
    }
    return items;
}

void SaveFile::encodeNamedSlots(uint8_t* block, size_t size, const std::array<CarriedItem, 4>& items) {
    for (size_t k = 0; k < 4; ++k) {
        const size_t entry = ItemEntrySize * (k + 1);
        if (size < entry + ItemEntrySize)
            break;
        uint8_t* name = block + entry;
        const CarriedItem& item = items[k];
        // At most 23 characters and their terminator; the rest of the field keeps its bytes.
        const size_t length = std::min<size_t>(item.name.size(), ItemNameSize - 1);
        std::memcpy(name, item.name.data(), length);
        name[length] = 0;
        // An empty name stores a count of -1, whatever the item's count.
        writeU32(name + ItemNameSize, static_cast<uint32_t>(item.name.empty() ? -1 : item.count));
    }
}

std::array<CarriedItem, 4> SaveFile::decodeNamedSlotsOf() const {
    return decodeNamedSlots(carriedItems.data(), carriedItems.size());
}

void SaveFile::storeNamedSlots(const std::array<CarriedItem, 4>& items) {
    // A smaller block is first grown with zeros to CarriedItemsSize; encoding then writes each
    // slot that fits.
    if (carriedItems.size() < CarriedItemsSize)
        carriedItems.resize(CarriedItemsSize, 0);
    encodeNamedSlots(carriedItems.data(), carriedItems.size(), items);
}

std::vector<uint8_t> SaveFile::serializeRecords() const {
    std::vector<std::vector<uint8_t>> encoded;
    encoded.reserve(records.size());
    // The total is counted before anything is copied, so the area is allocated once.
    size_t total = 4 + 4 * records.size() + recordAreaTail.size();
    for (const SaveRecord& record : records) {
        encoded.push_back(encodeRecord(record));
        total += encoded.back().size();
    }
    std::vector<uint8_t> area;
    area.reserve(total);
    // The layout mirrors parseRecordArea: the count, then each record's size, then the records
    // back to back, then the tail.
    appendInt32(area, static_cast<uint32_t>(records.size()));
    for (const auto& bytes : encoded)
        appendInt32(area, static_cast<uint32_t>(bytes.size()));
    for (const auto& bytes : encoded)
        area.insert(area.end(), bytes.begin(), bytes.end());
    area.insert(area.end(), recordAreaTail.begin(), recordAreaTail.end());
    return area;
}

} // namespace Game
