#include "Assets/qvpk_pack.h"
#include "Assets/record_text.h"
#include "Game/Tables/type_data.h"
#include "side_by_side.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// A tuning pack with every file the type data reads: 1,000 weapon records (with their shot records)
// and 2,000 entity types, a third of them hunters and a third with physics. The pack's entries view
// their bytes, so the texts live beside it for as long as it does.
struct GeneratedPack {
    std::map<std::string, std::string> texts; // path -> file text
    Assets::QvpkFile pack;                    // entries view the texts above
};

static void generatePack(GeneratedPack& out, const std::string& level) {
    auto record = [](std::string& text, const std::string& name, const std::vector<std::string>& lines) {
        text += "RECORD " + name + "\r\n";
        for (const std::string& line : lines)
            text += "\t" + line + "\r\n";
        text += "END\r\n\r\n";
    };
    std::string ai, sounds, weapons, shots, physics, entities;
    record(ai, "vision_data",
           {"FRUSTUM_m, 25.0f", "SAFE_ZONE_%, 5", "FACE_LIGHT_%, low, 12", "LIGHT_bool, TRUE"});
    record(ai, "VOLUME_DISTANCES", {"very_low, 4", "low, 12", "medium, 25", "high, 50", "very_high, 150"});
    record(ai, "default", {"ALERT_LEVEL_DEGRADE, 18", "ACTION_TRANSITION, hunt, chase, low, medium"});
    record(sounds, "INTERESTING_SOUNDS",
           {"WALKING, very_low, medium, TRUE", "GUNSHOT, very_high, high, FALSE"});
    const char* classes[] = {"WC_MELEE", "WC_AMMO", "WC_MELEE_KICK", "WC_THROWING", "WC_EXPLODER"};
    for (int i = 0; i < 1000; ++i) {
        const std::string n = std::to_string(i);
        record(weapons, i % 5 == 1 && i < 10 ? "Glock" : "weapon" + n,
               {std::string("CLASS, ") + classes[i % 5], "SHOT_TYPE_1, shot" + n, "SHOT_TYPE_2, shot" + n,
                "COMBAT_DELAYS, 0.3, 0.5", "CLIP_AMMO, 17", "MELEE_CLASS, BLADE",
                "COMBO_PAUSES, 0, 0.5, 0.6"});
        record(shots, "shot" + n, {"DAMAGE, 12.5", "PLAYER_DAMAGE, 8", "SIZE, 1.1", "FLASH_FX, flash" + n});
    }
    for (int i = 0; i < 100; ++i)
        record(physics, "phys" + std::to_string(i),
               {"CLASS, PC_RIGID_CUBOID", "MASS, 20", "FRICTION_TYPE, PROPER_FRICTION", "BOUNCE, 0.2"});
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        std::vector<std::string> lines{"MODEL, model" + n, "SKIN_TEX, skin" + n + "a",
                                       "SKIN_TEX, skin" + n + "b"};
        if (i % 3 == 0)
            lines.insert(lines.end(), {"CLASS, EC_HUNTER", "HEAD, type" + std::to_string((i + 7) % 2000),
                                       "VOICE, police_medium", "HIT_POINTS, 80"});
        if (i % 3 == 1)
            lines.insert(lines.end(), {"PHYSICS, phys" + std::to_string(i % 100), "MATERIAL, MATERIAL_WOOD"});
        record(entities, "type" + n, lines);
    }
    out.texts = {
        {"levels/global/data/aiTypeData.ini", ai},
        {"levels/global/data/AISounds.ini", sounds},
        {"levels/global/data/WeaponTypeData.ini", weapons},
        {"levels/global/data/ShotTypeData.ini", shots},
        {"levels/global/data/physicsTypeData.ini", physics},
        {"levels/" + level + "/entityTypeData.ini", entities},
    };
    for (const auto& [path, text] : out.texts)
        out.pack.entries.push_back({Assets::normalizePackPath(path), path, text});
}

static const Assets::QvpkFile& pack() {
    // Filled in place: a copy of the pack would view the texts of the original.
    static GeneratedPack generated;
    static const bool filled = (generatePack(generated, "bench"), true);
    (void)filled;
    return generated.pack;
}

// The whole load: each file looked up and parsed, then its records read into the tables.
static void BM_TypeDataLoad(benchmark::State& state) {
    for (auto _ : state) {
        Game::TypeData data;
        std::string summary = data.load(pack(), "bench");
        benchmark::DoNotOptimize(summary.data());
    }
}
BENCHMARK(BM_TypeDataLoad)->Unit(benchmark::kMillisecond);

// Reference: parsing the same texts as RECORD files and nothing else.
static void BM_RecordFileParse(benchmark::State& state) {
    for (auto _ : state)
        for (const Assets::QvpkFile::Entry& entry : pack().entries) {
            Assets::RecordFile file = Assets::RecordFile::parse(std::string(entry.data));
            benchmark::DoNotOptimize(file.records.data());
        }
}
BENCHMARK(BM_RecordFileParse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_TypeDataLoad", "BM_RecordFileParse"}});
}
