// STAND-IN for the HUD's drawing until the HUD arrives: the HUD frame, the radar and the on-screen
// messages append nothing yet; the session composes the frame around them.
#include "Game/FrontEnd/hud.h"
#include "Game/FrontEnd/radar.h"
#include "Game/Runtime/screen_messages.h"

namespace Game {

void Hud::build(std::vector<Renderer::UiQuad>&, const HudState&, double) const {}

void Radar::draw(std::vector<Renderer::UiQuad>&, const RadarView&) const {}

} // namespace Game
