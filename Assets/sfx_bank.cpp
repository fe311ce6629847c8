/*
 * Loads the sound bank from three files. Names come from sfx.lst and are numbered in the order
 * they appear. Sample records come from sfx.SDT, where the first 12 bytes of each 20-byte entry
 * give the offset, size and rate. The data file sfx.RAW is kept open together with its size.
 * readSample maps a name to its number, bounds-checks that number's record against the data file,
 * and reads the bytes under the mutex. load resets all state first, so any failure leaves open
 * false and readSample refuses.
 */
#include "Assets/sfx_bank.h"

#include "Assets/little_endian.h"
#include "Assets/read_file.h"
#include "Engine/paths.h"

#include <iostream>
#include <iterator>

namespace Assets {

namespace {

constexpr size_t kRecordBytes = 20;

// Every line "-- <name>" names the next sample; other lines take no number.
void readNameList(std::istream& in, std::unordered_map<std::string, int32_t>& index,
                  std::vector<std::string>& names) {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool endsWithLf = end != std::string::npos;
        if (!endsWithLf)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // Only a '\r' before '\n' is removed, so a final line with no LF keeps its trailing '\r'.
        if (endsWithLf && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // "-- " with nothing after it is skipped. A repeated name still takes a new number,
        // because names keeps both entries while index points to the later one.
        if (line.size() > 3 && line.starts_with("-- ")) {
            std::string name(line.substr(3));
            index[name] = static_cast<int32_t>(names.size());
            names.push_back(std::move(name));
        }
    }
}

} // namespace

bool SfxBank::load(const std::string& folder) {
    records.clear();
    index.clear();
    names.clear();
    open = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        raw.close();
        rawSize = 0;
    }

    const std::string listPath = folder + "/sfx.lst";
    const std::string tablePath = folder + "/sfx.SDT";
    const std::string rawPath = folder + "/sfx.RAW";

    std::ifstream list(Engine::nativePath(listPath), std::ios::in | std::ios::binary);
    if (!list.is_open()) {
        std::cerr << "[sfx] cannot open " << listPath << "\n";
        return false;
    }
    readNameList(list, index, names);

    ReadResult table = readFile(tablePath);
    if (!table) {
        std::cerr << "[sfx] " << table.error().message << "\n";
        return false;
    }
    const std::vector<uint8_t>& tableBytes = table.value();
    // For example, a 60-byte table gives 3 records, while 61 bytes are refused outright.
    if (tableBytes.size() % kRecordBytes != 0) {
        std::cerr << "[sfx] SDT size " << tableBytes.size() << " not multiple of 20\n";
        return false;
    }
    records.resize(tableBytes.size() / kRecordBytes);
    for (size_t k = 0; k < records.size(); ++k) {
        const uint8_t* p = tableBytes.data() + k * kRecordBytes;
        records[k] = Record{readU32(p), readU32(p + 4), readU32(p + 8)};
    }

    {
        std::lock_guard<std::mutex> lock(mutex);
        // This clears the fail and end flags left by earlier reads, which would otherwise make the
        // new stream unusable.
        raw.clear();
        raw.open(Engine::nativePath(rawPath), std::ios::in | std::ios::binary);
        if (!raw.is_open()) {
            std::cerr << "[sfx] cannot open " << rawPath << "\n";
            return false;
        }
        raw.seekg(0, std::ios::end);
        const std::streamoff end = raw.tellg();
        // When the size cannot be found it is 0, so every record that is not empty then fails the
        // bounds check in readSample.
        rawSize = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    open = true;
    std::cout << "[sfx] loaded " << index.size() << " names, " << records.size() << " records\n";
    return true;
}

bool SfxBank::readSample(const std::string& name, Sample& sample) {
    if (!open)
        return false;
    auto found = index.find(name);
    if (found == index.end())
        return false;
    const size_t number = static_cast<size_t>(found->second);
    // The list can name more samples than the table holds. Such numbers read nothing.
    if (number >= records.size())
        return false;
    const Record& record = records[number];
    // The sum is widened to 64 bits so it cannot wrap: offset 0xFFFFFF00 plus size 0x200 exceeds
    // rawSize instead of wrapping to a small value.
    if (uint64_t(record.offset) + record.size > rawSize)
        return false;

    std::vector<uint8_t> bytes(record.size);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A short read earlier sets the stream's flags, which would make this seekg fail.
        raw.clear();
        raw.seekg(static_cast<std::streamoff>(record.offset), std::ios::beg);
        raw.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(record.size));
        if (raw.gcount() != static_cast<std::streamsize>(record.size))
            return false;
    }
    // The caller's sample is written only after a full read.
    sample.bytes = std::move(bytes);
    sample.sampleRate = record.sampleRate;
    return true;
}

} // namespace Assets
