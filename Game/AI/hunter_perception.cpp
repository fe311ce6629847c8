/*
 * Decides each frame what a hunter sees and hears of the player, and runs its alert state from
 * that. updatePerception calls seePlayer, which fills a SightSample and rates it with
 * SightSample::sightingLevel, and listen, which rates each noise with hearingLevel. Both results
 * are fed into AlertState::update, which moves the mode between 0 and 4 and decays the alert
 * level. A mode change goes to onAlertModeChanged, which clears route and search state, plays a
 * reaction clip and picks a line for say. A sighting or hearing level of -1 means nothing was
 * perceived.
 */
#include "Game/AI/hunter_perception.h"

#include "Game/AI/ai_director.h"
#include "Game/AI/collision_queries.h"
#include "Game/AI/hunter.h"
#include "Game/Tables/type_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Game {

namespace {

constexpr float kEyeHeight = 1.65f;

// Half of a width in degrees, in radians.
float halfAngle(float degrees) {
    // For example, a 90 degree width gives about 0.785 rad on each side of the facing.
    return degrees * 0.5f * std::numbers::pi_v<float> / 180.0f;
}

// The first i whose threshold the value exceeds, or -1.
int32_t firstBelow(float value, const std::array<float, 5>& thresholds) {
    // Thresholds are scanned in index order. For thresholds {0.8, 0.6, 0.4, 0.2, 0}, the value 0.5
    // gives 2.
    for (int32_t i = 0; i < 5; ++i)
        if (value > thresholds[i])
            return i;
    return -1;
}

const TypeData& tuningOf(const HunterWorld& world) {
    // A function-local static supplies default tuning when the world has none, so the returned
    // reference stays valid.
    static const TypeData defaults;
    return world.types ? *world.types : defaults;
}

// Angle between the horizontal part of d and the facing; 0 when d is (nearly) vertical.
float horizontalAngleOff(const Math::Vector3& d, float heading) {
    const float h = std::hypot(d.x, d.z);
    if (h <= 0.001f)
        return 0.0f;
    const float dot = (-std::sin(heading) * d.x - std::cos(heading) * d.z) / h;
    // The dot product is clamped because rounding can push it slightly past ±1, which would make
    // acos return NaN.
    return std::acos(std::clamp(dot, -1.0f, 1.0f));
}

float uniformOf(const HunterWorld& world) {
    // Without a generator this gives 0, so the random timers fall back to their minimum values.
    return world.rng ? uniformDraw(*world.rng) : 0.0f;
}

} // namespace

// A moving hunter uses only the walk or run cone inside range. A standing hunter first tries its
// stand cone, then a peripheral cone. The peripheral cone ignores range and must fall within both
// checkPeripheralRange and peripheralRange.
bool SightSample::inViewCone(const TypeData& vision, float range) const {
    const float halfHeight = halfAngle(vision.frustumHeight);
    if (movementClass != 0) {
        // Written as a negated test so that a NaN distance is rejected.
        if (!(distance < range))
            return false;
        const float width = movementClass == 1
                                ? (hardMode ? vision.frustumWidthWalkHard : vision.frustumWidthWalkEasy)
                                : (hardMode ? vision.frustumWidthRunHard : vision.frustumWidthRunEasy);
        return horizontalAngle <= halfAngle(width) && verticalAngle <= halfHeight;
    }
    const float standWidth = hardMode ? vision.frustumWidthStandHard : vision.frustumWidthStandEasy;
    if (distance < range && horizontalAngle <= halfAngle(standWidth) && verticalAngle <= halfHeight)
        return true;
    return distance < vision.checkPeripheralRange && distance < vision.peripheralRange &&
           horizontalAngle <= halfAngle(vision.peripheralWidth) &&
           verticalAngle <= halfAngle(vision.peripheralHeight);
}

