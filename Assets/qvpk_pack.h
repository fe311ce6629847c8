#pragma once

#include "Assets/value_or_status.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Assets {

// A pack's path in lookup form: '\' as '/', runs of '/' as one, ASCII lower case, a leading "./"
// and then leading '/' removed.
std::string normalizePackPath(std::string path);

// A QVPK pack held in memory: its directory in pack order. The whole file is descrambled once and
// entries view their bytes in it, so entries that overlap cost no more memory than the file.
class QvpkFile {
public:
    struct Entry {
        std::string path;      // normalised stored name: the lookup key
        std::string name;      // stored name as the pack holds it
        std::string_view data; // the entry's bytes, any values; valid while a copy of the pack lives
    };

    std::vector<Entry> entries;

    static ValueOrStatus<QvpkFile> load(const std::string& path);
    static ValueOrStatus<QvpkFile> parse(const std::vector<uint8_t>& bytes);

    // A copy of the first entry's data whose path equals the normalised argument.
    std::optional<std::string> find(const std::string& path) const;
    std::vector<std::string> storedNames() const;

private:
    std::shared_ptr<const std::string> m_content; // the descrambled file, shared by copies
};

} // namespace Assets
