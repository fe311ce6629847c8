// Light flares over lamps and torches: the lamps' records from their light data and the frame's
// screen sprites with blinking, distance fade, occlusion, flicker and lens-flare ghosts.
#include "Game/Session/coronas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace Game::CoronaList {

namespace {

// Byte offsets of the little-endian words `makeCorona` reads. Green and blue follow red at 4-byte
// steps, and only the low bit of each flag word counts.
constexpr size_t kRedOffset = 12;
constexpr size_t kBlinkOffset = 40;
constexpr size_t kGhostOffset = 44;
constexpr size_t kStoredOffset = 48;
constexpr size_t kSizeOffset = 52;
constexpr size_t kBrightnessOffset = 56;

// Distances are in the units of `view.camera`. The blink constants are milliseconds of
// `view.time`.
constexpr float kPullToCamera = 0.55f;
constexpr float kLeastDistance = 0.001f;
constexpr float kNearDistance = 5.0f;
constexpr int32_t kBlinkPeriodMs = 8192;
constexpr int32_t kBlinkOffMs = 1999;
constexpr int32_t kBlinkKeyStep = 1900;
constexpr int kBeamSprites = 13;
constexpr float kGhostDepth = 30.0f;

struct Ghost {
    float along, size, red, green, blue;
};

// Along the line from the corona through the screen centre (0 at the corona, 1 at the centre), size
// factor and colour factors.
constexpr std::array<Ghost, 15> kGhosts{{
    {-0.7f, 0.9f, 0.144f, 0.12f, 0.12f},
    {-0.4f, 0.7f, 0.12f, 0.144f, 0.144f},
    {0.1f, 0.5f, 0.144f, 0.12f, 0.12f},
    {0.3f, 0.8f, 0.12f, 0.144f, 0.12f},
    {0.35f, 0.2f, 0.12f, 0.12f, 0.144f},
    {0.5f, 1.2f, 0.12f, 0.12f, 0.12f},
    {0.65f, 1.0f, 0.144f, 0.12f, 0.144f},
    {0.8f, 0.9f, 0.144f, 0.144f, 0.12f},
    {1.1f, 1.1f, 0.12f, 0.144f, 0.12f},
    {1.5f, 0.8f, 0.144f, 0.12f, 0.12f},
    {1.7f, 0.8f, 0.12f, 0.12f, 0.12f},
    {1.85f, 1.1f, 0.12f, 0.144f, 0.144f},
    {2.2f, 0.3f, 0.12f, 0.144f, 0.12f},
    {2.7f, 1.1f, 0.12f, 0.12f, 0.144f},
    {3.0f, 0.7f, 0.144f, 0.12f, 0.12f},
}};

std::optional<uint32_t> wordAt(std::span<const uint8_t> data, size_t offset) {
    // There is nothing when the data ends before the four bytes of the word, including a short or
    // empty span.
    if (data.size() < offset + 4)
        return std::nullopt;
    return uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16 |
           uint32_t(data[offset + 3]) << 24;
}

// A finite float of the data; a missing or non-finite one is nothing.
std::optional<float> floatAt(std::span<const uint8_t> data, size_t offset) {
    const auto word = wordAt(data, offset);
    if (!word)
        return std::nullopt;
    float value;
    // The word's bits are taken as a float rather than converted from the integer.
    std::memcpy(&value, &*word, sizeof value);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Rounds to the nearest integer; values far beyond any colour are held so the conversion stays
// defined.
int32_t roundColour(float value) {
    return static_cast<int32_t>(std::lround(std::clamp(value, -1.0e6f, 1.0e6f)));
}

uint8_t colourByte(float value) {
    return static_cast<uint8_t>(std::clamp(roundColour(value), 0, 255));
}

VisibleCorona sprite(float left, float top, float width, float height, uint8_t r, uint8_t g, uint8_t b) {
    // The rectangle turns the size into right and bottom edges; alpha stays 0.
    return VisibleCorona{{left, top, left + width, top + height}, {r, g, b, 0}};
}

bool blinkedOff(const Corona& h, const CoronaView& view) {
    if (!(h.flags & Corona::kBlinks))
        return false;
    const int64_t key = h.key & 0xFFFF;
    // The outer modulo keeps the phase in 0..8191 when `view.time` is negative. For example, key 0
    // at time 1000 gives phase 1000, which falls in the off window of 0..1999.
    const int64_t phase =
        ((key * kBlinkKeyStep + view.time) % kBlinkPeriodMs + kBlinkPeriodMs) % kBlinkPeriodMs;
    // Even in the off window, one frame in four still shows the corona.
    return phase <= kBlinkOffMs && (key + view.frame) % 4 != 0;
}

void addBeam(const Corona& h, const CoronaView& view, float width, float height,
             std::vector<VisibleCorona>& out) {
    // Each sprite grows by a step that shrinks by 0.002, going 0.077, then 0.075 and so on. The
    // next point moves along `direction` in proportion to size and depth. The beam stops at the
    // first point off screen.
    float s = 0.0f, u = 0.0f, step = 0.077f;
    const uint8_t r = colourByte(float(h.red)), g = colourByte(float(h.green)), b = colourByte(float(h.blue));
    for (int i = 0; i < kBeamSprites; ++i) {
        const CoronaProjection at = view.project(h.position + h.direction * s);
        if (!at.visible)
            return;
        u += step;
        const float w = u * width * 0.274f, hh = u * height * 0.274f;
        out.push_back(sprite(at.x - w / 2, at.y - hh / 2, w, hh, r, g, b));
        step -= 0.002f;
        s += 0.0274f * u * at.depth;
    }
}

void addGhosts(const Corona& h, const CoronaView& view, const CoronaProjection& at, float width, float height,
               std::vector<VisibleCorona>& out) {
    // The screen distance from the centre, scaled by depth, must reach 1 before any ghost shows.
    const float e = std::hypot(0.5f - at.x, 0.5f - at.y) * at.depth;
    if (!(e >= 1.0f))
        return;
    // The fade ramps from 0 at e = 1 to 1 at e = 5; for example, e = 3 gives 0.5. Beyond depth 20
    // it fades again and reaches 0 at depth 30.
    float q = e < 5.0f ? (e - 1.0f) * 0.25f : 1.0f;
    if (at.depth > 20.0f)
        q *= 1.0f - (at.depth - 20.0f) / 10.0f;
    if (!(q > 0.0f))
        return;
    float gw = width, gh = height;
    // Ghosts are scaled so their larger side is at most 0.5 of the screen.
    if (gw > 0.5f || gh > 0.5f) {
        const float shrink = 0.5f / std::max(gw, gh);
        gw *= shrink;
        gh *= shrink;
    }
    // Mode 1 draws only the odd entries, seven ghosts; mode 2 or above draws all 15.
    const size_t first = view.ghostMode >= 2 ? 0 : 1;
    const size_t stride = view.ghostMode >= 2 ? 1 : 2;
    for (size_t i = first; i < kGhosts.size(); i += stride) {
        const Ghost& ghost = kGhosts[i];
        // An `along` below 0 puts the ghost past the corona away from the centre, and above 1
        // beyond the centre. The ghosts take the corona's own colour, not the flickered one.
        const float left = at.x + (0.5f - at.x) * ghost.along - gw / 2 * ghost.size;
        const float top = at.y + (0.5f - at.y) * ghost.along - gh / 2 * ghost.size;
        out.push_back(sprite(left, top, gw * ghost.size, gh * ghost.size, colourByte(h.red * q * ghost.red),
                             colourByte(h.green * q * ghost.green), colourByte(h.blue * q * ghost.blue)));
    }
}

void addCorona(const Corona& h, const CoronaView& view, std::mt19937& random,
               std::vector<VisibleCorona>& out) {
    // Either of the two low flag bits switches the corona on.
    if (!(h.flags & 3) || blinkedOff(h, view))
        return;
    const Math::Vector3 toCorona = h.position - view.camera;
    const float d = Math::length(toCorona);
    const float limit = std::min(view.farLimit, h.distanceLimit);
    // A NaN distance or limit fails the first test and drops the corona.
    if (!(d <= limit) || d < kLeastDistance)
        return;
    Math::Vector3 drawAt = h.position;
    // The sprite is pulled 0.55 units toward the camera, but stays at the lamp when that short
    // stretch is blocked. The whole line from the camera must still be clear.
    if (d > kPullToCamera) {
        drawAt = view.camera + toCorona * ((d - kPullToCamera) / d);
        if (!view.segmentClear(drawAt, h.position))
            drawAt = h.position;
    }
    if (!view.segmentClear(view.camera, h.position))
        return;
    const CoronaProjection at = view.project(drawAt);
    if (!at.visible)
        return;

    // Size falls with distance beyond 5 units and grows with fog. For example, nearWidth 4.5 at
    // distance 10 with no fog gives 0.45, never below `leastWidth`.
    const float t = std::max(kNearDistance, d);
    const float k = 1.0f + view.fogFactor;
    const float width = std::max(h.leastWidth, h.nearWidth / t * k);
    const float height = std::max(h.leastHeight, h.nearHeight / t * k);
    // Beams skip brightness, ghosts and the random draw.
    if (h.flags & Corona::kBeam) {
        addBeam(h, view, width, height, out);
        return;
    }

    // Brightness falls linearly to 0 at the limit. The flicker scales it by about 0.85 to 1.0.
    float brightness = h.brightness * (1.0f - d / limit);
    if (!view.steady)
        brightness *= 0.85f + float(random() & 0xFF) * 0.0005859375f;
    float gain = std::max(h.leastBrightness, brightness) / 255.0f;
    if (view.dim)
        gain *= 0.25f;
    int32_t r = roundColour(h.red * gain), g = roundColour(h.green * gain), b = roundColour(h.blue * gain);
    // When the average channel exceeds 30, the colour is rescaled so its largest channel becomes
    // 25 to 29. For example, 200, 200, 200 becomes 27 each. The 1 in the max avoids division by
    // zero.
    if ((r + g + b) / 3 > 30) {
        const int32_t most = std::max({r, g, 1, b});
        const float scale = float(25 + random() % 5) / float(most);
        r = roundColour(r * scale);
        g = roundColour(g * scale);
        b = roundColour(b * scale);
    }

    if ((h.flags & Corona::kGhosts) && view.ghostMode > 0 && at.depth < kGhostDepth)
        addGhosts(h, view, at, width, height, out);
    // A corona that rounds to black adds no main sprite, though its ghosts may already be added.
    if (r > 0 || g > 0 || b > 0)
        out.push_back(sprite(at.x - width / 2, at.y - height / 2, width, height, colourByte(float(r)),
                             colourByte(float(g)), colourByte(float(b))));
}

} // namespace

std::vector<uint8_t> lightDataBytes(const std::vector<int32_t>& params) {
    std::vector<uint8_t> bytes(params.size() * 4);
    for (size_t i = 0; i < params.size(); ++i) {
        const uint32_t word = static_cast<uint32_t>(params[i]);
        for (size_t k = 0; k < 4; ++k)
            bytes[4 * i + k] = static_cast<uint8_t>(word >> (8 * k));
    }
    return bytes;
}

Corona makeCorona(std::span<const uint8_t> lightData, const Math::Vector3& position, int32_t key) {
    Corona corona;
    corona.position = position;
    corona.key = key;
    // A colour float is clamped to 0..1 and scaled; for example, 0.5 becomes 128.
    int32_t* channels[] = {&corona.red, &corona.green, &corona.blue};
    for (size_t i = 0; i < 3; ++i)
        if (const auto value = floatAt(lightData, kRedOffset + 4 * i))
            *channels[i] = static_cast<int32_t>(std::lround(std::clamp(*value, 0.0f, 1.0f) * 255.0f));
    const std::pair<size_t, int32_t> bits[] = {
        {kBlinkOffset, Corona::kBlinks}, {kGhostOffset, Corona::kGhosts}, {kStoredOffset, Corona::kStored80}};
    for (const auto& [offset, flag] : bits)
        if (const auto word = wordAt(lightData, offset); word && (*word & 1))
            corona.flags |= flag;
    // The size is taken only if 6 times it stays finite, so no derived size overflows. A size of 1
    // gives the defaults.
    if (const auto s = floatAt(lightData, kSizeOffset); s && std::isfinite(6.0f * *s)) {
        corona.nearWidth = 4.5f * *s;
        corona.nearHeight = 6.0f * *s;
        corona.leastWidth = 0.15f * *s;
        corona.leastHeight = 0.2f * *s;
    }
    if (const auto brightness = floatAt(lightData, kBrightnessOffset))
        corona.brightness = *brightness;
    return corona;
}

bool add(std::vector<Corona>& list, const Corona& corona) {
    // Once the list is full, further lamps are refused and the caller sees false.
    if (list.size() >= kMaxCoronas)
        return false;
    list.push_back(corona);
    return true;
}

std::vector<VisibleCorona> visible(const CoronaView& view, const std::vector<Corona>& list,
                                   std::mt19937& random, const std::vector<Corona>& torchCoronas) {
    std::vector<VisibleCorona> out;
    for (const Corona& h : list)
        addCorona(h, view, random, out);
    for (const Corona& h : torchCoronas)
        addCorona(h, view, random, out);
    return out;
}

} // namespace Game::CoronaList
