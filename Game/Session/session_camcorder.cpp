// The camcorder overlay shown while the player is filmed: a scrolling band, picture noise, the time
// code and the blinking record dot.
#include "Game/Session/game_session.h"

#include <cmath>
#include <cstdio>

namespace Game {

namespace {

using Renderer::UiQuad;

constexpr double kStartTime = 1735.36; // the tape's time code at clock 0, in seconds
constexpr int kNoiseQuadsPerBand = 256;
constexpr uint32_t kNoiseSeedFactor = 2654435761u;

// Packs g into the low three bytes as red, green and blue, with a in the top byte.
uint32_t grey(uint8_t g, uint8_t a) {
    return uint32_t(g) | uint32_t(g) << 8 | uint32_t(g) << 16 | uint32_t(a) << 24;
}

using Renderer::rgba;

UiQuad plain(float x0, float y0, float x1, float y1, uint32_t colour) {
    UiQuad q;
    q.rect = {x0, y0, x1, y1};
    q.uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
    q.colour = colour;
    return q;
}

// A whole number of a clock value, taken in 64 bits so that a long session stays defined; a clock that
// is no finite number gives 0.
int64_t wholePart(double value) {
    // The 9e18 bound keeps the cast under the int64 limit of about 9.22e18.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return 0;
    return static_cast<int64_t>(value);
}

} // namespace

uint32_t camcorderNoiseSeed(double clock) {
    // Seeded from the whole count of 1/60 s frames, so the noise holds for one sixtieth of a
    // second and is the same for the same clock. For example, clock 2.5 gives frame 150. The cast
    // through uint64 keeps the low 32 bits.
    const auto frame = static_cast<uint32_t>(static_cast<uint64_t>(wholePart(clock * 60.0)));
    return frame * kNoiseSeedFactor + 1u;
}

CamcorderTime camcorderTime(double clock) {
    // Milliseconds from the tape start are taken mod 2^32 and split into hours mod 24, minutes,
    // seconds and 40 ms frames. For example, clock 0 gives 1735360 ms, shown as 00 28 55 09.
    const int64_t ms = wholePart((clock + kStartTime) * 1000.0);
    const auto m = static_cast<uint64_t>(ms) % (uint64_t(1) << 32);
    return {int32_t(m / 3600000 % 24), int32_t(m / 60000 % 60), int32_t(m / 1000 % 60),
            int32_t(m % 1000 / 40)};
}

void GameSession::addCamcorderOverlay(std::vector<UiQuad>& quads, const CamcorderFlags& flags) const {
    if (flags.band) {
        // Scrolls 0.27 screen heights per second over a 1.4 cycle, so y runs from -0.2 to 1.2. The
        // band is a light strip 0.05 high with a thin dark line under it.
        const float y = static_cast<float>(std::fmod(0.27 * clock, 1.4)) - 0.2f;
        quads.push_back(plain(0.0f, y, 1.0f, y + 0.05f, rgba(200, 200, 255, 40)));
        quads.push_back(plain(0.0f, y + 0.05f, 1.0f, y + 0.055f, rgba(0, 0, 0, 60)));
    }
    if (flags.noise) {
        uint32_t state = camcorderNoiseSeed(clock);
        // A linear congruential generator reseeded every 1/60 s; each draw returns the upper 24
        // bits of the state.
        const auto draw = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        // Two groups of 256 streaks: one in rows 0 to 29 and one in rows 490 to 519 of a 512 grid.
        // Each streak is 5 to 34 units wide and 1/128 high, with grey and alpha equal and between
        // 128 and 254.
        for (const float offset : {0.0f, 490.0f})
            for (int i = 0; i < kNoiseQuadsPerBand; ++i) {
                const float y0 = (float(draw() % 30) + offset) / 512.0f;
                const float x0 = float(draw() % 512) / 512.0f;
                const float x1 = x0 + float(draw() % 30 + 5) / 512.0f;
                uint32_t g = draw() % 255;
                if (g < 128)
                    g = 128;
                quads.push_back(plain(x0, y0, x1, y0 + 1.0f / 128.0f, grey(uint8_t(g), uint8_t(g))));
            }
    }
    if (!flags.timeCode && !flags.recordDot)
        return;
    const CamcorderTime time = camcorderTime(clock);
    char text[40];
    std::snprintf(text, sizeof text, "TCR : %02d %02d %02d %02d", time.hours, time.minutes, time.seconds,
                  time.frames);
    const std::string timeCode = text;
    // On odd seconds a colon is drawn centred over each space from index 6 onward, past the "TCR :
    // " prefix, so the separators blink once per second.
    const bool oddSecond = time.seconds % 2 == 1;
    const BitmapFont font = hudFont();
    if (flags.timeCode) {
        // The dark backing box is sized from the measured text plus small margins. Without a
        // loaded font its height is only the margin.
        const float lineHeight = font.font ? 0.55f * font.font->lineHeight : 0.0f;
        const float w = font.measure(timeCode, 0.55f);
        quads.push_back(plain(0.39f, 0.89f, w + 0.41f, lineHeight + 0.905f, rgba(0, 0, 0, 127)));
        const uint32_t colour = rgba(220, 220, 220, 255);
        font.layout(quads, timeCode, 0.4f, 0.9f, 0.55f, 0.55f, colour);
        if (oddSecond) {
            const float shift = (font.measure(" ", 0.55f) - font.measure(":", 0.55f)) / 2.0f;
            for (size_t i = 6; i < timeCode.size(); ++i)
                if (timeCode[i] == ' ')
                    font.layout(quads, ":", 0.4f + font.measure(timeCode.substr(0, i), 0.55f) + shift, 0.9f,
                                0.55f, 0.55f, colour);
        }
    }
    if (flags.recordDot) {
        const uint32_t red = rgba(255, 30, 40, 255);
        // The dot appears only on odd seconds and only when the art has the image. REC is drawn on
        // every frame.
        if (oddSecond)
            if (const Renderer::RgbaImage* dot = hud.art.find("paspherea")) {
                UiQuad q = plain(0.06f, 0.07f, 0.0975f, 0.12f, red);
                q.texture = dot;
                quads.push_back(q);
            }
        font.layout(quads, "REC", 0.1f, 0.075f, 0.65f, 0.65f, red);
    }
}

} // namespace Game
