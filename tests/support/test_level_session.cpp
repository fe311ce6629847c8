/*
 * Runs the test level headlessly: the constructor swaps in tables naming tuning.pak and fills the
 * startup options from the level root, load writes the files once and builds a fresh session while
 * capturing std::cerr, and the destructor puts the saved tables back.
 */
#include "tests/support/test_level_session.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace TestSupport {

TestLevelSession::TestLevelSession() {
    Game::ExeTables tables = m_savedTables;
    tables.tuningPackPath = "tuning.pak";
    Game::ExeTables::assign(std::move(tables));
    options.gameRoot = level.root.str();
    options.width = 640;
    options.height = 480;
    options.character = level.root.str() + "levels/GLOBAL/rig.dff";
    options.scriptConstants = level.root.str() + "constants.txt";
    options.pedAnims = level.root.str() + "ped_anims.txt";
    options.directorSpeech = level.root.str() + "director_speech.txt";
}

TestLevelSession::~TestLevelSession() {
    // The session goes first, while the tables it was built with are still in place.
    session.reset();
    Game::ExeTables::assign(Game::ExeTables(m_savedTables));
}

std::string TestLevelSession::load(const Game::SessionStart& setup) {
    if (!m_written) {
        level.writeFiles();
        writePlayerRigModel(level.root.path() / "levels" / "GLOBAL" / "rig.dff");
        const std::vector<uint8_t> anims = playerRigAnimations(clips);
        std::ofstream(level.root.path() / "levels" / TestLevel::kName / "allanims.ifp", std::ios::binary)
            .write(reinterpret_cast<const char*>(anims.data()), static_cast<std::streamsize>(anims.size()));
        m_written = true;
    }
    // The previous session is destroyed before the new one is built, so two never exist at once.
    session.reset();
    std::ostringstream text;
    std::streambuf* old = std::cerr.rdbuf(text.rdbuf());
    session = std::make_unique<Game::GameSession>(options, renderer, audio, assets);
    session->load(setup);
    std::cerr.rdbuf(old);
    return text.str();
}

std::string TestLevelSession::linesOf(const std::string& log, const std::string& prefix) {
    std::string kept;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            kept += line + "\n";
    return kept;
}

} // namespace TestSupport