// Returns 0 to 4, where higher means a surer sighting, or -1 for none.
int32_t SightSample::sightingLevel(const TypeData& vision, float range) const {
    if (!(distance < range) || !(visibleFraction > 0.0f) || !inViewCone(vision, range))
        return -1;
    // A visible face inside faceRange can decide the result at once. If useFaceLight is off and
    // the face is not close enough for a definite sighting, the general factors are used instead.
    if (faceVisible && distance < vision.faceRange) {
        if (distance < vision.faceDefiniteRange)
            return 4;
        if (vision.useFaceLight) {
            const int32_t i = firstBelow(faceLight, vision.faceLightFactors);
            return i < 0 ? -1 : 4 - i;
        }
    }

    int32_t sum = 0;
    int32_t counted = 0;
    // Every enabled factor adds 4 minus its level. An enabled factor with no level rejects the
    // whole sighting.
    auto count = [&](bool on, int32_t level) {
        if (!on)
            return true;
        if (level < 0)
            return false;
        sum += 4 - level;
        ++counted;
        return true;
    };
    // q is the fraction of range, capped at 1. With factors {0.2, 0.4, 0.6, 0.8, 1.0} and q 0.5,
    // the level is 2; at index 4, equality also counts.
    const float q = std::min(1.0f, distance / range);
    int32_t distanceLevel = -1;
    for (int32_t i = 0; i < 5 && distanceLevel < 0; ++i)
        if (vision.distanceFactors[i] > q || (i == 4 && q <= vision.distanceFactors[4]))
            distanceLevel = i;
    if (!count(vision.useVisible, firstBelow(visibleFraction, vision.visibleFactors)) ||
        !count(vision.useLight, firstBelow(lightLevel, vision.lightFactors)) ||
        !count(vision.useDistance, distanceLevel))
        return -1;
    // The average is truncated by integer division: contributions 4, 3 and 2 give 3, and 4 and 3
    // also give 3. With no factor enabled the result is -1.
    return counted > 0 ? sum / counted : -1;
}

// Returns true when the mode changed. The tuning transition table is indexed from * 5 + to.
bool AlertState::update(int32_t sighting, int32_t hearing, float dt, const AiBehaviour& tuning) {
    auto holds = [&](int32_t from, int32_t to) {
        const AiBehaviour::Transition& entry = tuning.transitions[std::size_t(from * 5 + to)];
        if (!entry.set)
            return false;
        // A lure of -1 disables that sense for the transition; otherwise the stimulus must reach
        // the lure value.
        return (entry.lureA != -1 && sighting != -1 && sighting >= entry.lureA) ||
               (entry.lureB != -1 && hearing != -1 && hearing >= entry.lureB);
    };
    const int32_t from = std::clamp(mode, 0, 4);
    if (from <= 3) {
        // The highest possible target is tried first, and only modes above the current one. Mode 1
        // can only be entered from mode 0.
        for (int32_t to = 4; to >= 1 && to > from; --to) {
            if (to == 1 && from != 0)
                break;
            if (!holds(from, to))
                continue;
            mode = to;
            modeTimer = 0.0f;
            const int32_t raised = tuning.alertLure[std::size_t(to)];
            // The level is raised to the target's lure value; an equal value also restarts the
            // decay timer.
            if (raised != -1 && raised >= level) {
                level = raised;
                levelTimer = 0.0f;
            }
            return true;
        }
    }
    // Modes 2 to 4 stay while their self-transition keeps holding. Otherwise they stay until
    // modeTimer exceeds sustainAction for that mode, and then drop straight to 1 or 0.
    if (from >= 2) {
        if (holds(from, from)) {
            modeTimer = 0.0f;
            return false;
        }
        modeTimer += dt;
        if (modeTimer <= tuning.sustainAction[std::size_t(from)])
            return false;
    }
    // The level drops by one every alertLevelDegrade seconds, down to -1; it only decays once no
    // higher mode is being held.
    if (level != -1) {
        levelTimer += dt;
        if (levelTimer >= tuning.alertLevelDegrade) {
            level -= 1;
            levelTimer = 0.0f;
        }
    }
    mode = level != -1 ? 1 : 0;
    return mode != from;
}

