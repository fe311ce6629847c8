#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Assets {

// The base game's sound-effect bank: sample names (sfx.lst), their places (sfx.SDT) and the sample
// data (sfx.RAW), read on demand. Sample reads may come from several threads; loading may not
// overlap them.
class SfxBank {
public:
    struct Record {
        uint32_t offset = 0;
        uint32_t size = 0;
        uint32_t sampleRate = 0;
    };
    struct Sample {
        std::vector<uint8_t> bytes;
        uint32_t sampleRate = 0;
    };

    // Loads the bank from `folder` (no trailing separator); true when all three files were read.
    bool load(const std::string& folder);
    // Fills `sample` and returns true, or returns false and leaves it untouched.
    bool readSample(const std::string& name, Sample& sample);

    std::vector<Record> records;
    std::unordered_map<std::string, int32_t>
        index;                      // name -> sample number; a repeated name keeps its later number
    std::vector<std::string> names; // sample k's name is names[k]
    std::ifstream raw;
    uint64_t rawSize = 0;
    std::mutex mutex; // guards `raw`
    bool open = false;
};

} // namespace Assets
