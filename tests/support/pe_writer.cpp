/*
 * Produces PE32 executables for tests. writePe32 lays out DOS, file and optional headers, a
 * section table and the section bodies, padded to 0x200 in the file and 0x1000 in memory;
 * writeResourceSection builds an .rsrc section holding a type, name and language directory tree.
 * sampleExe fills an ExeSample with fixture tables, and writeSampleExe writes them through
 * SectionImage at fixed virtual addresses inside the sample's sections, adds the resource section
 * when there are resources, and hands every section to writePe32.
 */
#include "tests/support/pe_writer.h"

#include "tests/support/byte_writer.h"
#include "tests/support/dib_writer.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace TestSupport {

namespace {

constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kSectionAlignment = 0x1000;
constexpr uint32_t kResourceAddress = 0x7E0000; // past the sample's other sections

// Rounds up to a multiple: alignUp(0x201, 0x200) = 0x400, while 0 and exact multiples stay as they
// are.
uint32_t alignUp(uint32_t value, uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// The bytes of the sample's sections, written address by address.
class SectionImage {
public:
    // Each range becomes a zero-filled section at its absolute address, named in a cycle by its
    // index; writePe32 later subtracts the image base.
    explicit SectionImage(const ExeSample& sample) : m_imageBase(sample.imageBase) {
        const char* names[] = {".text", ".rdata", ".data", ".idata", ".data2", ".reloc", ".tls", ".bss"};
        for (size_t i = 0; i < sample.sections.size(); ++i) {
            const ExeSample::Range& range = sample.sections[i];
            m_sections.push_back(
                {names[i % 8], range.begin, std::vector<uint8_t>(range.end - range.begin, 0)});
        }
    }

    // Bytes that fall outside every section are dropped, so that tests can cut tables short.
    void put(uint32_t address, const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Byte by byte, the first section holding the address takes it, so overlapping ranges
        // favour the earlier one.
        for (size_t i = 0; i < size; ++i) {
            const uint32_t a = address + static_cast<uint32_t>(i);
            for (PeSection& section : m_sections) {
                if (a >= section.address && a - section.address < section.data.size()) {
                    section.data[a - section.address] = bytes[i];
                    break;
                }
            }
        }
    }
    void put(uint32_t address, const std::vector<uint8_t>& bytes) {
        put(address, bytes.data(), bytes.size());
    }
    void u8(uint32_t address, uint8_t v) { put(address, &v, 1); }
    // Encoded by ByteWriter, then placed byte by byte, so a value straddling a section's end is
    // written only in part.
    void u16(uint32_t address, uint16_t v) { put(address, ByteWriter().u16(v).data()); }
    void u32(uint32_t address, uint32_t v) { put(address, ByteWriter().u32(v).data()); }
    void f32(uint32_t address, float v) { put(address, ByteWriter().f32(v).data()); }
    // The text and a NUL, at most `field` bytes in all.
    void text(uint32_t address, const std::string& s, size_t field) {
        std::vector<uint8_t> bytes(s.begin(), s.end());
        bytes.push_back(0);
        // A string of field length or longer is cut and keeps no NUL, as with the 48-character
        // clip name.
        if (bytes.size() > field)
            bytes.resize(field);
        put(address, bytes);
    }

    // Appended after all the puts in writeSampleExe, so no put lands in the resource section.
    void addSection(PeSection section) { m_sections.push_back(std::move(section)); }
    std::vector<uint8_t> write() const { return writePe32(m_imageBase, m_sections); }

private:
    uint32_t m_imageBase;
    std::vector<PeSection> m_sections;
};

} // namespace

std::vector<uint8_t> writePe32(uint32_t imageBase, const std::vector<PeSection>& sections) {
    const uint32_t peOffset = 0x80;
    // The DOS part up to 0x80, the signature, the 20-byte file header, the 224-byte optional
    // header and 40 bytes per section header, rounded to the file alignment: six sections give 616
    // bytes, so 0x400.
    const uint32_t headersSize =
        alignUp(peOffset + 4 + 20 + 224 + 40 * uint32_t(sections.size()), kFileAlignment);
    // SizeOfImage: the highest section end relative to the image base, rounded to 0x1000, and
    // never below 0x1000.
    uint32_t imageEnd = kSectionAlignment;
    for (const PeSection& s : sections)
        imageEnd =
            std::max(imageEnd, alignUp(s.address - imageBase + uint32_t(s.data.size()), kSectionAlignment));

    ByteWriter w;
    // DOS header: the signature, and the PE header's offset in its last field.
    w.text("MZ").u16(0x90).u16(3).zeros(60 - 6).u32(peOffset);
    // The DOS header's zeros ran to offset 60 so the PE offset fills bytes 60 to 63; these zeros
    // then reach 0x80.
    w.zeros(peOffset - w.size());
    w.text(std::string("PE\0\0", 4));
    // File header: i386, the sections, no symbols, the optional header's size, executable 32-bit.
    w.u16(0x14C).u16(static_cast<uint16_t>(sections.size())).u32(0).u32(0).u32(0).u16(224).u16(0x0102);
    // Optional header (PE32).
    w.u16(0x10B).u8(6).u8(0);
    w.u32(0).u32(0).u32(0); // sizes of code, initialised and uninitialised data
    // The first section's relative address, or 0 with no sections.
    w.u32(sections.empty() ? 0 : sections.front().address - imageBase); // entry point
    w.u32(0).u32(0);                                                    // bases of code and data
    w.u32(imageBase).u32(kSectionAlignment).u32(kFileAlignment);
    w.u16(4).u16(0).u16(0).u16(0).u16(4).u16(0); // OS, image and subsystem versions
    // Win32 version value, SizeOfImage, SizeOfHeaders and a zero checksum.
    w.u32(0).u32(imageEnd).u32(headersSize).u32(0);
    w.u16(2).u16(0);                                       // GUI subsystem
    w.u32(0x100000).u32(0x1000).u32(0x100000).u32(0x1000); // stack and heap
    w.u32(0).u32(16);                                      // loader flags, data directories
    auto resources =
        std::find_if(sections.begin(), sections.end(), [](const PeSection& s) { return s.resources; });
    // Data directories are 8 bytes each: the two before the resource directory and the 13 after it
    // stay zero, so only the resource entry, from the first section flagged as resources, is
    // filled.
    w.zeros(2 * 8);
    if (resources != sections.end())
        w.u32(resources->address - imageBase).u32(uint32_t(resources->data.size()));
    else
        w.zeros(8);
    w.zeros(13 * 8);
    // Section table.
    uint32_t rawPointer = headersSize;
    for (const PeSection& s : sections) {
        // Names are cut to 8 bytes and zero-padded; an 8-byte name has no NUL.
        std::string name = s.name.substr(0, 8);
        w.text(name).zeros(8 - name.size());
        // Virtual and raw sizes are both the unpadded data length; the address is stored relative
        // to the image base.
        w.u32(uint32_t(s.data.size())).u32(s.address - imageBase);
        w.u32(uint32_t(s.data.size())).u32(rawPointer);
        // Code (execute, read) or initialised data (read, write).
        w.u32(0).u32(0).u16(0).u16(0).u32(s.name == ".text" ? 0x60000020 : 0xC0000040);
        // Raw data follows the headers in section order, each body on a 0x200 boundary, matching
        // the padding written below.
        rawPointer += alignUp(uint32_t(s.data.size()), kFileAlignment);
    }
    w.zeros(headersSize - w.size());
    for (const PeSection& s : sections) {
        w.bytes(s.data);
        w.zeros(alignUp(uint32_t(s.data.size()), kFileAlignment) - s.data.size());
    }
    return w.take();
}

PeSection writeResourceSection(uint32_t imageBase, uint32_t address,
                               const std::vector<PeResource>& resources) {
    // The tree: types by id, then names (sorted, as the format wants), then languages.
    std::map<uint32_t, std::map<std::u16string, std::vector<const PeResource*>>> tree;
    // std::map orders type ids numerically and names by UTF-16 code unit; each name keeps its
    // languages in input order, duplicates included.
    for (const PeResource& r : resources)
        tree[r.type][r.name].push_back(&r);

    // Sizes first: directories, data entries, strings, data.
    uint32_t directories = 16 + 8 * uint32_t(tree.size());
    // Each directory is a 16-byte header plus 8 bytes per entry, one root, one per type, one per
    // name; then come 16-byte data entries, counted strings and 8-aligned data, all offsets from
    // the section start.
    for (const auto& [type, names] : tree) {
        directories += 16 + 8 * uint32_t(names.size());
        for (const auto& [name, languages] : names)
            directories += 16 + 8 * uint32_t(languages.size());
    }
    const uint32_t dataEntries = directories;
    uint32_t strings = dataEntries + 16 * uint32_t(resources.size());

    ByteWriter dirs, entries, names;
    std::vector<uint8_t> blobs;
    uint32_t nextDirectory = 16 + 8 * uint32_t(tree.size());
    uint32_t nextEntry = dataEntries;
    uint32_t stringsEnd = strings;
    for (const auto& [type, byName] : tree)
        for (const auto& [name, languages] : byName)
            stringsEnd += 2 + 2 * uint32_t(name.size());
    // For sampleExe's resources, types 2 and 3 with names LOGO, MB_PICTURE and ICON1: directories
    // 32 + 32 + 24 + 3 × 24 = 160, strings from 160 + 48 = 208, string bytes 10 + 22 + 12 ending
    // at 252, data from 256.
    const uint32_t dataStart = alignUp(stringsEnd, 8);

    // Characteristics and time stamp 0, version 4.0, then the named and id entry counts.
    auto directoryHeader = [](ByteWriter& w, uint16_t named, uint16_t ids) {
        w.u32(0).u32(0).u16(4).u16(0).u16(named).u16(ids);
    };
    // Root: one id entry per type.
    directoryHeader(dirs, 0, uint16_t(tree.size()));
    for (const auto& [type, byName] : tree) {
        // The high bit marks an offset to a subdirectory rather than to a data entry.
        dirs.u32(type).u32(0x80000000u | nextDirectory);
        nextDirectory += 16 + 8 * uint32_t(byName.size());
    }
    // Types: one named entry per name.
    for (const auto& [type, byName] : tree) {
        directoryHeader(dirs, uint16_t(byName.size()), 0);
        for (const auto& [name, languages] : byName) {
            // Name entries point, high bit set, to a counted UTF-16 string without NUL, and to the
            // name's language directory.
            dirs.u32(0x80000000u | strings).u32(0x80000000u | nextDirectory);
            names.u16(uint16_t(name.size()));
            for (char16_t c : name)
                names.u16(c);
            strings += 2 + 2 * uint32_t(name.size());
            nextDirectory += 16 + 8 * uint32_t(languages.size());
        }
    }
    // Names: one id entry per language, each leading to a data entry.
    uint32_t dataAt = dataStart;
    for (const auto& [type, byName] : tree) {
        for (const auto& [name, languages] : byName) {
            directoryHeader(dirs, 0, uint16_t(languages.size()));
            for (const PeResource* r : languages) {
                // Language entries point at data entries without the high bit; each data entry
                // holds the blob's relative address, its size and two zero words.
                dirs.u32(r->language).u32(nextEntry);
                nextEntry += 16;
                entries.u32(address - imageBase + dataAt).u32(uint32_t(r->data.size())).u32(0).u32(0);
                // Growing the buffer to dataAt zero-fills the gap left by rounding the previous
                // blob's end up to 8.
                blobs.resize(dataAt - dataStart, 0);
                blobs.insert(blobs.end(), r->data.begin(), r->data.end());
                dataAt = alignUp(dataStart + uint32_t(blobs.size()), 8);
            }
        }
    }
    ByteWriter all;
    all.bytes(dirs.data()).bytes(entries.data()).bytes(names.data());
    // Directories, entries and names end exactly at stringsEnd, so this pads only up to the
    // 8-aligned data start.
    all.zeros(dataStart - all.size());
    all.bytes(blobs);
    return {".rsrc", address, all.take(), true};
}

ExeSample sampleExe() {
    ExeSample s;
    // Absolute ranges; writeSampleExe's fixed addresses must fall inside one of them, or their
    // bytes are dropped.
    s.sections = {{0x412000, 0x413000},
                  {0x670000, 0x6B3000},
                  {0x710000, 0x711000},
                  {0x739000, 0x73A000},
                  {0x7C2000, 0x7D8000}};
    s.sfxNames = {"SFX_DIR_INTRO",
                  "SFX_DIR_A",
                  "SFX_DIR_B",
                  "SFX_DIR_C",
                  "DIR_X1",
                  "DIR_X2",
                  "DIR_X3",
                  "DIR_X_RANDOM",
                  "SFX_B2V1_SPOTTED_01",
                  "SFX_B2V1_SPOTTED_02",
                  "SFX_B2V1_SEARCH_01",
                  "SFX_C3V2_DIE",
                  "GRUNT_01",
                  "GRUNT_02"};

    s.clipNames.assign(854, "");
    s.clipNames[0] = "Sneak_Stand";
    s.clipNames[1] = "Sneak_Walk";
    s.clipNames[3] = "WalkCycle";
    s.clipNames[10] = "Run_Fast";
    s.clipNames[853] = std::string(48, 'L'); // fills its record: no NUL
    s.behaviours.resize(62);
    for (size_t i = 0; i < s.behaviours.size(); ++i)
        s.behaviours[i] = {uint32_t(i * 10), 0.2f, 0, 0, 0, 0};
    s.behaviours[1] = {10, 0.123456f, 1, 0xC, 7, 0xFFFFFFFF};
    s.behaviours[2] = {20, 2.0f, 0, 0, 0, 0};
    s.behaviours[3] = {30, 0.00005f, 0, 0, 0, 0};

    s.directorLines.assign(153, {14099, 14099});
    s.directorLines[0] = {1, 3};     // a range of three
    s.directorLines[5] = {7, 7};     // a random group
    s.directorLines[7] = {14099, 2}; // left out: marker
    s.directorLines[9] = {2, 14098}; // left out: past the list (even the sample root's whole bank)
    s.directorLines[10] = {3, 1};    // reversed: written all the same
    s.directorParts.assign(44, {});
    s.directorParts[0] = {1, 2};
    s.directorParts[1] = {3, 0};
    s.directorParts[2] = {14098, 1}; // left out: past the list
    s.subtitles = {{0, "DIR12"}, {5, "DIRX"}};

    s.hunterSlots.assign(49 * 59, {14099, 14099});
    s.hunterSlots[0 * 59 + 0] = {8, 9};
    s.hunterSlots[0 * 59 + 3] = {10, 10};
    s.hunterSlots[0 * 59 + 5] = {12, 13};
    s.hunterSlots[2 * 59 + 1] = {12, 13}; // no voice prefix
    s.hunterSlots[3 * 59 + 58] = {11, 11};
    s.hunterSlots[4 * 59 + 2] = {10, 8}; // reversed: left out
    s.speechJumpTable.assign(118, ExeSample::kDefaultSpeechCode);
    s.speechJumpTable[5] = 0x412070;
    s.speechJumpTable[40] = 0x412078;
    s.speechJumpTable[41] = 0x412070;
    s.speechJumpTable[117] = 0x4120A8;
    // mov ecx, [esp+4]; cmp ecx, 0x75; ja default; jmp [ecx*4 + table]
    s.speechSwitchCode = {0x8B, 0x4C, 0x24, 0x04, 0x83, 0xF9, 0x75, 0x77,
                          0x48, 0xFF, 0x24, 0x8D, 0xAC, 0x04, 0x67, 0x00};
    // Per specific speech k: mov eax, 0x20 + k; jmp (short, to the common tail); nop
    for (uint8_t k = 0; k < 8; ++k) {
        // Block k starts at 0x412070 + 8k and its short jump ends 7 bytes in, so the displacement
        // 0x40 - 8k - 7 takes every block to 0x4120B0.
        const uint8_t block[8] = {0xB8, uint8_t(0x20 + k), 0, 0, 0, 0xEB, uint8_t(0x40 - 8 * k - 7), 0x90};
        s.specificHandlerCode.insert(s.specificHandlerCode.end(), block, block + 8);
    }
    for (size_t i = 0; i < s.defaultBindings.size(); ++i)
        s.defaultBindings[i] = static_cast<uint8_t>(i * 7 + 1);
    for (int k = 0; k < 8; ++k)
        s.saveNames[k] = "SLOT" + std::to_string(k) + ".SAV";
    s.saveFolder = ".\\Demo Games";
    s.saveSubfolder = "Saves";
    s.tuningPack = ".\\Data\\Tune.Pak";
    s.fontTexture = "fontA";
    // The banner among a cursor-like resource of another type and another bitmap.
    s.resources = {{3, u"ICON1", 0x409, {1, 2, 3, 4}},
                   {2, u"LOGO", 0x409, writeDib(sampleTrueColourPicture())},
                   {2, u"MB_PICTURE", 0x409, writeDib(samplePalettePicture())}};
    return s;
}

std::vector<uint8_t> writeSampleExe(const ExeSample& s) {
    SectionImage image(s);
    image.put(0x412060, s.speechSwitchCode);
    image.put(0x412070, s.specificHandlerCode);
    // The handlers' common tail (ret), then the code for every other speech id (xor eax, eax; ret).
    image.put(0x4120B0, std::vector<uint8_t>{0xC3, 0x31, 0xC0, 0xC3});
    for (size_t c = 0; c < s.speechJumpTable.size(); ++c)
        image.u32(0x6704AC + uint32_t(4 * c), s.speechJumpTable[c]);
    for (size_t j = 0; j < s.clipNames.size(); ++j)
        image.text(0x6851C0 + uint32_t(48 * j), s.clipNames[j], 48);
    for (size_t i = 0; i < s.behaviours.size(); ++i) {
        const uint32_t a = 0x68F210 + uint32_t(24 * i);
        const ExeSample::Behaviour& b = s.behaviours[i];
        image.u32(a, b.firstClip);
        image.f32(a + 4, b.blend);
        image.u32(a + 8, b.once);
        image.u32(a + 12, b.word12);
        image.u32(a + 16, b.twin);
        image.u32(a + 20, b.mask);
    }
    for (size_t i = 0; i < s.hunterSlots.size(); ++i) {
        // Rows of 59 entries of two u16 values, 236 bytes apart, so entry i is row i / 59, column
        // i % 59.
        const uint32_t a = 0x6AF966 + uint32_t(236 * (i / 59) + 4 * (i % 59));
        image.u16(a, s.hunterSlots[i].first);
        image.u16(a + 2, s.hunterSlots[i].second);
    }
    for (size_t k = 0; k < s.directorParts.size(); ++k) {
        const uint32_t a = 0x6B2692 + uint32_t(4 * k);
        image.u16(a, s.directorParts[k].sample);
        image.u8(a + 2, s.directorParts[k].count);
        image.u8(a + 3, 0xEE); // not part of the table's meaning
    }
    for (size_t i = 0; i < s.directorLines.size(); ++i) {
        image.u16(0x6B2746 + uint32_t(4 * i), s.directorLines[i].first);
        image.u16(0x6B2748 + uint32_t(4 * i), s.directorLines[i].second);
    }
    image.put(0x710994, s.defaultBindings.data(), s.defaultBindings.size());
    image.text(0x739CD5, s.saveFolder, 20);
    image.text(0x739CE9, s.saveSubfolder, 12);
    image.text(0x739CF5, s.tuningPack, 64);
    // One record past the list is written zeroed, ending the subtitle table.
    for (size_t r = 0; r <= s.subtitles.size(); ++r) {
        const uint32_t a = 0x7C2D64 + uint32_t(12 * r);
        const bool end = r == s.subtitles.size();
        image.u32(a, end ? 0 : s.subtitles[r].first);
        image.text(a + 4, end ? std::string() : s.subtitles[r].second, 8);
    }
    image.text(0x7CDB4B, s.fontTexture, 16);
    for (size_t k = 0; k < s.saveNames.size(); ++k)
        image.text(0x7D7C10 + uint32_t(32 * k), s.saveNames[k], 32);
    if (!s.resources.empty())
        image.addSection(writeResourceSection(s.imageBase, kResourceAddress, s.resources));
    return image.write();
}

} // namespace TestSupport
