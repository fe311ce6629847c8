/*
 * Controls lights that scripts switch and that flicker, and forwards weather queries. lightState
 * returns a state only for an entity whose instance is a level light, and creates it in
 * lightStates on first request. Each frame updateLightFlicker advances every state and sets its
 * light to the base intensity or to 0.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/World/level_world.h"
#include "Renderer/light.h"

#include <iostream>

namespace Game {

LevelRuntime::LightState* LevelRuntime::lightState(uint32_t handle) {
    const EntityRecord* record = entity(handle);
    // States are keyed by instance id, so every entity sharing an instance shares one state.
    if (!record || record->instanceId < 0 || !levelWorld || !levelWorld->findLight(record->instanceId))
        return nullptr;
    return &lightStates[record->instanceId];
}

void LevelRuntime::updateLightFlicker(float dt) {
    // The flicker states advance in milliseconds.
    const float ms = dt * 1000.0f;
    for (auto& [instanceId, state] : lightStates) {
        state.advance(ms, random);
        if (!levelWorld)
            continue;
        const LevelWorld::LightRecord* light = levelWorld->findLight(instanceId);
        if (light && light->light)
            light->light->intensity = state.on ? light->baseIntensity : 0.0f;
    }
}

float LevelRuntime::weatherWind() const {
    return Game::weatherWind(weather.name, shelter);
}

void LevelRuntime::forceWeather(int32_t type) {
    // Without a weather table, for example when the pack failed to load, scripts cannot change the
    // weather.
    if (!weatherTable)
        return;
    weather = weatherTable->weather(type);
    pendingWeather = weather;
    std::cerr << "[script] weather " << type << ": " << weather.describe() << "\n";
}

void LevelRuntime::switchLight(const Script::NativeCall& call, bool on) {
    const uint32_t handle = entityArgument(call.arg(0));
    LightState* state = lightState(handle);
    if (!state)
        return;
    // The light's intensity is written from this flag on the next updateLightFlicker.
    state->on = on;
    if (aiLog)
        std::cerr << "[light] " << entity(handle)->name << (on ? " on\n" : " off\n");
}

} // namespace Game
