/*
 * Builds the level's definition tables in order: the pack's entity type records, type data,
 * weather and camera splines, then the script constants, the entity types and the physics props.
 * Each missing piece is logged to stderr and the load goes on.
 */
#include "Game/Runtime/level_runtime.h"

#include "Assets/qvpk_pack.h"
#include "Assets/record_text.h"

#include <iostream>

namespace Game {

void LevelRuntime::load(const Setup& levelSetup) {
    // Stored first because the later steps read the pack path, level name, folder and constants
    // path from it.
    setup = levelSetup;
    // STAND-IN: of the level's load only the definition tables are built, in the load's order.
    Assets::RecordFile entityTypeRecords;
    auto pack = Assets::QvpkFile::load(setup.packPath);
    if (pack) {
        const std::string levelPath = "levels/" + setup.levelName + "/";
        if (auto text = pack.value().find(levelPath + "entityTypeData.ini"))
            entityTypeRecords = Assets::RecordFile::parse(*text);
        std::cerr << "runtime: " << typeData.load(pack.value(), setup.levelName) << "\n";
        weather = LevelWeather::load(pack.value(), setup.levelName, -1);
        std::cerr << "runtime: level setup: " << weather.describe() << "\n";
        if (auto splines = pack.value().find(levelPath + "spl/splines.ini"))
            if (cameraSplines.load(*splines, setup.levelFolder + "spl/splines.spl"))
                std::cerr << "runtime: camera splines " << cameraSplines.size() << "\n";
    } else {
        // Without a pack, entityTypeRecords stays empty, so the entity types below load from no
        // records.
        std::cerr << "runtime: no tuning pak (" << pack.error().message << "), shipped AI defaults\n";
    }

    // Constants come before entityTypes.load, which takes them along with the records.
    if (!Script::loadConstants(setup.constantsPath, constants))
        std::cerr << "runtime: script constants missing (" << setup.constantsPath << ")\n";
    entityTypes.load(entityTypeRecords, constants);
    loadPhysicsProps();
}

} // namespace Game
