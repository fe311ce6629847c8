/*
 * Copies the level weather's sky colour, fog switch, fog start and far clip into the scene's fog
 * settings.
 */
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::applyWeatherFog(const LevelWeather& weather) {
    scene.fogColour = {weather.skyColour[0], weather.skyColour[1], weather.skyColour[2]};
    scene.fogEnabled = weather.fogOn;
    scene.fogNear = weather.fogStart;
    scene.fogFar = weather.farClip;
}

} // namespace Game
