#include "Game/Tables/exe_resources.h"

#include <algorithm>
#include <optional>

namespace Game {

namespace {

constexpr uint32_t kHighBit = 0x80000000u;

// The resource directory's bytes; offsets inside it are relative to its start.
class ResourceDirectory {
public:
    explicit ResourceDirectory(const ExeImage& image) : m_image(image) {
        // The directory's bytes: up to its stated size, as far as the section holding its start
        // and the file go. Entry reads are then O(1), whatever the counts say.
        const uint32_t start = image.imageBase + image.resourceRva; // modulo 2^32, as section starts
        for (const ExeImage::Section& section : image.sections) {
            if (section.start > start)
                continue;
            const uint64_t offset = uint64_t(start) - section.start;
            const uint64_t fileStart = uint64_t(section.fileOffset) + offset;
            if (offset >= section.rawSize || fileStart >= image.bytes.size())
                continue;
            const uint64_t length = std::min<uint64_t>(
                {image.resourceSize, section.rawSize - offset, image.bytes.size() - fileStart});
            m_bytes = std::span<const uint8_t>(image.bytes.data() + fileStart, static_cast<size_t>(length));
            break;
        }
    }

    std::optional<uint32_t> u32(uint64_t offset) const {
        const uint8_t* p = bytes(offset, 4);
        if (!p)
            return std::nullopt;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    std::optional<uint16_t> u16(uint64_t offset) const {
        const uint8_t* p = bytes(offset, 2);
        if (!p)
            return std::nullopt;
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }

    // The entry of a directory (at `offset`) whose name matches; its data word, which points to a
    // subdirectory when its high bit is set. With an empty name and id 0 the first entry matches.
    std::optional<uint32_t> find(uint64_t offset, std::u16string_view name, uint32_t id, bool first) const {
        const auto named = u16(offset + 12);
        const auto ids = u16(offset + 14);
        if (!named || !ids)
            return std::nullopt;
        const uint32_t count = uint32_t(*named) + *ids;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t entry = offset + 16 + 8 * uint64_t(i);
            const auto nameWord = u32(entry);
            const auto dataWord = u32(entry + 4);
            if (!nameWord || !dataWord)
                return std::nullopt;
            if (first)
                return dataWord;
            const bool isNamed = (*nameWord & kHighBit) != 0;
            if (!name.empty() && isNamed && nameMatches(*nameWord & ~kHighBit, name))
                return dataWord;
            if (name.empty() && !isNamed && *nameWord == id)
                return dataWord;
        }
        return std::nullopt;
    }

    std::span<const uint8_t> data(uint64_t entryOffset) const {
        const auto rva = u32(entryOffset);
        const auto size = u32(entryOffset + 4);
        if (!rva || !size)
            return {};
        const uint8_t* p = m_image.at(m_image.imageBase + *rva, *size);
        if (!p)
            return {};
        return {p, *size};
    }

private:
    const uint8_t* bytes(uint64_t offset, uint32_t length) const {
        if (offset + length > m_bytes.size())
            return nullptr;
        return m_bytes.data() + offset;
    }

    bool nameMatches(uint32_t offset, std::u16string_view name) const {
        const auto length = u16(offset);
        if (!length || *length != name.size())
            return false;
        for (size_t i = 0; i < name.size(); ++i) {
            const auto c = u16(offset + 2 + 2 * uint64_t(i));
            if (!c || upper(*c) != upper(name[i]))
                return false;
        }
        return true;
    }

    static char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

    const ExeImage& m_image;
    std::span<const uint8_t> m_bytes;
};

} // namespace

std::span<const uint8_t> findNamedResource(const ExeImage& image, uint32_t type, std::u16string_view name) {
    if (image.resourceSize == 0 || name.empty())
        return {};
    const ResourceDirectory directory(image);
    // Type and name entries must lead to subdirectories, the language entry to a data entry; with
    // the depth fixed, a directory that points back at itself cannot make the walk loop.
    const auto types = directory.find(0, {}, type, false);
    if (!types || !(*types & kHighBit))
        return {};
    const auto names = directory.find(*types & ~kHighBit, name, 0, false);
    if (!names || !(*names & kHighBit))
        return {};
    const auto language = directory.find(*names & ~kHighBit, {}, 0, true);
    if (!language || (*language & kHighBit))
        return {};
    return directory.data(*language);
}

} // namespace Game
