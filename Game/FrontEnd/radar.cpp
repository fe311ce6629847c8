#include "Game/FrontEnd/radar.h"

#include "Game/FrontEnd/hud.h"

namespace Game {

bool Radar::load(const Hud& hud) {
    disc = hud.art.find("radar");
    position = hud.art.find("mappos");
    direction = hud.art.find("mapdir");
    triangle = hud.art.find("maptri");
    noiseRing = hud.art.find("mapnoiseent");
    return disc && position && direction && triangle;
}

} // namespace Game
