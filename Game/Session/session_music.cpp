#include "Audio/audio_engine.h"
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::updateMusic(float dt) {
    if (!runtime)
        return;
    if (!musicStarted) {
        // The music waits for the intro video to end.
        if (cutscene.playing())
            return;
        music.start(audio);
        musicStarted = true;
        return;
    }
    const MusicDanger danger = runtime->musicDanger();
    const AmbienceCommands ambience = runtime->musicAmbience(dt);
    music.update(audio, dt, danger.searching, danger.chasing, danger.nearest, ambience);
}

} // namespace Game
