#include "Game/Runtime/level_runtime.h"

#include "Assets/qvpk_pack.h"

#include <iostream>

namespace Game {

void LevelRuntime::load(const Setup& levelSetup) {
    setup = levelSetup;
    // STAND-IN: of the level's load only the tuning pack's type data is built.
    auto pack = Assets::QvpkFile::load(setup.packPath);
    if (!pack) {
        std::cerr << "runtime: no tuning pak (" << pack.error().message << "), shipped AI defaults\n";
        return;
    }
    std::cerr << "runtime: " << typeData.load(pack.value(), setup.levelName) << "\n";
}

} // namespace Game
