#pragma once

#include "Assets/chunked_storage.h"
#include "Assets/value_or_status.h"
#include "Math/vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

namespace Assets {

// A quaternion (x, y, z, w).
using IfpRotation = std::array<float, 4>;

// One key of a bone channel, converted from the file's fixed-point values.
struct IfpKey {
    float time = 0.0f; // seconds
    bool hasRotation = false;
    IfpRotation rotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool hasTranslation = false;
    Math::Vector3 translation;
};

// The keys of one bone within one clip, in file order.
struct IfpChannel {
    int16_t boneId = 0;
    uint8_t kind =
        0; // the file's key kind: 0-2 rotation (2 with translation), 3 fixed rotation, 4+ translation
    std::pmr::vector<IfpKey> keys;

    // The channel's rotation (unit quaternion) and translation at `time` (clamped to the keys' range);
    // the identity and zero for a channel without keys.
    void sample(float time, IfpRotation& rotation, Math::Vector3& translation) const;
    // The travel from the first key to the last: false without two keys that both carry a translation,
    // or when they lie less than 1e-4 s apart (the times are written whenever there are two such keys).
    bool rootDelta(Math::Vector3& delta, float& startTime, float& endTime) const;
};

struct IfpClip {
    std::string name;      // as stored
    float duration = 0.0f; // seconds, from the clip header
    std::pmr::vector<IfpChannel> channels;

    // The first channel of the bone, or null.
    const IfpChannel* findChannel(int16_t boneId) const;
    // The horizontal speed (units per second) of the root-motion bone 1000, 0 when it has no travel.
    float rootSpeed() const;
    // Samples the bone's first channel; false (outputs untouched) when there is none or it has no keys.
    bool sampleBone(int16_t boneId, float time, IfpRotation& rotation, Math::Vector3& translation) const;
};

struct IfpBlock {
    std::string name;
    std::pmr::vector<IfpClip> clips;
};

// An animation file: named blocks of named clips. Immutable once read; pointers into it stay valid
// while it lives, moves included. A read file builds its clips, channels and keys in storage it owns:
// a copy of any of them lives on the ordinary heap and may outlive the file, but one moved out of the
// file lives only as long as the file.
struct IfpFile {
private:
    // Where a read file's clips, channels and keys live, freed all at once; null for a file put together
    // by hand or copied. Declared first so that it outlives every container drawing on it.
    std::unique_ptr<ChunkedStorage> m_storage;

public:
    IfpFile() = default;
    // A file whose parts are to be built in `storage` (parseIfp's).
    explicit IfpFile(std::unique_ptr<ChunkedStorage> storage);
    // A copy lives on the ordinary heap, whatever the original's storage.
    IfpFile(const IfpFile& other);
    IfpFile(IfpFile&& other) noexcept = default;
    IfpFile& operator=(const IfpFile& other);
    IfpFile& operator=(IfpFile&& other) noexcept;
    ~IfpFile() = default;

    int32_t blockCount = 0;
    std::vector<IfpBlock> blocks;

    // Any block: the first clip whose name equals the query ignoring ASCII case, else the first whose
    // name contains it. Null for an empty query or no match.
    const IfpClip* findClip(const std::string& clipName) const;
    // Summarises every clip name for findClip. parseIfp does this; a file put together by hand may call
    // it after its last change, or findClip compares every name in full.
    void indexClipNames();
    // An exact (case-insensitive) match in the blocks of that name, then in the fallback blocks:
    // "GenHunterAnims" falls back to "PlayerAnims"; "PlayerAnims", "EntityAnims" and "HeadAnim" to
    // nothing; any other name to "GenHunterAnims" and from there to "PlayerAnims".
    const IfpClip* findClipInBlock(const std::string& clipName, const std::string& blockName) const;
    uint32_t clipCount() const;
    uint32_t channelCount() const;

private:
    // One clip's name in brief: the ASCII-case-folded bytes it holds, as bits, and its length. A name
    // can hold a query only when it holds all of the query's bits.
    struct ClipNameKey {
        uint64_t bytes = 0;
        uint32_t length = 0;
        uint32_t block = 0;
        uint32_t clip = 0;
    };
    std::vector<ClipNameKey> m_clipNameKeys; // file order
};

using IfpResult = ValueOrStatus<IfpFile>;

// Parses a whole animation file. Errors, all code 2: "ifp: too small", "ifp: bad ANCT magic",
// "ifp: truncated or misaligned". A failing file yields nothing of itself.
IfpResult parseIfp(const uint8_t* data, size_t size);
// readFile's errors unchanged, else parseIfp of the bytes.
IfpResult loadIfp(const std::string& path);

} // namespace Assets
