/*
 * The HUD radar. load resolves its textures, addBlip and updateBlips keep a fixed pool of noise
 * rings, and draw turns a RadarView into quads every frame. Every world offset passes through
 * screenPoint, which rotates it by the view yaw and scales kRange metres to the ellipse's radii,
 * so the disc stays heading-up. Rings are clipped to the rim, and entries out of range are skipped
 * except kind 2, which stays pinned to the rim. Icons are squares that addRotated turns to face a
 * direction vector.
 */
#include "Game/FrontEnd/radar.h"

#include "Game/FrontEnd/hud.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

using Rgb = std::array<uint8_t, 3>;
using Point = std::array<float, 2>;

constexpr int kWedges = 24;
// 24 wedges of 15 degrees close the full circle.
constexpr float kWedgeAngle = 15.0f * 3.14159265f / 180.0f;
constexpr float kPointerHalfSize = 0.008588462f;
constexpr float kHeightBand = 2.0f;
// Blips advance in steps of 1/30 s; dt is converted to a fractional number of steps.
constexpr float kBlipStep = 1.0f / 30.0f;
// A full-size ring starts at fade 70 and loses 20 per step, so it disappears after 3.5 steps
// (about 0.117 s).
constexpr float kBlipStartFade = 70.0f;
constexpr float kBlipFadeStep = 20.0f;
// Left, top, right, bottom: (0.03625 + 0.217) / 2 = 0.126625 and (0.716 + 0.957) / 2 = 0.8365, the
// radar's centre.
constexpr std::array<float, 4> kRimRect{0.03625f, 0.716f, 0.217f, 0.957f};

// Stored colours; drawn with 20 taken from every channel.
constexpr std::array<Rgb, 8> kPositionColours{{{0, 0, 0},
                                               {164, 164, 164},
                                               {150, 0, 0},
                                               {150, 85, 0},
                                               {150, 170, 0},
                                               {0, 150, 0},
                                               {64, 64, 210},
                                               {0, 150, 150}}};
constexpr std::array<Rgb, 3> kAlertColours{{{150, 170, 0}, {150, 85, 0}, {110, 0, 0}}};

// Example: {150, 0, 0} is drawn as {130, 0, 0}; channels below 20 stop at 0.
Rgb drawn(Rgb stored) {
    return {uint8_t(std::max(0, stored[0] - 20)), uint8_t(std::max(0, stored[1] - 20)),
            uint8_t(std::max(0, stored[2] - 20))};
}

// The point on the rim ellipse at `angle` in radians.
Point rimPoint(float angle) {
    return {Radar::kCentreX + Radar::kRadiusX * std::cos(angle),
            Radar::kCentreY + Radar::kRadiusY * std::sin(angle)};
}

// A point beyond the rim moved onto it along its line from the radar's centre.
Point clipToRim(Point p) {
    // Normalising by the radii turns the ellipse into a unit circle, so r > 1 means outside.
    // Example: nx = 2, ny = 0 gives r = 2 and the point lands at kCentreX + kRadiusX; points
    // inside the rim, or with NaN coordinates, come back unchanged.
    const float nx = (p[0] - Radar::kCentreX) / Radar::kRadiusX;
    const float ny = (p[1] - Radar::kCentreY) / Radar::kRadiusY;
    const float r = std::sqrt(nx * nx + ny * ny);
    if (!(r > 1.0f))
        return p;
    return {Radar::kCentreX + nx / r * Radar::kRadiusX, Radar::kCentreY + ny / r * Radar::kRadiusY};
}

Renderer::UiQuad cornerQuad(const std::array<Point, 4>& corners, const std::array<Point, 4>& uv,
                            uint32_t colour, const Renderer::RgbaImage* texture, uint8_t blend) {
    Renderer::UiQuad q;
    q.hasCorners = 1;
    for (size_t k = 0; k < 4; ++k) {
        q.cornerX[k] = corners[k][0];
        q.cornerY[k] = corners[k][1];
        q.cornerU[k] = uv[k][0];
        q.cornerV[k] = uv[k][1];
    }
    q.colour = colour;
    q.texture = texture;
    q.blend = blend;
    return q;
}

