/*
 * Loads the level's camera paths by pairing each splines.ini record, in order, with the next point
 * block of splines.spl. It also samples a path at a fraction of its length. load fills a map keyed
 * by upper-cased record name, which find looks up. sample is static and works on any Path, with
 * straight segments or Catmull-Rom.
 */
#include "Game/Tables/camera_splines.h"

#include "Assets/little_endian.h"
#include "Assets/read_file.h"
#include "Assets/record_text.h"
#include "Game/Tables/record_fields.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Game {

namespace {

// Each block is a fixed header, with its 32-bit point count at kCountOffset, followed by points of
// three 32-bit floats each.
constexpr size_t kBlockHeader = 52;
constexpr size_t kCountOffset = 44;
constexpr size_t kPointSize = 12;

using Assets::readU32;

using Assets::readF32;

// A flag that is on unless its value is 0; no value leaves it on.
bool readSwitch(const TuningRecord& record, const std::string& key) {
    const std::optional<float> value = record.floatField(key, 1);
    return !value || *value != 0.0f;
}

} // namespace

bool CameraSplines::load(const std::string& splinesIniText, const std::string& splPath) {
    // The table is cleared first, so a failed read leaves it empty rather than holding the
    // previous paths.
    m_paths.clear();
    const Assets::ReadResult file = Assets::readFile(splPath);
    if (!file)
        return false;
    const std::vector<uint8_t>& bytes = file.value();

    // When the #STARTCODE marker is present, only the text from it onward is parsed; otherwise all
    // of the text is.
    const size_t start = splinesIniText.find("#STARTCODE");
    const Assets::RecordFile ini =
        Assets::RecordFile::parse(start == std::string::npos ? splinesIniText : splinesIniText.substr(start));

    // Sizes in 64 bits: a block's point count comes from the file and may be up to 2^32 - 1.
    const uint64_t size = bytes.size();
    uint64_t offset = 0;
    for (const TuningRecord& record : ini.records) {
        // A block that would run past the file's end stops the load. Later records get no path,
        // and the paths read so far are kept.
        if (offset + kBlockHeader > size)
            break;
        const uint64_t count = readU32(bytes.data() + offset + kCountOffset);
        const uint64_t end = offset + kBlockHeader + kPointSize * count;
        if (end > size)
            break;
        Path path;
        path.points.reserve(count);
        for (const uint8_t* at = bytes.data() + offset + kBlockHeader; at != bytes.data() + end;
             at += kPointSize)
            path.points.push_back({readF32(at), readF32(at + 4), readF32(at + 8)});
        offset = end;

        path.follow = readSwitch(record, "ISFOLLOW");
        path.smooth = readSwitch(record, "ISSMOOTH");
        if (std::optional<float> duration = record.floatField("DURATION", 1))
            path.duration = *duration > 0.1f ? *duration : 0.1f;
        // A repeated name replaces the earlier path, yet each record still used up its own block.
        m_paths[upperCase(record.name)] = std::move(path);
    }
    return !m_paths.empty();
}

const CameraSplines::Path* CameraSplines::find(const std::string& name) const {
    const auto found = m_paths.find(upperCase(name));
    return found == m_paths.end() ? nullptr : &found->second;
}

Math::Vector3 CameraSplines::sample(const Path& path, float t) {
    const std::vector<Math::Vector3>& p = path.points;
    const size_t n = p.size();
    if (n == 0)
        return {};
    if (n == 1)
        return p[0];
    // NaN fails every comparison, so it is tested first.
    const float u = std::isnan(t) ? 0.0f : t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const float c = static_cast<float>(n - 1) * u;
    size_t i = static_cast<size_t>(c);
    // Clamping i to n - 2 makes t = 1 land on the last segment with f = 1, which is the last
    // point. Example: with 4 points and t = 0.5, c = 1.5, i = 1 and f = 0.5, halfway from p[1] to
    // p[2].
    if (i > n - 2)
        i = n - 2;
    const float f = c - static_cast<float>(i);
    if (!path.smooth)
        return p[i] + (p[i + 1] - p[i]) * f;

    // At the ends, the missing neighbour is the end point itself, so the curve still passes
    // through every point.
    const Math::Vector3& p0 = i == 0 ? p[i] : p[i - 1];
    const Math::Vector3& p1 = p[i];
    const Math::Vector3& p2 = p[i + 1];
    const Math::Vector3& p3 = i + 2 >= n ? p[i + 1] : p[i + 2];
    const float f2 = f * f;
    const float f3 = f2 * f;
    return 0.5f * (2.0f * p1 + (p2 - p0) * f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * f2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * f3);
}

} // namespace Game
