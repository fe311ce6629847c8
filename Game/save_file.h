#pragma once

// STAND-IN for the base-game save file.
namespace Game {

class SaveFile {};

} // namespace Game