// The sound's volume index chooses its audible distance, and r is subtracted to give a margin.
// Extra reduction and occlusion each shrink that margin. The remaining margin is then ranked
// against the same distance table to give loudness.
std::pair<int32_t, int32_t> hearingLevel(const AiSound& sound, float r, bool occluded,
                                         const TypeData& hearing, float extraReduction) {
    constexpr std::pair<int32_t, int32_t> kUnheard{-1, -1};
    if (sound.volume < 0 || sound.volume > 4 || r < 0.0f)
        return kUnheard;
    float margin = hearing.volumeDistances[std::size_t(sound.volume)] - r;
    // A margin of exactly 0 is still heard here, but a reduction that brings the margin to exactly
    // 0 makes the sound unheard.
    if (margin < 0.0f)
        return kUnheard;
    if (extraReduction > 0.0f) {
        margin -= extraReduction;
        if (margin <= 0.0f)
            return kUnheard;
    }
    if (occluded) {
        margin -= hearing.generalReduction;
        if (margin <= 0.0f)
            return kUnheard;
    }
    int32_t loudness = -1;
    for (int32_t i = 0; i < 5 && loudness < 0; ++i)
        if (margin <= hearing.volumeDistances[std::size_t(i)])
            loudness = i;
    if (loudness < 0)
        return kUnheard;

    int32_t rank = sound.lure;
    // Quiet sounds at or below confusion lose lure rank. For example, with lure 3, volume 4,
    // loudness 1 and confusion 2, the target is 0. Rank goes to 2 (1 + 1 = 2 stays), then to 1,
    // where 1 + 2 > 2 stops it, giving (1, 1).
    if (sound.lureFalloff && loudness <= hearing.confusion) {
        const int32_t target = sound.lure - sound.volume + loudness;
        while (rank != target && rank > 0) {
            --rank;
            if (loudness + (sound.lure - rank) > hearing.confusion)
                break;
        }
    }
    return {loudness, rank};
}

const char* movementNoiseName(float speed, bool sneaking, float walkSpeed, float runSpeed) {
    // Sneaking takes precedence over speed. A speed below walkSpeed makes no noise, and listen
    // skips a null name.
    if (sneaking)
        return "SNEAKING";
    if (speed >= runSpeed)
        return "RUNNING";
    if (speed >= walkSpeed)
        return "WALKING";
    return nullptr;
}

Math::Vector3 Hunter::eye() const {
    // groundOffset is removed from position.y before adding the eye height, so the eye is
    // kEyeHeight above the hunter's ground level.
    return {position.x, position.y - groundOffset + kEyeHeight, position.z};
}

AlertMode Hunter::updatePerception(float dt, const HunterWorld& world) {
    const TypeData& tuning = tuningOf(world);
    const PlayerSnapshot& player = world.player;
    // Cleared every frame, so a hunter that fails the checks below perceives nothing this frame.
    sightingLevel = -1;
    hearingLevel = -1;
    hearingRank = -1;

    const AiEntity* entity = world.director ? world.director->findEntity(name) : nullptr;
    if (entity && entity->added && player.alive && world.director->isPlayerEnemy(name)) {
        const Math::Vector3 e = eye();
        const bool crouching = player.crouched != 0;
        // A crouching player is sampled lower: the chest at 0.72 instead of 1.2, and the
        // sight-line heights scaled by 0.6.
        const float chestHeight = crouching ? 0.72f : 1.2f;
        const float headHeight = crouching ? 0.96f : 1.6f;
        const float sampleFactor = crouching ? 0.6f : 1.0f;
        const Math::Vector3 chest = player.position + Math::Vector3{0.0f, chestHeight, 0.0f};

        if (!entity->blind)
            sightingLevel = seePlayer(e, chest, headHeight, sampleFactor, world);
        if (!entity->deaf)
            listen(e, chest, world);
        // Seeing the player takes priority over hearing when choosing where to go.
        if (sightingLevel != -1)
            targetPosition = player.position;
        else if (hearingRank != -1)
            targetPosition = heardPosition;
    }

    bool keepPrevious = false;
    // If an alerted hunter already had a sighting recorded when the player enters the safe zone,
    // safeZoneAlerted is set and the line is forced out. seePlayer then keeps the player lit
    // inside the zone.
    if (player.enteredSafeZone && alertMode > AlertMode::Investigate) {
        if (previousSighting == -1) {
            previousSighting = sightingLevel;
            keepPrevious = true;
        } else {
            safeZoneAlerted = true;
            speechCooldown = 0.0f;
            say("PLAYER_RUNS_IN_SAFEZONE", world);
        }
    }
    if (!keepPrevious) {
        previousSighting = sightingLevel;
        // While investigating, the mode timer is held at 0, so the Investigate mode's sustain time
        // cannot run out.
        if (investigating && alertMode == AlertMode::Investigate)
            alertModeTimer = 0.0f;
    }

    const AlertMode old = alertMode;
    // The hunter's fields are copied into an AlertState, updated, and written back one by one.
    AlertState state{int32_t(alertMode), alertLevel, alertLevelTimer, alertModeTimer};
    const bool changed = state.update(sightingLevel, hearingRank, dt, tuning.behaviour);
    alertMode = AlertMode(state.mode);
    alertLevel = state.level;
    alertLevelTimer = state.levelTimer;
    alertModeTimer = state.modeTimer;
    if (changed)
        onAlertModeChanged(old, world);

    // investigating only holds while the mode stays Investigate.
    if (investigating && alertMode != AlertMode::Investigate)
        investigating = false;
    if (alertMode <= AlertMode::Hunt)
        safeZoneAlerted = false;
    return alertMode;
}

