/*
 * LevelRuntime fills a HunterWorld's callback slots with lambdas bound to itself, so hunters reach
 * the level's state only through these calls, and the view must not outlive the runtime.
 * runHunterHandler does the kill and body-removal bookkeeping for OnDeath before starting any
 * handler script. randomRange turns one draw of the runtime's generator into a float.
 */
#include "Assets/record_text.h"
#include "Game/Runtime/hunter_view_queries.h"
#include "Game/Runtime/level_runtime.h"

#include <algorithm>
#include <cstring>

namespace Game {

void LevelRuntime::addWorldCallbacks(HunterWorld& view) {
    view.runScript = [this](const std::string& entityName, const char* handler) {
        runHunterHandler(entityName, handler);
    };
    view.grabPlayer = [this](Hunter& hunter) {
        // Only one hunter can hold the player at a time: the call fails while grabbingHunter is
        // set or the player is dead.
        if (grabbingHunter || !playerSnapshot.alive)
            return false;
        grabbingHunter = &hunter;
        return true;
    };
    view.speak = [this](const std::string& text, const Math::Vector3& position, float priority) {
        hunterSpeak(text, position, priority);
    };
    view.soundEvent = [this](int kind, unsigned short code, float value, const Math::Vector3& position) {
        if (!cutsceneActive)
            queueSoundEvent(kind, code, value, position, nullptr);
    };
    view.otherHunterEngaged = [this](const Hunter& asker) {
        return Game::otherHunterEngaged(hunters, asker);
    };
    view.entityPosition = [this](const std::string& name) { return currentPosition(findEntity(name)); };
    view.huntersAtPlayer = [this](const Hunter& asker) {
        return Game::huntersAtPlayer(hunters, asker, clock);
    };
    view.spotTaken = [this](const Hunter& asker, const Math::Vector3& point, float radius) {
        return Game::spotTaken(hunters, playerSnapshot, asker, point, radius);
    };
    view.nearestHunter = [this](const Hunter& asker, float radius) {
        return Game::nearestHunter(hunters, asker, radius);
    };
    view.boundaryNode = [this](const Hunter& asker) {
        return Game::boundaryNode(asker, director, graph, playerSnapshot.position, clock, boundaryCaches);
    };
    view.nearestEnemy = [this](const Hunter& asker, bool inSight) {
        // The collision world is copied into collisionView on every call; without one, null is
        // passed and sight goes untested.
        collisionView.world = collision;
        return Game::nearestEnemy(hunters, director, collision ? &collisionView : nullptr,
                                  typeData.frustumRange, asker, inSight);
    };
}

void LevelRuntime::runHunterHandler(const std::string& entityName, const char* handler) {
    if (!handler)
        return;
    if (std::strcmp(handler, "OnDeath") == 0) {
        const Hunter* dead = nullptr;
        for (const auto& hunter : hunters)
            if (Assets::iequals(hunter->name, entityName)) {
                dead = hunter.get();
                break;
            }
        // Executions and hunters killed by other hunters are not the player's kills.
        if (!dead || (!dead->executedFlag && !dead->killedByHunter))
            ++pendingKills;
        if (dead && decayInstantly.contains(dead)) {
            auto entry = std::find_if(bodyRemovalTimes.begin(), bodyRemovalTimes.end(),
                                      [&](const BodyRemoval& removal) { return removal.hunter == dead; });
            if (entry == bodyRemovalTimes.end())
                entry = bodyRemovalTimes.insert(entry, {const_cast<Hunter*>(dead), 0.0f});
            // The body goes 2 s after now; a repeated OnDeath moves an existing entry's time
            // instead of adding a second one.
            entry->time = clock + 2.0f;
        }
    }
    scripts.startScript(entityName, handler);
}

float LevelRuntime::randomRange(float a, float b) {
    // For a 32-bit draw the shift keeps the top 11 bits, so k lies in 0..2047 and both ends are
    // reachable: k 0 gives a and 2047 gives b.
    const uint32_t k = random() >> 21;
    return a + float(k) * (b - a) / 2047.0f;
}

} // namespace Game
