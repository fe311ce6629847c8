/*
 * Runs one frame of the level. update moves clocks, input edges, movers, effects and the countdown
 * first, then refreshes the player copy and safe-zone state, runs triggers and scripts, moves
 * hunters and props through one world view built for the frame, and last gathers door pushers,
 * steps the doors and turns door events into sounds. The order matters: the view copies
 * playerSnapshot, so it is built after updateSafeZone, and doorPushers also stores this frame's
 * positions for next frame's velocities. The helpers below handle safe-zone events, body removal,
 * door pushers and door sounds.
 */
#include "Game/Runtime/level_runtime.h"

#include "Game/AI/node_graph.h"
#include "Game/Characters/character.h"
#include "Game/World/collision_world.h"

#include <algorithm>
#include <iostream>

namespace Game {

namespace {

constexpr float kSafeZoneNodeRadius = 2.0f;
constexpr float kPlayerPushMass = 65.0f;
constexpr float kHunterPushMass = 80.0f;
constexpr uint16_t kDoorHitsLimit = 32;
constexpr float kDoorBangStrength = 1000.0f;

} // namespace

void LevelRuntime::update(float dt, const PlayerSnapshot& snapshot) {
    clock += dt;
    screenMessages.tick(dt);
    closeQuietSoundSources();

    // A bit joins padPressed when it is set now but was not held last frame. With padHeld 0b01 and
    // bits 0b11, padPressed gains 0b10. The |= keeps earlier edges set until something clears the
    // field.
    const auto bits = static_cast<uint32_t>(snapshot.actionBits);
    padPressed |= bits & ~padHeld;
    padHeld = bits;

    updateMovers(dt);
    updateLightFlicker(dt);
    updateEffects(dt, snapshot);
    removeDecayedBodies();

    if (timerRunning && !cutsceneActive) {
        // The timer ends on the frame whose step would reach or pass zero. With 0.01 s left and dt
        // 0.016 it is set to exactly 0. OnTimerEnded then starts on each entity that has programs
        // and defines that handler. The timer does not advance during cutscenes.
        if (timerSeconds - dt <= 0.0f) {
            timerRunning = false;
            timerSeconds = 0.0f;
            timerEnded = true;
            for (const auto& [name, programs] : scripts.entityPrograms)
                if (!programs.empty() && scripts.hasHandler(name, "OnTimerEnded"))
                    scripts.startScript(name, "OnTimerEnded");
        } else {
            timerSeconds -= dt;
        }
    }
    // White noise fades by 2 units per second and never goes below 0.
    whiteNoise = std::max(0.0f, whiteNoise - 2.0f * dt);

    // The copy keeps last frame's safe-zone flag until the rule below has read it.
    const uint8_t wasInSafeZone = playerSnapshot.inSafeZone;
    playerSnapshot = snapshot;
    playerSnapshot.inSafeZone = wasInSafeZone;
    playerSnapshot.alive = playerHealth > 0.0f ? 1 : 0;
    // This runs after the copy above so that the safe-zone rule compares against last frame's
    // flag. It runs before the triggers and scripts, which then read this frame's light and flags.
    updateSafeZone();
    if (EntityRecord* player = entity(playerHandle))
        player->position = playerSnapshot.position;

    if (!cutsceneActive)
        updateTriggers(playerSnapshot);
    scripts.update(dt);

    updateScriptCamera(dt);
    updatePickups(dt);
    updateSavePoints();
    updateGasCanHalos();
    updateUseables(dt);

    // This single view serves thrown items, test switches, props, hunters and bodies alike. It
    // carries a copy of the player taken at this point.
    const HunterWorld view = world();
    updateThrownItems(dt, view);
    runEarlyTestSwitches(view);
    updatePhysicsProps(dt, view);
    runHunterTestSwitches(view);
    updateHunters(dt, view);
    if (!cutsceneActive) {
        updateDeadBodies(view);
        updateBodyBackup(view);
    }
    // The AI sounds gathered so far are dropped once the hunters and bodies have run.
    aiSounds.clear();
    separateActors(playerSnapshot);
    updateRadar(dt);
    for (const std::unique_ptr<Hunter>& hunter : hunters)
        if (hunter->state == HunterState::Dead && hunter->heldItemType)
            dropItem(*hunter);

    // This is called once per frame, before the doors step, because it also records the positions
    // from which next frame's velocities are measured.
    const std::vector<Doors::Pusher> pushers = doorPushers(dt);
    if (!cutsceneActive)
        runDoorTestSwitch();
    doors.update(dt, pushers);
    playDoorSounds();
    if (aiLog)
        writeAiTrace(dt);
}

// The player's light is compared with the threshold after raiseUnlessFlagged has run with the
// near-node test, which uses a node radius of 2.0. Safe-zone state changes become script events on
// the "player" entity.
void LevelRuntime::updateSafeZone() {
    const float threshold = safeZoneThreshold();
    const bool near =
        graph.isNearNodeBelow(nodeLight, playerSnapshot.position, threshold, kSafeZoneNodeRadius);
    const float light = raiseUnlessFlagged(playerSnapshot.light, near, threshold);
    playerSnapshot.light = light;
    const bool wasSafe = playerSnapshot.inSafeZone != 0;
    // A dead player is never safe. The light must be strictly below the threshold, so light equal
    // to the threshold counts as unsafe.
    const bool safe = playerSnapshot.alive && threshold > light;
    const char* handler = nullptr;
    if (safe) {
        playerSnapshot.inSafeZone = 1;
        // enteredSafeZone is 1 only on the first safe frame and 0 on every later one.
        playerSnapshot.enteredSafeZone = wasSafe ? 0 : 1;
        if (!wasSafe)
            handler = "OnEnteredSafeZone";
    } else {
        playerSnapshot.inSafeZone = 0;
        playerSnapshot.enteredSafeZone = 0;
        if (wasSafe)
            handler = "OnLeftSafeZone";
    }
    // The handler starts only when the player's script defines it. Otherwise the change passes
    // silently.
    if (handler && scripts.hasHandler("player", handler)) {
        scripts.startScript("player", handler);
        if (aiLog)
            std::cerr << "[script] player " << handler << "\n";
    }
}

// The list is compacted in place. Entries still in the future slide down, and due entries (time at
// or before the clock) take their hunter out of play. At clock 4, times [5, 2, 9] become [5, 9]. A
// due entry whose pointer matches no hunter is simply dropped.
void LevelRuntime::removeDecayedBodies() {
    size_t kept = 0;
    for (size_t i = 0; i < bodyRemovalTimes.size(); ++i) {
        const BodyRemoval entry = bodyRemovalTimes[i];
        if (entry.time > clock) {
            bodyRemovalTimes[kept++] = entry;
            continue;
        }
        for (const std::unique_ptr<Hunter>& hunter : hunters) {
            if (hunter.get() != entry.hunter)
                continue;
            takeOutOfPlay(*hunter);
        }
    }
    bodyRemovalTimes.resize(kept);
}

std::vector<Doors::Pusher> LevelRuntime::doorPushers(float dt) {
    // Without a collision world, the pushers use a radius of 0.5 and a centre height of 1.15.
    const float radius = collision ? collision->bodyRadius : 0.5f;
    const float height = collision ? collision->bodyCentreHeight : 1.15f;
    const auto velocity = [dt](const Math::Vector3& now, const Math::Vector3& before) {
        // A zero or negative dt gives a zero velocity, which avoids dividing by zero.
        return dt > 0.0f ? (now - before) * (1.0f / dt) : Math::Vector3{};
    };
    std::vector<Doors::Pusher> pushers;
    const Math::Vector3 player = playerSnapshot.position;
    if (playerSnapshot.alive)
        pushers.push_back({player + Math::Vector3{0.0f, height, 0.0f},
                           velocity(player, previousPlayerPosition), radius, kPlayerPushMass});
    // The stored position is updated even when the player is dead, so the next velocity spans only
    // one frame.
    previousPlayerPosition = player;
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        const Math::Vector3 ground = hunter->feet();
        const auto previous = previousHunterPositions.find(hunter.get());
        // A hunter pushes from its second frame on, because its first frame has no earlier
        // position. Dead hunters do not push, but their positions are still recorded.
        if (hunter->state != HunterState::Dead && previous != previousHunterPositions.end())
            pushers.push_back({ground + Math::Vector3{0.0f, height, 0.0f}, velocity(ground, previous->second),
                               radius, kHunterPushMass});
        previousHunterPositions[hunter.get()] = ground;
    }
    return pushers;
}