int32_t Hunter::seePlayer(const Math::Vector3& e, const Math::Vector3& chest, float headHeight,
                          float sampleFactor, const HunterWorld& world) const {
    const TypeData& vision = tuningOf(world);
    const PlayerSnapshot& player = world.player;
    const Math::Vector3 d = chest - e;
    SightSample sample;
    sample.distance = Math::length(d);
    sample.horizontalAngle = horizontalAngleOff(d, heading);
    const float h = std::hypot(d.x, d.z);
    // The smaller of the head gap and the chest gap is used, so a player who spans the eye height
    // is treated as almost level.
    sample.verticalAngle = std::atan2(
        std::min(std::fabs(player.position.y + headHeight - e.y), std::fabs(d.y)), std::max(h, 0.001f));
    // The hunter's own speed chooses the cone: below 0.1 standing, below 2.5 walking, otherwise
    // running.
    sample.movementClass = speed < 0.1f ? 0 : speed < 2.5f ? 1 : 2;
    sample.hardMode = world.difficulty == 1;
    sample.visibleFraction = 1.0f;
    sample.lightLevel = player.light;
    if (player.inSafeZone) {
        const bool alerted = safeZoneAlerted && alertMode > AlertMode::Investigate;
        const bool near = (alertMode == AlertMode::Hunt || alertMode == AlertMode::Investigate ||
                           alertMode == AlertMode::Combat) &&
                          sample.distance < vision.faceDefiniteRange;
        // When the hunter was already alerted inside the safe zone, or is actively searching close
        // to the player, the light level is raised above 1 so that the zone does not hide the
        // player.
        if (alerted || near)
            sample.lightLevel = 1.0f + vision.safeZone;
    }
    sample.faceLight = sample.lightLevel;
    if (!(vision.frustumRange > sample.distance) || !sample.inViewCone(vision, vision.frustumRange))
        return -1;

    int clear = 0;
    bool headClear = false;
    const float heights[5] = {1.6f, 1.2f, 0.9f, 0.5f, 0.15f};
    // Five sight lines run from head to feet. For example, 3 clear lines give a visibleFraction of
    // 0.6, and all blocked give 0, which sightingLevel rejects.
    for (int i = 0; i < 5; ++i) {
        const Math::Vector3 point = player.position + Math::Vector3{0.0f, heights[i] * sampleFactor, 0.0f};
        const bool seen = !world.collision || world.collision->lineOfSight(e, point);
        clear += seen ? 1 : 0;
        if (i == 0)
            headClear = seen;
    }
    sample.visibleFraction = float(clear) / 5.0f;
    if (headClear) {
        const Math::Vector3 g{e.x - player.position.x, 0.0f, e.z - player.position.z};
        const float g2 = std::hypot(g.x, g.z);
        if (g2 > 0.001f)
            sample.faceVisible = (-std::sin(player.facing) * g.x - std::cos(player.facing) * g.z) / g2 > 0.5f;
    }
    return sample.sightingLevel(vision, vision.frustumRange);
}

