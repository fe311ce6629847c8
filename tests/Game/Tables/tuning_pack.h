#pragma once

#include "Assets/qvpk_pack.h"
#include "Game/Tables/type_data.h"
#include "tests/support/qvpk_writer.h"
#include "tests/support/record_text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Tuning packs for the type-data tests: pack paths with RECORD text written by the test writer.
namespace TuningPack {

using Files = std::vector<std::pair<std::string, std::vector<TestSupport::TextRecord>>>;

inline const std::string kAi = "levels/global/data/aiTypeData.ini";
inline const std::string kSounds = "levels/global/data/AISounds.ini";
inline const std::string kWeapons = "levels/global/data/WeaponTypeData.ini";
inline const std::string kShots = "levels/global/data/ShotTypeData.ini";
inline const std::string kPhysics = "levels/global/data/physicsTypeData.ini";
inline const std::string kLevel = "Level07";
inline const std::string kEntityTypes = "levels/level07/entityTypeData.ini";

inline Assets::QvpkFile pack(const Files& files) {
    std::vector<TestSupport::PackedFile> packFiles;
    for (const auto& [path, records] : files)
        packFiles.push_back({path, TestSupport::writeRecordText(records)});
    auto parsed = Assets::QvpkFile::parse(TestSupport::writeQvpk(packFiles));
    EXPECT_TRUE(parsed.has_value());
    return parsed.has_value() ? std::move(parsed.value()) : Assets::QvpkFile{};
}

// Type data loaded from a pack of these files; the summary goes to `summary` when given.
inline Game::TypeData load(const Files& files, std::string* summary = nullptr) {
    Game::TypeData data;
    std::string line = data.load(pack(files), kLevel);
    if (summary)
        *summary = line;
    return data;
}

} // namespace TuningPack
