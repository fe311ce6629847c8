#include "Game/FrontEnd/hud.h"

#include "Assets/txd_reader.h"

#include <utility>

namespace Game {

namespace {

constexpr std::array<const char*, Hud::kActionIcons> kActionIconNames = {
    "mansquashen", "mandrop",     "manFollow", "manStop", "manpickup",
    "manUse",      "mansquashst", "manpickup", "manKick"};

} // namespace

bool Hud::loadArt(std::vector<Assets::TxdImage> pictures) {
    art.add(std::move(pictures));
    sneakIcon = art.find("mansneak");
    runIcon = art.find("manrun");
    actionBackdrop = art.find("mantri");
    for (size_t i = 0; i < kActionIcons; ++i)
        actionIcons[i] = art.find(kActionIconNames[i]);
    barFrame = art.find("hs_bar");
    barFill = art.find("hs_barfill");
    return sneakIcon && runIcon;
}

} // namespace Game