void Hunter::listen(const Math::Vector3& e, const Math::Vector3& chest, const HunterWorld& world) {
    const TypeData& hearing = tuningOf(world);
    const PlayerSnapshot& player = world.player;
    int32_t bestRank = -1;
    int32_t bestLoudness = -1;
    heardPosition = player.position;
    auto hear = [&](const char* noise, const Math::Vector3& at, const Math::Vector3& testPoint) {
        if (!noise || !*noise)
            return;
        const AiSound sound = hearing.findAiSound(noise);
        // Unknown or invalid sounds are skipped, as is a sound whose volume and lure are both 0.
        if (sound.volume < 0 || sound.volume > 4 || (sound.volume == 0 && sound.lure == 0))
            return;
        const float r = Math::length(at - feet());
        bool occluded = false;
        // The occlusion ray is only cast when the sound could reach the hunter; beyond that
        // distance hearingLevel rejects it anyway.
        if (hearing.volumeDistances[std::size_t(sound.volume)] > r && world.collision)
            occluded = !world.collision->lineOfSight(e, testPoint);
        const auto [loudness, rank] = Game::hearingLevel(sound, r, occluded, hearing, 0.0f);
        // The highest lure rank wins, and loudness breaks ties. On a full tie the earlier noise is
        // kept, and heardPosition stays at the player when nothing is heard.
        if (rank > bestRank || (rank == bestRank && loudness > bestLoudness)) {
            bestRank = rank;
            bestLoudness = loudness;
            heardPosition = at;
        }
    };
    hear(player.movementNoise, player.position, chest);
    if (player.swing)
        hear("MELEE_SWIPE", player.position, chest);
    hear(player.fireSound, player.position, chest);
    if (world.aiSounds)
        for (const AiSoundEvent& noise : *world.aiSounds)
            hear(noise.name.c_str(), noise.position, noise.position + Math::Vector3{0.0f, 0.3f, 0.0f});
    hearingLevel = bestLoudness;
    hearingRank = bestRank;
}

void Hunter::onAlertModeChanged(AlertMode old, const HunterWorld& world) {
    const AlertMode now = alertMode;
    // Clearing the route and search state makes movement plan again for the new mode.
    route.clear();
    routeIndex = 0;
    searchNodes.clear();
    searchPause = 0.0f;
    // A reaction clip plays only when leaving mode NotOnAlert for Investigate or above, and only
    // if no action clip is running. The clip is chosen by whether the player was seen.
    if (old == AlertMode::NotOnAlert && now >= AlertMode::Investigate && actionTimer <= 0.0f)
        playClip(sightingLevel == -1 ? "React_Noise" : "React_Surprise");
    if (now == AlertMode::NotOnAlert) {
        if (actionTimer <= 0.0f)
            playClip("Idle_Dismiss_Noise_01");
        speechCooldown = 0.0f;
        say("NEGATIVE_SEARCH_RESULT", world);
    } else {
        // The cooldown is zeroed so that recent speech cannot suppress the line for the new mode.
        speechCooldown = 0.0f;
        const char* line = nullptr;
        if (now > AlertMode::Investigate && old <= AlertMode::Investigate)
            line = "DEFINITE_SIGHTING";
        else if (now == AlertMode::Investigate && old <= AlertMode::Hunt)
            line = sightingLevel != -1                         ? "SURPRISE"
                   : tuningOf(world).behaviour.investigateRuns ? "RUN_TO_INVESTIGATE"
                                                               : "WALK_TO_INVESTIGATE";
        else if (now == AlertMode::Hunt && old > AlertMode::Investigate)
            line = "NEGATIVE_CHASE_RESULT";
        else if (now == AlertMode::Hunt && old == AlertMode::Investigate)
            line = "CURIOSITY_NO_RESULT";
        if (line)
            say(line, world);
    }
    // The next taunt comes 6 to 11 seconds later.
    tauntTimer = 6.0f + 5.0f * uniformOf(world);
}

