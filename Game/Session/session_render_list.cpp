// The frame's screen quads: corona flares, the execution marker, the scope or crosshair, the HUD, the
// inventory display, the on-screen messages and the level timer; or, while the player is filmed, the
// camcorder overlay in place of the HUD.
#include "Game/Session/game_session.h"

#include "Assets/record_text.h"
#include "Game/AI/hunter.h"
#include "Game/Objects/hit_zones.h"
#include "Game/Tables/entity_types.h"
#include "Game/Tables/exe_tables.h"
#include "Renderer/camera.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace Game {

namespace {

using Renderer::UiQuad;

// HUD parts marked as flashing show only in the first half of each 0.512-second cycle. For
// example, a clock of 1.3 leaves 1.3 - 1.024 = 0.276, which is past 0.256, so the part is hidden.
constexpr double kBlinkPeriod = 0.512;
constexpr double kBlinkOn = 0.256;
// Lock-on markers sit 2.1 units above a hunter's feet.
constexpr float kHeadRise = 2.1f;
// Clip-space w must exceed this before a point is projected, so points behind the camera or almost
// on it are never divided through.
constexpr float kMinDepth = 0.1f;
// The lock-on marker quad measures 0.0375 by 0.05 in screen fractions, centred on the projected
// point.
constexpr float kMarkerHalfWidth = 0.01875f;
constexpr float kMarkerHalfHeight = 0.025f;

using Renderer::rgba;

// Maps the whole texture onto the rectangle. With no texture and blend 0 the result is a plain
// coloured rectangle, as the scope bars and crosshair ticks use; the coronas pass blend 1.
UiQuad quad(float x0, float y0, float x1, float y1, uint32_t colour,
            const Renderer::RgbaImage* texture = nullptr, uint8_t blend = 0) {
    UiQuad q;
    q.rect = {x0, y0, x1, y1};
    q.uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
    q.colour = colour;
    q.texture = texture;
    q.blend = blend;
    return q;
}

// The test switches, each read once for the life of the process.
bool camcorderSwitch() {
    // Only whether the variable exists counts, not its value.
    static const bool on = std::getenv("TAVOMIRE_CAMCORDER") != nullptr;
    return on;
}

bool godSwitch() {
    static const bool on = std::getenv("TAVOMIRE_GOD") != nullptr;
    return on;
}

// When the variable is unset the result is nullopt, and the HUD falls back to useContext(). When
// it is set, parseContextSwitch reads it.
std::optional<int32_t> contextSwitch() {
    static const std::optional<int32_t> value = []() -> std::optional<int32_t> {
        const char* text = std::getenv("TAVOMIRE_CONTEXT");
        if (!text)
            return std::nullopt;
        return parseContextSwitch(text);
    }();
    return value;
}

// A point's place on screen through the camera; nothing when it lies behind or too near.
std::optional<std::array<float, 2>> project(const Renderer::Camera& camera, const Math::Vector3& p) {
    // Multiplies (x, y, z, 1) by the view-projection rows. Row 3 gives w, and rows 0 and 1 are
    // divided by w and mapped from -1..1 to 0..1. For example, x/w = -1 gives 0 and x/w = 0 gives
    // 0.5.
    const Math::Matrix4& m = camera.viewProjection;
    const auto row = [&](int r) {
        return m.at(r, 0) * p.x + m.at(r, 1) * p.y + m.at(r, 2) * p.z + m.at(r, 3);
    };
    const float w = row(3);
    // The negated comparison also rejects a NaN w.
    if (!(w > kMinDepth))
        return std::nullopt;
    return std::array<float, 2>{row(0) / w * 0.5f + 0.5f, row(1) / w * 0.5f + 0.5f};
}

Math::Vector3 headAnchor(const Hunter& hunter) {
    return hunter.feet() + Math::Vector3{0.0f, kHeadRise, 0.0f};
}

} // namespace

