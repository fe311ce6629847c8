#include "Game/Session/game_session.h"

namespace Game {

// STAND-IN: what the runtime asks of the player's side is taken each frame so that nothing piles
// up; the sounds, speech, blows, shots and moves are played by the session that replaces this one.
void GameSession::takeRuntimeRequests() {
    runtime->takeSoundRequests();
    runtime->takeDirectorSpeech();
    runtime->takeGrabbingHunter();
    runtime->takeMeleeHitSource();
    runtime->takeMeleeHitReaction();
    runtime->takeShotAtPlayer();
    runtime->takeBlockReaction();
    runtime->takePlayerTeleport();
    runtime->takePlayerHeading();
    runtime->pushAway.pending = false;
    runtime->radarNoises.clear();
    runtime->pendingKills = 0;
    if (runtime->pendingWeather) {
        applyWeatherFog(*runtime->pendingWeather);
        runtime->pendingWeather.reset();
    }
}

void GameSession::applyWeatherFog(const LevelWeather& weather) {
    scene.fogColour = {weather.skyColour[0], weather.skyColour[1], weather.skyColour[2]};
    scene.fogEnabled = weather.fogOn;
    scene.fogNear = weather.fogStart;
    scene.fogFar = weather.farClip;
}

} // namespace Game