void Hunter::updateTaunts(float dt, const HunterWorld& world) {
    speechCooldown = std::max(0.0f, speechCooldown - dt);
    // The death taunt plays at most once, because deathTauntDone is only set here.
    if (!world.player.alive && alertMode > AlertMode::Investigate && !deathTauntDone) {
        deathTauntDone = true;
        speechCooldown = 0.0f;
        say("TAUNT_PLAYER_DEATH", world);
        return;
    }
    tauntTimer -= dt;
    if (tauntTimer > 0.0f)
        return;
    switch (alertMode) {
    case AlertMode::NotOnAlert:
        // Mumbling happens when bit 31 of the generator's output is clear. The next attempt comes
        // 18 to 40 seconds later.
        if (world.rng && ((*world.rng)() & 0x80000000u) == 0)
            say("IDLE_MUMBLING", world);
        tauntTimer = 18.0f + 22.0f * uniformOf(world);
        return;
    case AlertMode::Hunt:
        // The safe zone taunt is used when the player is in the safe zone within searchRadius of
        // the hunter's feet.
        say(world.player.inSafeZone &&
                    Math::length(feet() - world.player.position) < tuningOf(world).behaviour.searchRadius
                ? "TAUNT_SAFEZONE"
                : "TAUNT_SEARCH",
            world);
        break;
    case AlertMode::Investigate:
        break;
    case AlertMode::Chase:
        say("TAUNT_CHASE", world);
        break;
    case AlertMode::Combat:
        say("TAUNT_SHORT", world);
        break;
    }
    tauntTimer = 6.0f + 5.0f * uniformOf(world);
}

void Hunter::say(const std::string& line, const HunterWorld& world) {
    // Lines are gated by a 2.5 second cooldown. The spoken key is the voice prefix followed by the
    // line name.
    if (voice.empty() || !speechEnabled || speechCooldown > 0.0f || !world.speak)
        return;
    world.speak(voice + line, eye(), 0.6f);
    speechCooldown = 2.5f;
}

void Hunter::sayContext(int32_t context, const HunterWorld& world) {
    // Ignores the cooldown but still starts it. For example, context 7 gives voice + "@7".
    if (voice.empty() || !speechEnabled || !world.speak)
        return;
    world.speak(voice + "@" + std::to_string(context), eye(), 0.6f);
    speechCooldown = 2.5f;
}

// Jumps straight to Combat and raises the level to at least the Combat lure value. This goes
// around AlertState and does not call onAlertModeChanged, so the route and speech are left
// unchanged.
void Hunter::alertTo(const Math::Vector3& point, const AiBehaviour& tuning) {
    alertLevelTimer = 0.0f;
    alertModeTimer = 0.0f;
    alertMode = AlertMode::Combat;
    alertLevel = std::max(alertLevel, tuning.alertLure[4]);
    targetPosition = point;
}

int32_t Hunter::canSeeBody(const Math::Vector3& body, float light, const HunterWorld& world) const {
    constexpr float kBodyRange = 18.0f;
    const TypeData& vision = tuningOf(world);
    const Math::Vector3 e = eye();
    // The body is viewed at a point 0.3 above its position, within a fixed range of 18.
    const Math::Vector3 d = body + Math::Vector3{0.0f, 0.3f, 0.0f} - e;
    SightSample sample;
    sample.distance = Math::length(d);
    sample.horizontalAngle = horizontalAngleOff(d, heading);
    sample.verticalAngle = std::atan2(std::fabs(d.y), std::max(std::hypot(d.x, d.z), 0.001f));
    sample.hardMode = world.difficulty == 1;
    sample.lightLevel = light;
    sample.faceLight = light;
    if (!(sample.distance < kBodyRange) || !sample.inViewCone(vision, kBodyRange))
        return -1;
    int clear = 0;
    // Three sight lines are cast at body height. For example, 2 clear lines give a visibleFraction
    // of about 0.67, and none clear returns -1 early.
    for (float raise : {0.15f, 0.3f, 0.45f})
        if (!world.collision || world.collision->lineOfSight(e, body + Math::Vector3{0.0f, raise, 0.0f}))
            ++clear;
    if (clear == 0)
        return -1;
    sample.visibleFraction = float(clear) / 3.0f;
    return sample.sightingLevel(vision, kBodyRange);
}

} // namespace Game