// Reads base-10 digits after optional whitespace and sign and ignores any trailing text, so
// "12abc" gives 12 and text with no digits gives 0. Values outside the 32-bit range are clamped to
// INT32_MIN or INT32_MAX.
int32_t parseContextSwitch(const char* text) {
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// The font table stays null when hudFontTable is negative or past the end of fontTables. Callers
// then use a line height of 0. The image is looked up in the HUD art by the font texture name from
// ExeTables.
BitmapFont GameSession::hudFont() const {
    BitmapFont font;
    if (hudFontTable >= 0 && size_t(hudFontTable) < fontTables.size())
        font.font = &fontTables[size_t(hudFontTable)];
    font.image = hud.art.find(ExeTables::instance().fontTexture);
    return font;
}

// The order of the early returns sets what each state shows. Coronas come first, except while a
// video plays with a subtitle. A test camera adds only the execution marker. A playing video adds
// only its subtitle messages. The level-complete fade adds nothing more. A script cut-scene adds
// messages. An execution or the camcorder switch adds the camcorder overlay and messages. A hidden
// HUD adds messages only. Otherwise the full HUD follows.
void GameSession::buildRenderList(std::vector<UiQuad>& quads) {
    // Cleared first so that every early return reports the inventory as not shown.
    renderState.inventoryShown = false;
    if (!levelMode || !runtime)
        return;
    const LevelRuntime& level = *runtime;
    const bool cutscenePlays = videoPlaying();
    const bool subtitleShows = renderState.subtitleIndex >= 0;
    const BitmapFont font = hudFont();
    const auto messages = [&] { level.screenMessages.draw(quads, font); };

    // Each visible corona becomes one textured quad at full alpha, drawn with blend 1. Without
    // "corona" art no coronas are added.
    if (!(cutscenePlays && subtitleShows))
        if (const Renderer::RgbaImage* corona = hud.art.find("corona"))
            for (const CoronaSprite& sprite : renderState.visibleCoronas)
                quads.push_back(quad(sprite.rect[0], sprite.rect[1], sprite.rect[2], sprite.rect[3],
                                     rgba(sprite.colour[0], sprite.colour[1], sprite.colour[2], 255), corona,
                                     1));
    if (testCamera) {
        addExecutionMarker(quads);
        return;
    }
    if (cutscenePlays) {
        if (subtitleShows)
            messages();
        return;
    }
    // A non-negative value means the fade to black has begun. From then on even the messages are
    // dropped.
    if (levelCompleteFade >= 0.0f)
        return;
    if (level.cutsceneActive) {
        messages();
        return;
    }
    // The camcorder switch turns on all four overlays. Otherwise the level's handCamOverlays pick
    // them.
    if (renderState.executionVictim || camcorderSwitch()) {
        CamcorderFlags flags{true, true, true, true};
        if (!camcorderSwitch())
            flags = {level.handCamOverlays[0], level.handCamOverlays[1], level.handCamOverlays[2],
                     level.handCamOverlays[3]};
        addCamcorderOverlay(quads, flags);
        messages();
        return;
    }
    if (!level.hudDrawn) {
        messages();
        return;
    }
    addExecutionMarker(quads);
    addAimOverlay(quads);

    const bool blinkOn = std::fmod(clock, kBlinkPeriod) < kBlinkOn;
    // A part shows when its bit is set in hudFlags and it is either not flashing or in the on half
    // of the blink. Bit 1 is the radar and bit 16 the inventory.
    const auto shown = [&](uint32_t bit) {
        return (level.hudFlags & bit) != 0 && ((level.hudFlashFlags & bit) == 0 || blinkOn);
    };
    // The radar is skipped on the level named Bonus3, compared case-insensitively. It is centred
    // on the feet, which are the body centre lowered by bodyCentreHeight.
    if (shown(1) && !Assets::iequals(levelName, "Bonus3"))
        radar.draw(quads, RadarView{motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f},
                                    motion.yaw, level.radarList()});

    // Icon, health and stamina get their raw flags plus separate blink bits, and hud.build does
    // the blinking from clock. Only the radar and inventory go through shown().
    HudState state;
    state.showIcon = (level.hudFlags & 2) != 0;
    state.showHealth = (level.hudFlags & 4) != 0;
    state.showStamina = (level.hudFlags & 8) != 0;
    state.healthBlinks = (level.hudFlashFlags & 4) != 0;
    state.staminaBlinks = (level.hudFlashFlags & 8) != 0;
    state.health = level.playerHealthFraction();
    state.stamina = stamina.level;
    state.crouched = motion.crouched;
    state.contextAction = contextSwitch().value_or(useContext());
    state.inSafeZone = level.playerSnapshot.inSafeZone != 0;
    state.huntersAlerted = level.anyHunterAlerted();
    state.iconBlinks = (level.hudFlashFlags & 2) != 0;
    state.godMode = godSwitch();
    state.markers = runtime->bossMarkers();
    hud.build(quads, state, clock);
    // Each boss name is right-aligned 0.01 left of its marker bar at scale 0.7 and raised by 0.7
    // of a font line. A black copy 0.003 further left and 0.003 lower is laid out first, then the
    // grey text.
    if (state.showHealth) {
        const float lineHeight = font.font ? 0.7f * font.font->lineHeight : 0.0f;
        for (size_t i = 0; i < state.markers.size(); ++i) {
            const std::string& name = state.markers[i].name;
            const float x = Hud::markerBarX(int32_t(i)) - 0.01f - font.measure(name, 0.7f);
            font.layout(quads, name, x - 0.003f, 0.348312f - lineHeight, 0.7f, 0.7f, rgba(0, 0, 0, 255));
            font.layout(quads, name, x, 0.345313f - lineHeight, 0.7f, 0.7f, rgba(130, 130, 130, 255));
        }
    }
    // This is the only place inventoryShown becomes true.
    if (shown(16)) {
        renderState.inventoryShown = true;
        inventoryHud.draw(quads, font, inventoryView());
    }
    // The messages are appended after the HUD and inventory quads.
    messages();
    const std::string timer = level.timerText();
    if (!timer.empty()) {
        // Centres the timer: x = 0.5 - width / 2. A translucent black shadow offset 0.002 in x and
        // y comes before the light text.
        const float x = 0.5f - font.measure(timer, 0.7f) / 2.0f;
        font.layout(quads, timer, x + 0.002f, 0.042f, 0.7f, 0.7f, rgba(0, 0, 0, 200));
        font.layout(quads, timer, x, 0.04f, 0.7f, 0.7f, rgba(230, 230, 230, 255));
    }
}

