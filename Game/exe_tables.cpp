/*
 * Finding tables in a game root always fails with a null result and an error naming the root,
 * writeFiles always reports failure, and assign moves tables into the one shared instance, which
 * is built on first use.
 */
#include "Game/exe_tables.h"

namespace Game {

ExeTables::FindResult ExeTables::findInGameRoot(const std::string& gameRoot) {
    return {nullptr, "no game executable in " + gameRoot};
}

bool ExeTables::writeFiles(const ExeTables&, const std::string&) { return false; }

void ExeTables::assign(ExeTables&& tables) { instance() = std::move(tables); }

ExeTables& ExeTables::instance() {
    static ExeTables tables;
    return tables;
}

} // namespace Game
