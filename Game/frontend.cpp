/*
 * Frontend::load ignores both paths and always reports success.
 */
#include "Game/frontend.h"

namespace Game {

bool Frontend::load(const std::string&, const std::string&) { return true; }

} // namespace Game
