#include "Audio/audio_engine.h"
#include "Game/Session/game_session.h"
#include "Renderer/camera.h"

#include <cmath>

namespace Game {

void GameSession::updateListener() {
    if (!levelMode || !camera)
        return;
    const float yaw = testCamera ? debugCamera.yaw : motion.yaw;
    const Math::Vector3 forward{-std::sin(yaw), 0.0f, -std::cos(yaw)};
    audio.setListener(camera->position, forward, {0.0f, 1.0f, 0.0f});
}

void GameSession::updateMusic(float dt) {
    if (!runtime)
        return;
    if (!musicStarted) {
        // The music waits for the intro video to end.
        if (cutscene.playing())
            return;
        music.start(audio);
        musicStarted = true;
    }
    const MusicDanger danger = runtime->musicDanger();
    const AmbienceCommands ambience = runtime->musicAmbience(dt);
    music.update(audio, dt, danger.searching, danger.chasing, danger.nearest, ambience);
}

} // namespace Game
