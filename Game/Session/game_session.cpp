/*
 * Builds and tears down a play session and holds its small helpers: the control bindings, a
 * hunter's name lookup, a clip speed probe, the lighting modes and the fog override text parser.
 * The destructor hands the level's GPU resources back to the renderer before the members are
 * destroyed.
 */
#include "Game/Session/game_session.h"

#include "Engine/sdl_events.h"
#include "Game/World/asset_store.h"
#include "Renderer/camera.h"
#include "Renderer/vulkan_renderer.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace Game {

GameSession::GameSession(const StartupOptions& options, Renderer::VulkanRenderer& renderer,
                         Audio::AudioEngine& audio, AssetStore& assets)
    : options(options), renderer(renderer), audio(audio), assets(assets) {}

GameSession::~GameSession() {
    releaseMouse();
    music.stop(audio);
    cutscene.close(renderer, audio);
    // The level is unloaded only when its world came from the asset store.
    if (levelAssetsLoaded)
        assets.unloadLevel(scene, &renderer);
    renderer.releaseEntities(scene.entities);
    // Textures of the player, the runtime, gun effects and the model pack are freed one id at a
    // time.
    for (uint32_t id : player.textures.ids())
        renderer.releaseTexture(id);
    if (runtime)
        for (uint32_t id : runtime->textureIds())
            renderer.releaseTexture(id);
    for (uint32_t id : gunFx.textures.ids())
        renderer.releaseTexture(id);
    for (uint32_t id : packTextures.ids())
        renderer.releaseTexture(id);
}

Engine::InputBindings GameSession::bindings() {
    // Uses the settings' key table when settings exist, else the defaults copied from a fresh
    // GameSettings.
    return Engine::InputBindings(options.settings ? options.settings->keyBindings.data()
                                                  : m_defaultBindings.data());
}

// Finds the hunter by pointer among the runtime's entity records; a null hunter or no match gives
// an empty name.
std::string GameSession::entityName(const LevelRuntime& runtime, const Hunter* hunter) {
    if (!hunter)
        return {};
    for (const LevelRuntime::EntityRecord& entity : runtime.entities)
        if (entity.hunter == hunter)
            return entity.name;
    return {};
}

void GameSession::probeClipSpeed(const std::string& clip, float& speed) const {
    const float probed = player.clipRootSpeed(clip);
    if (std::isfinite(probed) && probed > 0.0f)
        speed = probed;
}

void GameSession::setLightingMode(int32_t mode) {
    lightingMode = mode;
    scene.lightingMode = static_cast<uint32_t>(mode);
    // Only the colour changes; the ambient's fourth value is kept.
    const auto ambient = [this](std::array<float, 3> colour) {
        scene.ambientColour = {colour[0], colour[1], colour[2], scene.ambientColour[3]};
    };
    const char* name = "?";
    // Modes 0 and 2 restore the level's ambient and leave the sun as it is. Modes 1 and 3 set a
    // fixed sun and ambient. Any other mode only stores the number and logs "?".
    switch (mode) {
    case 0:
    case 2:
        name = mode == 0 ? "original" : "mixed";
        ambient(levelAmbient);
        break;
    case 1:
        name = "midday";
        scene.sunDirection = {-0.2f, -1.0f, -0.4f};
        scene.sunColour = {1.0f, 0.95f, 0.8f};
        scene.sunIntensity = 4.0f;
        ambient({0.5f, 0.5f, 0.5f});
        break;
    case 3:
        name = "dynamic";
        scene.sunDirection = {0.35f, -1.0f, 0.25f};
        scene.sunColour = {0.45f, 0.55f, 0.8f};
        scene.sunIntensity = 0.8f;
        ambient({0.025f, 0.03f, 0.045f});
        break;
    default:
        break;
    }
    std::cerr << "session: lighting " << name << "\n";
}

bool parseFogOverride(const char* text, FogOverride& fog) {
    if (!text)
        return false;
    float fogNear = 0.0f;
    float fogFar = 0.0f;
    // For example, "20,150" gives near 20 and far 150. "150,20", non-finite values, or a single
    // number return false and leave fog unchanged.
    if (std::sscanf(text, "%f,%f", &fogNear, &fogFar) != 2)
        return false;
    if (!std::isfinite(fogNear) || !std::isfinite(fogFar) || !(fogFar > fogNear))
        return false;
    fog = {fogNear, fogFar};
    return true;
}

} // namespace Game
