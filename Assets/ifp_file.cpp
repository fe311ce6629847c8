/*
 * Parses an animation file: an "ANCT" header and block count, then blocks ("BLOC" name, "ANPK",
 * clips), clips ("NAME" name, channels, trailer) and channels ("SEQU" header, keys), all
 * little-endian and fixed-point. A Cursor bounds every read, and each count is checked against the
 * bytes left before anything is reserved. Every pmr vector allocates from one ChunkedStorage that
 * the returned IfpFile owns. After parsing, indexClipNames records a byte-set key per clip, which
 * findClip uses to skip names that cannot match. IfpChannel::sample then interpolates a channel's
 * keys at a given time.
 */
#include "Assets/ifp_file.h"

#include "Assets/read_file.h"
#include "Assets/record_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Assets {

namespace {

// Stored values are signed 16-bit fixed point: a raw rotation component of 2048 becomes 0.5, and a
// raw translation or time of 2048 becomes 1.
constexpr float kRotationUnit = 1.0f / 4096.0f;
constexpr float kTranslationUnit = 1.0f / 2048.0f;
constexpr float kTimeUnit = 1.0f / 2048.0f;

// The smallest number of bytes each record can take, used to bound reservations by what remains.
constexpr size_t kMinBlockBytes = 4 + 4 + 1 + 4 + 4;
// A clip needs its tag, name length, one name byte, three words (channel count, unused, duration)
// and a 16-byte trailer of four words.
constexpr size_t kMinClipBytes = 4 + 4 + 1 + 4 + 4 + 4 + 16;
// A channel needs "SEQU", a bone id, a kind byte and a key count, that is 9 bytes; with zero keys,
// kinds 0-2 end there.
constexpr size_t kMinChannelBytes = 4 + 2 + 1 + 2;

// These messages carry no path, unlike errors from readFile.
Engine::Status parseError(const char* message) {
    return Engine::Status{2, message};
}

// A bounded little-endian reader; every read checks what remains first.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // m_pos never passes m_size, since each advance is checked against remaining() first, so this
    // subtraction does not wrap.
    size_t remaining() const { return m_size - m_pos; }
    bool skip(uint64_t n) {
        if (n > remaining())
            return false;
        m_pos += static_cast<size_t>(n);
        return true;
    }
    // The literal has 4 characters plus its NUL; only the 4 characters are compared.
    bool tag(const char (&expected)[5]) {
        if (remaining() < 4 || std::memcmp(m_data + m_pos, expected, 4) != 0)
            return false;
        m_pos += 4;
        return true;
    }
    bool u32(uint32_t& out) {
        if (remaining() < 4)
            return false;
        const uint8_t* p = m_data + m_pos;
        out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_pos += 4;
        return true;
    }
    bool u16(uint16_t& out) {
        if (remaining() < 2)
            return false;
        out = static_cast<uint16_t>(m_data[m_pos] | m_data[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }
    bool u8(uint8_t& out) {
        if (remaining() < 1)
            return false;
        out = m_data[m_pos++];
        return true;
    }
    // The next n bytes, passed over; callers have checked that they remain.
    const uint8_t* takeUnchecked(size_t n) {
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    // A length-prefixed name field of at least one byte, cut at its first NUL.
    bool name(std::string& out) {
        uint32_t length = 0;
        // An empty field is refused. strnlen stops at the field's length, so a name without a NUL
        // is still read, and the cursor always moves past the whole field.
        if (!u32(length) || length == 0 || length > remaining())
            return false;
        const char* text = reinterpret_cast<const char*>(m_data + m_pos);
        out.assign(text, strnlen(text, length));
        m_pos += length;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Key payload sizes: kinds 0 and 1 hold four 16-bit rotation components, kind 2 adds three
// translation components (8 + 6), and every other kind holds only the translation; readPayload
// reads in the same pattern.
size_t payloadBytes(uint8_t kind) {
    switch (kind) {
    case 0:
    case 1:
        return 8;
    case 2:
        return 14;
    default:
        return 6;
    }
}

// Little-endian reads from bytes the caller has checked are all there, through a pointer of its own
// so that a loop of them keeps it in a register.
struct KeyBytes {
    const uint8_t* p;

    int16_t s16() {
        const auto v = static_cast<uint16_t>(p[0] | p[1] << 8);
        p += 2;
        return static_cast<int16_t>(v);
    }
    // The same two bytes as s16, taken as unsigned, so time deltas run from 0 to 65535.
    uint16_t u16() { return static_cast<uint16_t>(s16()); }
};

// The four components are read in the array's order; the identity used elsewhere, {0, 0, 0, 1},
// puts w last.
void readRotation(KeyBytes& in, IfpRotation& q) {
    for (float& c : q)
        c = in.s16() * kRotationUnit;
}

void readTranslation(KeyBytes& in, Math::Vector3& t) {
    t.x = in.s16() * kTranslationUnit;
    t.y = in.s16() * kTranslationUnit;
    t.z = in.s16() * kTranslationUnit;
}

// Kind 3 keys read no rotation of their own: every key gets the channel's single rotation, plus
// its own translation.
void readPayload(KeyBytes& in, uint8_t kind, const IfpRotation& channelRotation, IfpKey& key) {
    if (kind <= 2) {
        key.hasRotation = true;
        readRotation(in, key.rotation);
        if (kind == 2) {
            key.hasTranslation = true;
            readTranslation(in, key.translation);
        }
        return;
    }
    if (kind == 3) {
        key.hasRotation = true;
        key.rotation = channelRotation;
    }
    key.hasTranslation = true;
    readTranslation(in, key.translation);
}

// Returns false on any shortfall, leaving the channel partly filled; readClip then stops the whole
// parse.
bool readChannel(Cursor& in, IfpChannel& channel) {
    uint16_t bone = 0;
    uint16_t countField = 0;
    uint16_t step = 0;
    if (!in.tag("SEQU") || !in.u16(bone) || !in.u8(channel.kind) || !in.u16(countField))
        return false;
    channel.boneId = static_cast<int16_t>(bone);
    const uint8_t kind = channel.kind;
    // The count field is read as signed, so 0x8000 and above count as no keys.
    const int count = static_cast<int16_t>(countField);
    // Kinds 0-2 keep their first key's delta in the step field, so without keys they end in front of
    // it: the bytes there already belong to the next record.
    if (count <= 0 && kind <= 2)
        return true;
    // A nonzero step spaces keys evenly; zero means per-key time deltas follow.
    if (!in.u16(step))
        return false;

    IfpRotation channelRotation{0, 0, 0, 1};
    // Kind 3 stores its one 8-byte rotation after the step field.
    if (kind == 3) {
        if (in.remaining() < 8)
            return false;
        KeyBytes bytes{in.takeUnchecked(8)};
        readRotation(bytes, channelRotation);
    }
    // Kinds 3 and above with no keys have still consumed their step field (and kind 3 its
    // rotation).
    if (count <= 0)
        return true;

    // The bytes the keys take, known before anything is allocated for them.
    const size_t n = static_cast<size_t>(count);
    const size_t payload = payloadBytes(kind);
    size_t deltas = 0;
    // Example: kind 2, 3 keys, step 0 gives 2 deltas and 3*14 + 2*2 = 46 bytes; kind 4, 3 keys,
    // step 0 gives 3 deltas and 3*6 + 3*2 = 24 bytes. n is at most 32767, so the product cannot
    // overflow.
    if (step == 0)
        deltas = kind <= 3 ? n - 1 : n; // kinds 0-2: the step field was the first delta; kind 3: none
    const size_t keyBytes = n * payload + deltas * 2;
    if (keyBytes > in.remaining())
        return false;

    // Example: step 64 gives 64 / 2048 = 0.03125 s, so key i sits at i * 0.03125.
    const float stepSeconds = float(step) * kTimeUnit;
    channel.keys.resize(n);
    KeyBytes bytes{in.takeUnchecked(keyBytes)};
    float time = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        IfpKey& key = channel.keys[i];
        if (step != 0) {
            key.time = float(i) * stepSeconds;
        } else {
            // For kinds 0-3 the first key has no delta in the key data and sits at time 0. Times
            // only grow, so keys stay sorted for sample's binary search.
            const bool hasDelta = kind >= 4 || i > 0;
            if (hasDelta)
                time += bytes.u16() * kTimeUnit;
            key.time = time;
        }
        // Each key's delta, when present, comes before its payload, so the two interleave key by
        // key.
        readPayload(bytes, kind, channelRotation, key);
    }
    return true;
}

bool readClip(Cursor& in, std::pmr::memory_resource* storage, IfpClip& clip) {
    uint32_t channelCount = 0;
    uint32_t unused = 0;
    uint32_t durationBits = 0;
    if (!in.tag("NAME") || !in.name(clip.name) || !in.u32(channelCount) || !in.u32(unused) ||
        !in.u32(durationBits))
        return false;
    // The duration's four bytes are a float, copied bit for bit.
    std::memcpy(&clip.duration, &durationBits, sizeof clip.duration);
    if (channelCount > in.remaining() / kMinChannelBytes)
        return false;
    clip.channels.reserve(channelCount);
    for (uint32_t i = 0; i < channelCount; ++i) {
        IfpChannel& channel =
            clip.channels.emplace_back(IfpChannel{.keys = std::pmr::vector<IfpKey>(storage)});
        if (!readChannel(in, channel))
            return false;
    }
    uint32_t m = 0;
    uint32_t s = 0;
    // The trailer is four words; the last two are multiplied in 64 bits to give a byte count to
    // skip, so 65536 * 65536 cannot wrap to 0 and pass.
    return in.u32(unused) && in.u32(unused) && in.u32(m) && in.u32(s) && in.skip(uint64_t(m) * uint64_t(s));
}

bool readBlock(Cursor& in, std::pmr::memory_resource* storage, IfpBlock& block) {
    uint32_t clipCount = 0;
    if (!in.tag("BLOC") || !in.name(block.name) || !in.tag("ANPK") || !in.u32(clipCount))
        return false;
    // Dividing what remains by the smallest clip size bounds the reservation below by the file's
    // actual size.
    if (clipCount > in.remaining() / kMinClipBytes)
        return false;
    block.clips.reserve(clipCount);
    for (uint32_t i = 0; i < clipCount; ++i) {
        IfpClip& clip =
            block.clips.emplace_back(IfpClip{.name = {}, .channels = std::pmr::vector<IfpChannel>(storage)});
        if (!readClip(in, storage, clip))
            return false;
    }
    return true;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

// A bit for each byte a name holds, the same for both ASCII cases of a letter; other bytes may share
// a bit, which only lets more names through to the full comparison.
constexpr std::array<uint64_t, 256> kByteBits = [] {
    std::array<uint64_t, 256> bits{};
    for (unsigned c = 0; c < 256; ++c)
        bits[c] = uint64_t{1} << ((c | 0x20u) & 63u);
    return bits;
}();

// Returns the union of the bits of every byte in the name.
uint64_t nameBits(const std::string& name) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    const size_t n = name.size();
    // Two running sets, so that neither waits on the other.
    uint64_t even = 0;
    uint64_t odd = 0;
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        even |= kByteBits[bytes[i]];
        odd |= kByteBits[bytes[i + 1]];
    }
    if (i < n)
        even |= kByteBits[bytes[i]];
    return even | odd;
}

// Checks every start position, comparing with ASCII case folding only.
bool containsFolded(const std::string& text, const std::string& query) {
    if (text.size() < query.size())
        return false;
    const size_t lastStart = text.size() - query.size();
    for (size_t start = 0; start <= lastStart; ++start) {
        size_t matched = 0;
        while (matched < query.size() && lowerAscii(text[start + matched]) == lowerAscii(query[matched]))
            ++matched;
        if (matched == query.size())
            return true;
    }
    return false;
}

// True for a name equal to the query; otherwise notes the first name holding it in `containing`.
bool matchName(const IfpClip& clip, const std::string& query, const IfpClip*& containing) {
    // A name of the query's length can hold it only by being equal to it, so no containment check
    // is needed.
    if (clip.name.size() == query.size())
        return iequals(clip.name, query);
    if (containing == nullptr && containsFolded(clip.name, query))
        containing = &clip;
    return false;
}

bool equalsLowered(const std::string& text, const std::string& lowerQuery) {
    if (text.size() != lowerQuery.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (lowerAscii(text[i]) != lowerQuery[i])
            return false;
    return true;
}

// A unit quaternion, or the identity for one too short to normalise.
IfpRotation normalised(const IfpRotation& q) {
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len < 1e-6f)
        return {0, 0, 0, 1};
    return {q[0] / len, q[1] / len, q[2] / len, q[3] / len};
}

// Spherical interpolation from a to b by f. b is negated when the dot product is negative so the
// shorter arc is taken. Above 0.9995 a linear blend avoids dividing by a sinTheta near zero, and
// the result is normalised either way.
IfpRotation blend(const IfpRotation& a, IfpRotation b, float f) {
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (d < 0.0f) {
        for (float& c : b)
            c = -c;
        d = -d;
    }
    IfpRotation q;
    if (d > 0.9995f) {
        for (int i = 0; i < 4; ++i)
            q[i] = a[i] + (b[i] - a[i]) * f;
    } else {
        const float theta = std::acos(d);
        const float sinTheta = std::sin(theta);
        const float wa = std::sin((1.0f - f) * theta) / sinTheta;
        const float wb = std::sin(f * theta) / sinTheta;
        for (int i = 0; i < 4; ++i)
            q[i] = a[i] * wa + b[i] * wb;
    }
    return normalised(q);
}

} // namespace

IfpResult parseIfp(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 8)
        return parseError("ifp: too small");
    Cursor in(data, size);
    uint32_t blockCount = 0;
    if (!in.tag("ANCT"))
        return parseError("ifp: bad ANCT magic");
    // Cannot fail: size is at least 8 and the tag took 4, so 4 bytes remain.
    in.u32(blockCount);
    if (blockCount > in.remaining() / kMinBlockBytes)
        return parseError("ifp: truncated or misaligned");
    // The raw pointer is taken before ownership moves to the file; the heap object stays put, so
    // every vector built with `parts` stays valid while the file holds it.
    auto storage = std::make_unique<ChunkedStorage>();
    std::pmr::memory_resource* parts = storage.get();
    IfpFile file(std::move(storage));
    file.blockCount = static_cast<int32_t>(blockCount);
    file.blocks.reserve(blockCount);
    for (uint32_t i = 0; i < blockCount; ++i) {
        IfpBlock& block =
            file.blocks.emplace_back(IfpBlock{.name = {}, .clips = std::pmr::vector<IfpClip>(parts)});
        if (!readBlock(in, parts, block))
            return parseError("ifp: truncated or misaligned");
    }
    // Runs after all blocks are in place, since each key records block and clip positions.
    file.indexClipNames();
    return file;
}

IfpResult loadIfp(const std::string& path) {
    ReadResult bytes = readFile(path);
    if (!bytes)
        return bytes.error();
    return parseIfp(bytes.value().data(), bytes.value().size());
}

IfpFile::IfpFile(std::unique_ptr<ChunkedStorage> storage) : m_storage(std::move(storage)) {}

// m_storage stays empty here: copied pmr vectors take the default memory resource, not the
// source's storage.
IfpFile::IfpFile(const IfpFile& other)
    : blockCount(other.blockCount), blocks(other.blocks), m_clipNameKeys(other.m_clipNameKeys) {}

// Builds a full copy, then move-assigns it in.
IfpFile& IfpFile::operator=(const IfpFile& other) {
    if (this != &other)
        *this = IfpFile(other);
    return *this;
}

IfpFile& IfpFile::operator=(IfpFile&& other) noexcept {
    if (this == &other)
        return *this;
    // The old blocks go while the storage they were built in is still there.
    blockCount = other.blockCount;
    blocks = std::move(other.blocks);
    m_clipNameKeys = std::move(other.m_clipNameKeys);
    m_storage = std::move(other.m_storage);
    return *this;
}

// One key per clip, in file order, so findClip's indexed pass keeps the same order as its plain
// scan.
void IfpFile::indexClipNames() {
    m_clipNameKeys.clear();
    m_clipNameKeys.reserve(clipCount());
    for (size_t b = 0; b < blocks.size(); ++b) {
        const std::pmr::vector<IfpClip>& clips = blocks[b].clips;
        for (size_t c = 0; c < clips.size(); ++c)
            m_clipNameKeys.push_back({nameBits(clips[c].name), static_cast<uint32_t>(clips[c].name.size()),
                                      static_cast<uint32_t>(b), static_cast<uint32_t>(c)});
    }
}

const IfpClip* IfpFile::findClip(const std::string& clipName) const {
    if (clipName.empty())
        return nullptr;
    // One pass in file order: an equal name ends it, the first name holding the query is kept meanwhile.
    const IfpClip* containing = nullptr;
    // The index is used only while its size matches the clip count, because blocks is public and
    // can change after indexing. Each key's positions are also bounds-checked below.
    if (!m_clipNameKeys.empty() && m_clipNameKeys.size() == clipCount()) {
        const uint64_t wanted = nameBits(clipName);
        for (const ClipNameKey& key : m_clipNameKeys) {
            // The filter skips names lacking any byte bit of the query, or shorter than it. For
            // example, the query "walk" skips "idle" because "idle" has no 'w' bit.
            if ((key.bytes & wanted) != wanted || key.length < clipName.size() ||
                key.block >= blocks.size() || key.clip >= blocks[key.block].clips.size())
                continue;
            const IfpClip& clip = blocks[key.block].clips[key.clip];
            if (matchName(clip, clipName, containing))
                return &clip;
        }
        return containing;
    }
    for (const IfpBlock& block : blocks)
        for (const IfpClip& clip : block.clips)
            if (matchName(clip, clipName, containing))
                return &clip;
    return containing;
}

// Matches whole names ignoring ASCII case, with no containment. Example: block "foo" without the
// clip tries "genhunteranims", then "playeranims", then gives nullptr. "entityanims" or "headanim"
// give nullptr at once.
const IfpClip* IfpFile::findClipInBlock(const std::string& clipName, const std::string& blockName) const {
    const std::string query = lowered(clipName);
    std::string block = lowered(blockName);
    // Any other name -> genhunteranims -> playeranims -> nothing: at most three rounds.
    for (;;) {
        for (const IfpBlock& candidate : blocks) {
            if (!equalsLowered(candidate.name, block))
                continue;
            for (const IfpClip& clip : candidate.clips)
                if (equalsLowered(clip.name, query))
                    return &clip;
        }
        if (block == "genhunteranims")
            block = "playeranims";
        else if (block == "playeranims" || block == "entityanims" || block == "headanim")
            return nullptr;
        else
            block = "genhunteranims";
    }
}

// Sums in 32 bits; indexClipNames and findClip compare against this count.
uint32_t IfpFile::clipCount() const {
    uint32_t total = 0;
    for (const IfpBlock& block : blocks)
        total += static_cast<uint32_t>(block.clips.size());
    return total;
}

uint32_t IfpFile::channelCount() const {
    uint32_t total = 0;
    for (const IfpBlock& block : blocks)
        for (const IfpClip& clip : block.clips)
            total += static_cast<uint32_t>(clip.channels.size());
    return total;
}

const IfpChannel* IfpClip::findChannel(int16_t boneId) const {
    for (const IfpChannel& channel : channels)
        if (channel.boneId == boneId)
            return &channel;
    return nullptr;
}

bool IfpClip::sampleBone(int16_t boneId, float time, IfpRotation& rotation,
                         Math::Vector3& translation) const {
    const IfpChannel* channel = findChannel(boneId);
    if (channel == nullptr || channel->keys.empty())
        return false;
    channel->sample(time, rotation, translation);
    return true;
}

float IfpClip::rootSpeed() const {
    // Measures the channel of bone id 1000 and uses its horizontal displacement only (x and z).
    // Example: a delta of (3, 5, 4) over 2 s gives 5 / 2 = 2.5.
    const IfpChannel* root = findChannel(1000);
    Math::Vector3 delta;
    float start = 0.0f;
    float end = 0.0f;
    if (root == nullptr || !root->rootDelta(delta, start, end))
        return 0.0f;
    return std::sqrt(delta.x * delta.x + delta.z * delta.z) / (end - start);
}

void IfpChannel::sample(float time, IfpRotation& rotation, Math::Vector3& translation) const {
    if (keys.empty()) {
        rotation = {0, 0, 0, 1};
        translation = {};
        return;
    }
    const size_t n = keys.size();
    // The time is clamped to the first and last key times, so sampling outside holds the end keys.
    const float t = std::min(std::max(time, keys.front().time), keys.back().time);
    size_t lo = 0;
    size_t hi = n - 1;
    // Finds the last key at or before t. Example: keys at 0, 1, 2 with t = 1.5 give lo = 1 and hi
    // = 2, then f = 0.5.
    while (lo + 1 < hi) {
        const size_t mid = (lo + hi) / 2;
        if (t >= keys[mid].time)
            lo = mid;
        else
            hi = mid;
    }
    const IfpKey& a = keys[lo];
    // With a single key, lo and hi are both 0 and a serves as both ends.
    const IfpKey& b = lo + 1 < n ? keys[lo + 1] : a;
    const float span = b.time - a.time;
    // Keys with equal times give f = 0, which avoids dividing by zero.
    const float f = span > 1e-6f ? (t - a.time) / span : 0.0f;

    // When only one end has a rotation it is used unblended; with neither, the identity is used.
    if (a.hasRotation && b.hasRotation)
        rotation = blend(a.rotation, b.rotation, f);
    else if (a.hasRotation)
        rotation = normalised(a.rotation);
    else if (b.hasRotation)
        rotation = normalised(b.rotation);
    else
        rotation = {0, 0, 0, 1};

    if (a.hasTranslation && b.hasTranslation)
        translation = a.translation + (b.translation - a.translation) * f;
    else if (a.hasTranslation)
        translation = a.translation;
    else if (b.hasTranslation)
        translation = b.translation;
    else
        translation = {};
}

// Needs at least two keys, translations at both ends and a span of at least 1e-4 s, so rootSpeed
// never divides by a near-zero span.
bool IfpChannel::rootDelta(Math::Vector3& delta, float& startTime, float& endTime) const {
    if (keys.size() < 2 || !keys.front().hasTranslation || !keys.back().hasTranslation)
        return false;
    startTime = keys.front().time;
    endTime = keys.back().time;
    if (endTime - startTime < 1e-4f)
        return false;
    delta = keys.back().translation - keys.front().translation;
    return true;
}

} // namespace Assets