// s is the half-height and 0.75 * s the half-width. A zero direction falls back to (0, -1).
// Example: direction (0, -1) gives the corners (cx - w, cy - s), (cx + w, cy - s), (cx + w, cy +
// s), (cx - w, cy + s), the texture unrotated with its top edge up.
void addRotated(std::vector<Renderer::UiQuad>& quads, const Renderer::RgbaImage* texture, Point point,
                Point direction, float s, Rgb colour, uint8_t alpha) {
    float nx = direction[0], ny = direction[1];
    const float length = std::sqrt(nx * nx + ny * ny);
    if (length < 0.000001f) {
        nx = 0.0f;
        ny = -1.0f;
    } else {
        nx /= length;
        ny /= length;
    }
    const float cx = point[0], cy = point[1], w = 0.75f * s;
    quads.push_back(cornerQuad(
        {Point{cx + (nx + ny) * w, cy + (ny - nx) * s}, Point{cx + (nx - ny) * w, cy + (ny + nx) * s},
         Point{cx + (-nx - ny) * w, cy + (nx - ny) * s}, Point{cx + (ny - nx) * w, cy + (-ny - nx) * s}},
        {Point{0, 0}, Point{1, 0}, Point{1, 1}, Point{0, 1}}, packRgb(colour, alpha), texture, 0));
}

} // namespace

bool Radar::load(const Hud& hud) {
    disc = hud.art.find("radar");
    position = hud.art.find("mappos");
    direction = hud.art.find("mapdir");
    triangle = hud.art.find("maptri");
    noiseRing = hud.art.find("mapnoiseent");
    return disc && position && direction && triangle;
}

// Example: at yaw 0, dx = 39 and dz = 0 give the rim's rightmost point.
std::array<float, 2> Radar::screenPoint(float dx, float dz, float yaw) {
    const float c = std::cos(yaw), s = std::sin(yaw);
    return {kCentreX + (dx * c - dz * s) / kRange * kRadiusX,
            kCentreY + (dx * s + dz * c) / kRange * kRadiusY};
}

void Radar::addBlip(const Math::Vector3& at, float strength) {
    if (!(strength > 0.0f))
        return;
    for (RadarBlip& blip : blips)
        if (!blip.active) {
            // The ring starts at size 0 so it grows first; the strength becomes its target radius,
            // capped at 39 m.
            blip = {true, false, at, 0.0f, std::min(strength, kRange), kBlipStartFade};
            return;
        }
}

void Radar::updateBlips(float dt, const Math::Vector3& playerPosition, float playerNoise) {
    // Example: dt = 1/60 s is half a step.
    const float steps = dt / kBlipStep;
    // This is checked before the update, so a player ring that dies in this call is only replaced
    // in the next one.
    const bool playerRing = std::any_of(blips.begin(), blips.end(),
                                        [](const RadarBlip& b) { return b.active && b.followsPlayer; });
    for (RadarBlip& blip : blips) {
        if (!blip.active)
            continue;
        if (blip.followsPlayer)
            blip.position = playerPosition;
        if (blip.size < blip.target) {
            // Each step adds target / 39, so a ring of any size reaches its target after 39 steps
            // (1.3 s).
            blip.size = std::min(blip.target, blip.size + blip.target / kRange * steps);
        } else {
            blip.fade -= kBlipFadeStep * steps;
            if (blip.fade <= 0.0f)
                blip.active = false;
        }
    }
    // At most one ring follows the player, started only while his noise is above 0 and a ring is
    // free.
    if (playerRing || !(playerNoise > 0.0f))
        return;
    for (RadarBlip& blip : blips)
        if (!blip.active) {
            blip = {true, true, playerPosition, 0.0f, std::min(playerNoise, kRange), kBlipStartFade};
            return;
        }
}

void Radar::addPointer(std::vector<Renderer::UiQuad>& quads, const Renderer::RgbaImage* texture, Point point,
                       Point dir, Rgb colour, uint8_t alpha) {
    addRotated(quads, texture, point, dir, kPointerHalfSize, colour, alpha);
}

void Radar::addIcon(std::vector<Renderer::UiQuad>& quads, const Renderer::RgbaImage* texture, Point point,
                    float diameter, Point dir, Rgb colour, uint8_t alpha) {
    addRotated(quads, texture, point, dir, diameter / kRange * kRadiusY * 0.5f, colour, alpha);
}

