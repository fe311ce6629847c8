// The screen values the session sets on its scene each frame: the cut-scene and execution looks, the
// screen flash, the brightness and the fade to black once the level is complete.
#include "Game/Saves/options_block.h"
#include "Game/Session/game_session.h"

#include <algorithm>
#include <iostream>

namespace Game {

namespace {

constexpr float kFadeSeconds = 1.5f;
constexpr float kFlashFall = 2.0f; // per second
constexpr std::array<float, 2> kEffectPair{0.5f, 0.6f};

} // namespace

void GameSession::updateLevelComplete(float dt) {
    Renderer::CompositeParams& screen = scene.composite;
    screen = {};
    screen.effects[4] = static_cast<float>(clock);
    screen.brightness = 1.2f - static_cast<float>(options.optionsBlock[OptionWord::Brightness]) / 20.0f;
    if (!runtime)
        return;
    const LevelRuntime& level = *runtime;

    float strength = 0.0f;
    std::array<float, 2> pair{};
    if (level.cutsceneActive) {
        if (level.cutsceneEffects[0])
            pair = kEffectPair;
        if (level.cutsceneEffects[1])
            strength = 0.6f;
    }
    executionFlash = std::max(0.0f, executionFlash - kFlashFall * dt);
    if (actions.executing) {
        strength = 0.4f;
        pair = kEffectPair;
    }
    screen.effects[1] = options.optionsBlock[OptionWord::ScreenNoise] != 0
                            ? std::max(executionFlash, level.whiteNoise)
                            : 0.0f;
    if (options.optionsBlock[OptionWord::CameraEffects] == 0) {
        strength = 0.0f;
        pair = {};
    }
    screen.effects[0] = strength;
    screen.effects[2] = pair[0];
    screen.effects[3] = pair[1];

    if (level.levelCompleted) {
        if (levelCompleteFade < 0.0f) {
            levelCompleteFade = 0.0f;
            std::cerr << "session: level complete, fading out\n";
        }
        levelCompleteFade += dt;
        screen.fadeAmount = std::min(levelCompleteFade / kFadeSeconds, 1.0f);
    }
}

} // namespace Game