// Not drawn while an execution victim is set, when there is no camera, or when "lockon" art is
// missing. Nothing is drawn either when the head point does not project.
void GameSession::addExecutionMarker(std::vector<UiQuad>& quads) const {
    const Hunter* candidate = renderState.executionCandidate;
    if (!candidate || !camera || renderState.executionVictim)
        return;
    const Renderer::RgbaImage* lockOn = hud.art.find("lockon");
    if (!lockOn)
        return;
    const auto at = project(*camera, headAnchor(*candidate));
    if (!at)
        return;
    const ExecutionHold& hold = eventPresses.executionHold;
    const EntityType* held = runtime ? runtime->heldItem : nullptr;
    // Without a held item, or while not charging, the level is 2, which is white. Level 3 is
    // yellow and anything above 3 is red.
    const int32_t level = held && hold.charging ? executionLevelForHold(hold, *held) : 2;
    const uint32_t colour = level < 3    ? rgba(255, 255, 255, 255)
                            : level == 3 ? rgba(255, 255, 40, 255)
                                         : rgba(255, 40, 40, 255);
    const auto [sx, sy] = *at;
    quads.push_back(quad(sx - kMarkerHalfWidth, sy - kMarkerHalfHeight, sx + kMarkerHalfWidth,
                         sy + kMarkerHalfHeight, colour, lockOn));
}

