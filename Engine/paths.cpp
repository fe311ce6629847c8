#include "Engine/paths.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace Engine {

namespace {

#ifndef _WIN32
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// Directory listings, misses included: a file looked for every frame that is not there must not cost a
// listing each time. A miss is trusted while the folder's modification time is what it was when listed,
// and only for a folder that had been left unchanged for a while before (timestamps are coarse: a file
// added just after a listing could leave the time as it was).
class ListingCache {
public:
    // The entry of `dir` whose name equals `name` ignoring case; empty when none.
    std::string find(const std::string& dir, const std::string& name) {
        std::lock_guard lock(m_mutex);
        const fs::path folder(dir.empty() ? "." : dir);
        auto it = m_listings.find(dir);
        if (it != m_listings.end()) {
            if (auto hit = match(it->second.names, name); !hit.empty())
                return hit;
            std::error_code ec;
            if (it->second.settled && fs::last_write_time(folder, ec) == it->second.modified && !ec)
                return {};
        }
        // Not listed yet, or the folder changed since: list it again.
        Listing& listing = m_listings[dir];
        std::error_code ec;
        listing.modified = fs::last_write_time(folder, ec);
        listing.settled = !ec && fs::file_time_type::clock::now() - listing.modified > kSettled;
        listing.names = list(folder);
        ++m_listingsMade;
        return match(listing.names, name);
    }

    size_t listingsMade() {
        std::lock_guard lock(m_mutex);
        return m_listingsMade;
    }

private:
    static constexpr std::chrono::seconds kSettled{2};

    struct Listing {
        std::vector<std::string> names;
        fs::file_time_type modified;
        bool settled = false; // unchanged for kSettled before it was listed: a miss may be trusted
    };

    static std::vector<std::string> list(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    }

    static std::string match(const std::vector<std::string>& names, const std::string& name) {
        for (const auto& n : names)
            if (equalsIgnoringCase(n, name))
                return n;
        return {};
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_listings;
    size_t m_listingsMade = 0;
};

ListingCache& listingCache() {
    static ListingCache cache;
    return cache;
}

bool exists(const std::string& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}
#endif

} // namespace

fs::path executableDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return {};
    return exe.parent_path();
}

std::string nativePath(const std::string& path) {
#ifdef _WIN32
    return path;
#else
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty() || exists(p))
        return p;
    // The common miss: a folder as written whose file is missing or named in another case. One look
    // at that folder then, not one per component of the path.
    if (const size_t slash = p.rfind('/'); slash != std::string::npos && slash + 1 < p.size()) {
        const std::string folder = p.substr(0, slash + 1), name = p.substr(slash + 1);
        if (name != "." && name != ".." && exists(folder)) {
            std::string hit = listingCache().find(folder, name);
            return folder + (hit.empty() ? name : hit);
        }
    }
    // Resolve each component in turn; once one cannot be found the rest is kept as written.
    std::string resolved = p.front() == '/' ? "/" : "";
    size_t start = p.front() == '/' ? 1 : 0;
    bool found = true;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        bool last = end == std::string::npos;
        if (last)
            end = p.size();
        std::string part = p.substr(start, end - start);
        if (!part.empty()) {
            if (found && part != "." && part != ".." && !exists(resolved + part)) {
                std::string hit = listingCache().find(resolved, part);
                if (!hit.empty())
                    part = hit;
                else
                    found = false;
            }
            resolved += part;
        }
        if (!last)
            resolved += '/';
        start = end + 1;
    }
    return resolved;
#endif
}

size_t folderListingsMade() {
#ifdef _WIN32
    return 0;
#else
    return listingCache().listingsMade();
#endif
}

std::string withTrailingSlash(const std::string& s) {
    if (s.empty() || s.back() == '/' || s.back() == '\\')
        return s;
    return s + '/';
}

} // namespace Engine
