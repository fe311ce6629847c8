// STAND-IN for the HUD's drawing until the HUD arrives: the HUD frame, the radar, the inventory display
// and the on-screen messages append nothing yet; the session composes the frame around them.
#include "Game/FrontEnd/hud.h"
#include "Game/FrontEnd/inventory_hud.h"
#include "Game/FrontEnd/radar.h"
#include "Game/Runtime/screen_messages.h"

namespace Game {

void InventoryHud::draw(std::vector<Renderer::UiQuad>&, const BitmapFont&, const InventoryView&) const {}

// Keeps the number; the message's text and timing arrive with the HUD.
void InventoryHud::pickupText(int32_t itemNumber) {
    pickupNumber = itemNumber;
}


} // namespace Game