void GameSession::addAimOverlay(std::vector<UiQuad>& quads) const {
    const Firearm* firearm = runtime ? runtime->heldFirearm() : nullptr;
    if (!firearm || !camera || renderState.executionVictim || !actions.aimingPose)
        return;
    const Renderer::RgbaImage* scope = hud.art.find("scope");
    // The scope view needs zoom above 1.01, the sniper hand class and "scope" art. It draws black
    // bars over the outer eighths and the scope texture over the middle 0.75. If the scope art is
    // missing, the normal crosshair is drawn instead.
    if (actions.zoomFactor > 1.01f && firearm->handClass == Firearm::kSniperHandClass && scope) {
        quads.push_back(quad(0.0f, 0.0f, 0.125f, 1.0f, rgba(0, 0, 0, 255)));
        quads.push_back(quad(0.875f, 0.0f, 1.0f, 1.0f, rgba(0, 0, 0, 255)));
        quads.push_back(quad(0.125f, 0.0f, 0.875f, 1.0f, rgba(255, 255, 255, 255), scope));
        return;
    }
    float cx = 0.5f, cy = 0.5f, gx = 0.0f, gy = 0.0f;
    uint8_t g = 255;
    // With a lock-on target, the crosshair moves to the projected aim point with a fixed gap of
    // 0.015 by 0.02 and turns red (green and blue 50). If the aim point does not project, nothing
    // at all is drawn. The head marker is added only when the head also projects.
    if (const Hunter* target = renderState.lockOnTarget) {
        const auto aim = project(*camera, aimOrigin(target->feet(), renderState.highAim));
        if (!aim)
            return;
        const Renderer::RgbaImage* lockOn = hud.art.find("lockon");
        if (lockOn)
            if (const auto head = project(*camera, headAnchor(*target)))
                quads.push_back(quad((*head)[0] - kMarkerHalfWidth, (*head)[1] - kMarkerHalfHeight,
                                     (*head)[0] + kMarkerHalfWidth, (*head)[1] + kMarkerHalfHeight,
                                     rgba(255, 50, 50, 255), lockOn));
        cx = (*aim)[0];
        cy = (*aim)[1];
        gx = 0.015f;
        gy = 0.02f;
        g = 50;
    } else {
        // The gap comes from the posture. Crouching uses sizes[0], horizontal speed above 3 uses
        // sizes[2], and anything else uses sizes[1]. The horizontal gap is 0.75 of it, so s = 0.04
        // gives gx = 0.03. runtime is non-null here because the firearm came from it.
        const std::array<float, 3>& sizes = runtime->typeData.crosshairSizes;
        const float speed = std::hypot(motion.velocity.x, motion.velocity.z);
        const float s = motion.crouched ? sizes[0] : speed > 3.0f ? sizes[2] : sizes[1];
        gx = 0.75f * s;
        gy = s;
    }
    const uint32_t colour = rgba(255, g, g, 230);
    // Four ticks sit outside the gap. The side ticks are 0.009 long and 0.003 thick, and the top
    // and bottom ticks are 0.012 long and 0.00225 wide.
    quads.push_back(quad(cx - gx - 0.009f, cy - 0.0015f, cx - gx, cy + 0.0015f, colour));
    quads.push_back(quad(cx + gx, cy - 0.0015f, cx + gx + 0.009f, cy + 0.0015f, colour));
    quads.push_back(quad(cx - 0.001125f, cy - gy - 0.012f, cx + 0.001125f, cy - gy, colour));
    quads.push_back(quad(cx - 0.001125f, cy + gy, cx + 0.001125f, cy + gy + 0.012f, colour));
}

// The holster is set only for slots 1 to 4. Ammo counts are looked up by the held item's name. The
// swap prompt is copied whenever a runtime exists, even with nothing held.
InventoryView GameSession::inventoryView() const {
    InventoryView view;
    const EntityType* held = runtime ? runtime->heldItem : nullptr;
    if (held) {
        view.type = held->number;
        const int32_t slot = EntityTypes::holsterSlot(held->holsterSlotName);
        if (slot >= 1 && slot <= 4)
            view.holster = slot;
    }
    if (const Firearm* firearm = runtime ? runtime->heldFirearm() : nullptr) {
        const std::string name = runtime->heldItemName();
        view.hasFirearm = true;
        view.loaded = runtime->ammo.loaded(name);
        view.reserve = runtime->ammo.reserve(name);
        view.clipSize = firearm->clipAmmo;
        view.clips = firearm->maxClips;
    }
    if (runtime) {
        view.offerHolster = runtime->swapPrompt.slot;
        view.offerType = runtime->swapPrompt.number;
    }
    return view;
}

} // namespace Game