void LevelRuntime::playDoorSounds() {
    // std::exchange empties doors.events while the loop reads the old list. Every event is
    // recorded as an impact sound.
    for (const Doors::Event& event : std::exchange(doors.events, {})) {
        impactSounds.record(static_cast<int32_t>(event.door), static_cast<uint16_t>(event.code), event.value);
        // Events with code 32 and a value above 1000 also raise a DOOR_BANG noise for the AI, but
        // only when the door index is valid.
        if (event.code == kDoorHitsLimit && event.value > kDoorBangStrength && event.door >= 0 &&
            size_t(event.door) < doors.doors.size())
            emitAiSound("DOOR_BANG", doors.doors[size_t(event.door)].position);
    }
    for (const ImpactSounds::Event& contact : impactSounds.collect()) {
        if (contact.door < 0 || size_t(contact.door) >= doors.doors.size())
            continue;
        const Doors::Door& door = doors.doors[size_t(contact.door)];
        // Sliding doors take a fixed choice by code. Other doors choose from code, material and
        // strength, and a random number is drawn only in that case.
        const ImpactSounds::Choice choice =
            door.sliding ? ImpactSounds::special(contact.code)
                         : ImpactSounds::choose(contact.code, door.material, contact.strength,
                                                static_cast<uint32_t>(random()));
        // A negative sample or a volume that is not above zero, NaN included, plays nothing.
        if (choice.sample < 0 || !(choice.volume > 0.0f))
            continue;
        QueuedSound sound;
        // Sample 12 gives the sound name "#12".
        sound.name = "#";
        sound.name += std::to_string(choice.sample); // appending keeps g++ 12 from a false -Wrestrict
        // The sound sits 1 m above the door. A sliding door's sound moves along its slide axis by
        // its current offset.
        sound.position = door.position + Math::Vector3{0.0f, 1.0f, 0.0f};
        if (door.sliding)
            sound.position += door.slideAxis * door.slideOffset;
        sound.priority = 0.5f;
        sound.positional = 1;
        sound.range = choice.range;
        sound.volume = choice.volume;
        sound.attenuated = 1;
        soundQueue.push_back(std::move(sound)); // door sounds pass the queue's limit
        if (aiLog)
            std::cerr << "[door] " << door.name << " sound event 0x" << std::hex << contact.code << std::dec
                      << " value " << contact.strength << " -> sample " << choice.sample << " volume "
                      << choice.volume << "\n";
    }
}

} // namespace Game