void Radar::draw(std::vector<Renderer::UiQuad>& quads, const RadarView& view) const {
    const Point centre{kCentreX, kCentreY};
    const std::array<Point, 4> noUv{};
    // 24 untextured grey triangles at alpha 128, each with its third corner repeated, fill the
    // ellipse.
    for (int k = 1; k <= kWedges; ++k)
        quads.push_back(cornerQuad({centre, rimPoint(float(k - 1) * kWedgeAngle),
                                    rimPoint(float(k) * kWedgeAngle), rimPoint(float(k) * kWedgeAngle)},
                                   noUv, packRgb({81, 81, 81}, 128), nullptr, 0));

    if (noiseRing)
        for (const RadarBlip& blip : blips) {
            // A ring that has just started at size 0 is skipped.
            if (!blip.active || !(blip.size > 0.0f))
                continue;
            const Point c =
                screenPoint(blip.position.x - view.ground.x, blip.position.z - view.ground.z, view.yaw);
            const float rx = kRadiusX * blip.size / kRange;
            const float ry = kRadiusY * blip.size / kRange;
            const int f = int(std::clamp(blip.fade, 0.0f, 255.0f));
            // Example: fade 70 gives the colour {35, 14, 14}.
            const uint32_t colour = packRgb({uint8_t(f / 2), uint8_t(f / 5), uint8_t(f / 5)}, 255);
            const auto ringPoint = [&](int k) {
                const float a = float(k) * kWedgeAngle;
                return Point{c[0] + rx * std::cos(a), c[1] + ry * std::sin(a)};
            };
            for (int k = 1; k <= kWedges; ++k) {
                std::array<Point, 4> corners{c, ringPoint(k - 1), ringPoint(k), ringPoint(k)};
                std::array<Point, 4> uv{};
                for (size_t i = 0; i < 4; ++i) {
                    // Each corner is pulled onto the rim before its uv is computed from the new
                    // position, so the texture stays in place and only the part past the rim is
                    // cut off; uv maps the ring's bounding box to 0..1.
                    corners[i] = clipToRim(corners[i]);
                    uv[i] = {(corners[i][0] - c[0]) / (2.0f * rx) + 0.5f,
                             (corners[i][1] - c[1]) / (2.0f * ry) + 0.5f};
                }
                quads.push_back(cornerQuad(corners, uv, colour, noiseRing, 1));
            }
        }

    Renderer::UiQuad rim;
    // The rim is drawn over the rings and covers their clipped edges.
    rim.rect = kRimRect;
    rim.uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
    rim.colour = packRgb({0, 0, 0}, 255);
    rim.texture = disc;
    quads.push_back(rim);

    // The player icon, 3.2 m across and facing up.
    addIcon(quads, position, centre, 3.2f, {0.0f, -1.0f}, {144, 144, 144}, 180);

    for (const RadarEntry& entry : view.entries) {
        const float dx = entry.position.x - view.ground.x;
        const float dz = entry.position.z - view.ground.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        const float h = entry.position.y - view.ground.y;
        // Entries more than 2 m above or below the player get an up or down triangle instead of
        // their icon.
        const bool above = h > kHeightBand, below = h < -kHeightBand;
        const Point point = screenPoint(dx, dz, view.yaw);
        const Point upOrDown{0.0f, above ? -1.0f : 1.0f};
        if (entry.kind == 2) {
            const Rgb colour = drawn(kPositionColours[size_t(std::clamp(entry.positionColour, 0, 7))]);
            if (d >= kRange) {
                // k moves the point back onto the rim along its line from the centre. Example: d =
                // 78 halves the offset.
                const float k = kRange / d;
                addPointer(quads, position,
                           {kCentreX + (point[0] - kCentreX) * k, kCentreY + (point[1] - kCentreY) * k},
                           {0.0f, -1.0f}, colour, 180);
            } else if (!above && !below) {
                addIcon(quads, position, point, 4.8f, {0.0f, -1.0f}, colour, 180);
            } else {
                addPointer(quads, triangle, point, upOrDown, colour, 160);
            }
            continue;
        }
        // Other kinds beyond 39 m, or at a NaN distance, are not drawn.
        if (!(d < kRange))
            continue;
        Rgb colour{0, 0, 0};
        uint8_t alpha = 180;
        if (entry.kind == 0) {
            colour = drawn(kAlertColours[size_t(std::clamp(entry.alertColour, 0, 2))]);
            // Visibility sets the alpha, capped at 180. Example: 0.5 gives 127; 0 hides the entry.
            alpha = uint8_t(std::min(180.0f, std::clamp(entry.visibility, 0.0f, 1.0f) * 255.0f));
            if (alpha == 0)
                continue;
        }
        if (!above && !below) {
            const float delta = entry.yaw - view.yaw;
            // The heading relative to the view: delta 0 gives (0, -1), pointing up.
            addPointer(quads, direction, point, {-std::sin(delta), -std::cos(delta)}, colour, alpha);
        } else {
            addPointer(quads, triangle, point, upOrDown, colour, std::min<uint8_t>(alpha, 160));
        }
    }
}

} // namespace Game
