#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// One section of a 32-bit Windows executable: its address (image base included) and raw bytes.
struct PeSection {
    std::string name;
    uint32_t address = 0;
    std::vector<uint8_t> data;
    bool resources = false; // the resource directory starts here (the first such section)
};

// A 32-bit PE file: DOS header with "MZ" and the PE offset at 60, "PE\0\0", the file header, a
// 224-byte optional header with the image base and the resource directory's place, the section
// table and the raw data (aligned to 512).
std::vector<uint8_t> writePe32(uint32_t imageBase, const std::vector<PeSection>& sections);

// One resource: its type id, its name and language.
struct PeResource {
    uint32_t type = 2; // bitmap
    std::u16string name;
    uint16_t language = 0x409;
    std::vector<uint8_t> data;
};

// A resource section at `address` (image base included): the three-level directory (types by id,
// names, languages), the data entries, the name strings and the data, each entry's data at a
// multiple of 8. Resources of one type and name with several languages keep their given order.
PeSection writeResourceSection(uint32_t imageBase, uint32_t address,
                               const std::vector<PeResource>& resources);

// Tables of our own making for the fixed addresses of the supported game build.
struct ExeSample {
    struct Range {
        uint32_t begin; // address, image base included
        uint32_t end;
    };
    struct Behaviour {
        uint32_t firstClip = 0;
        float blend = 0.0f;
        uint32_t once = 0, word12 = 0, twin = 0, mask = 0;
    };
    struct Part {
        uint16_t sample = 14099;
        uint8_t count = 0;
    };
    using SampleRange = std::pair<uint16_t, uint16_t>; // first, last

    uint32_t imageBase = 0x400000;
    std::vector<Range> sections; // bytes outside every section are not written

    std::vector<std::string> sfxNames;                       // the sound list
    std::vector<std::string> clipNames;                      // 854, by clip id
    std::vector<Behaviour> behaviours;                       // 62
    std::vector<SampleRange> directorLines;                  // 153, by speech id
    std::vector<Part> directorParts;                         // 44
    std::vector<std::pair<uint32_t, std::string>> subtitles; // an empty-key record follows them
    std::vector<SampleRange> hunterSlots;                    // 49 voices x 59 slots, voice-major
    std::vector<uint32_t> speechJumpTable;                   // 118 code addresses, by speech id
    std::vector<uint8_t> speechSwitchCode;                   // 16 bytes
    std::vector<uint8_t> specificHandlerCode;                // 64 bytes
    std::array<uint8_t, 608> defaultBindings{};
    std::array<std::string, 8> saveNames;                           // as stored, 32 bytes each
    std::string saveFolder, saveSubfolder, tuningPack, fontTexture; // as stored
    std::vector<PeResource> resources; // in a resource section after the others, when not empty

    // A jump-table target outside the specific-speech handlers.
    static constexpr uint32_t kDefaultSpeechCode = 0x4120B1;
};

// A small, valid sample: a handful of sounds, clips, behaviours, speech entries and strings, and a
// banner bitmap among other resources.
ExeSample sampleExe();

// The executable holding the sample's tables at their addresses.
std::vector<uint8_t> writeSampleExe(const ExeSample& sample);

} // namespace TestSupport
