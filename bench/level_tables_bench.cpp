// The level's entity-type table and camera paths: loading 2,000 entity-type records beside parsing
// the same text (the reference), lookups by name and number, and sampling a smooth path.
#include "Assets/record_text.h"
#include "Game/Tables/camera_splines.h"
#include "Game/Tables/entity_types.h"

#include "side_by_side.h"

#include <cmath>
#include <string>

namespace {

constexpr int kRecords = 2000;
constexpr int kLookups = 1'000'000;

// Record i uses class i % 4 and slot i % 6, so the values repeat every 4 and every 6 records.
const char* const kClasses[] = {"EC_WEAPON", "EC_COLLECTABLE", "EC_RESPONDER", "EC_PROP"};
const char* const kSlots[] = {"BACK", "BELT_RIGHT", "BELT_LEFT", "BELT_REAR", "SPECIAL", ""};

// Entity-type records shaped like a level's: weapons with shells and executions, collectables,
// responders and props with keys the table does not read.
const std::string& entityText() {
    static const std::string text = [] {
        std::string out;
        for (int i = 0; i < kRecords; ++i) {
            const std::string n = std::to_string(i);
            // Lines end in CR LF, and each record ends with END.
            out += "RECORD Type_" + n + "\r\n";
            out += std::string("CLASS ") + kClasses[i % 4] + "\r\n";
            out += "COLLECTABLE_TYPE CT_ITEM_" + n + "\r\nMODEL type_model_" + n + "\r\n";
            out += std::string("HOLSTER_SLOT ") + kSlots[i % 6] + "\r\nWEAPON Weapon_" + n + "\r\n";
            out += "HOTSPOT_RADIUS 0.8f\r\nDISPLAY_SCALE 1.2\r\nHOLSTER_TRANSLATION 0.1, 0.2, 0.3\r\n";
            out += "HOLSTER_ROTATION 0, 0.7071, 0, 0.7071\r\nSHELL_MODEL shell\r\nSHELL_NUMBER 2\r\n";
            out += "SHELL_EJECT_POS 0.05, 0.1, 0\r\nSHELL_VELOCITY 0, 2, 1\r\nPHYSICS Crate\r\nSHADOW\r\n";
            out += "EXECUTE_TVP exec_" + n + "_1\r\nEXECUTE_BONE 3\r\nNEXT_EXECUTION\r\n";
            out += "EXECUTE_TVP exec_" + n + "_2\r\nEXECUTE_HEAD_SEVER_TIME 1.5\r\nEND\r\n";
        }
        return out;
    }();
    return text;
}

const Game::Script::ConstantTable& constants() {
    static const Game::Script::ConstantTable table = [] {
        Game::Script::ConstantTable out;
        for (int i = 0; i < kRecords; ++i)
            out["ct_item_" + std::to_string(i)] = 1000 + i;
        return out;
    }();
    return table;
}

void BM_EntityTypesLoad(benchmark::State& state) {
    for (auto _ : state) {
        Game::EntityTypes types;
        // Parsing happens inside the timed loop, so the difference from BM_RecordFileParse is the
        // cost of the load alone.
        types.load(Assets::RecordFile::parse(entityText()), constants());
        benchmark::DoNotOptimize(types.types().data());
    }
}
BENCHMARK(BM_EntityTypesLoad)->Unit(benchmark::kMillisecond);

void BM_RecordFileParse(benchmark::State& state) {
    for (auto _ : state) {
        Assets::RecordFile file = Assets::RecordFile::parse(entityText());
        benchmark::DoNotOptimize(file.records.data());
    }
}
BENCHMARK(BM_RecordFileParse)->Unit(benchmark::kMillisecond);

// 10^6 lookups, half by name (in another letter case) and half by number, over the loaded table.
void BM_EntityTypesFind(benchmark::State& state) {
    Game::EntityTypes types;
    types.load(Assets::RecordFile::parse(entityText()), constants());
    std::vector<std::string> names;
    for (int i = 0; i < kRecords; ++i)
        names.push_back("TYPE_" + std::to_string(i));
    for (auto _ : state) {
        size_t found = 0;
        for (int i = 0; i < kLookups / 2; ++i) {
            found += types.find(names[size_t(i % kRecords)]) != nullptr;
            // The numbers run from 1000 to 3099; the last 100 of them fall beyond the constants'
            // range of 1000 to 2999.
            found += types.findByNumber(1000 + i % (kRecords + 100)) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    // Each iteration makes 500,000 lookups of each kind, 1,000,000 in all.
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_EntityTypesFind)->Unit(benchmark::kMillisecond);

// Samples along a smooth 1,000-point path.
void BM_CameraSplinesSample(benchmark::State& state) {
    Game::CameraSplines::Path path;
    for (int i = 0; i < 1000; ++i)
        path.points.push_back({float(i), std::sin(i * 0.1f) * 3.0f, std::cos(i * 0.05f) * 2.0f});
    constexpr int kSamples = 100'000;
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kSamples; ++i)
            sum += Game::CameraSplines::sample(path, float(i) / kSamples).y;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CameraSplinesSample)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Only the load and parse benchmarks form a side-by-side pair.
    return Bench::runSideBySide(argc, argv, {{"BM_EntityTypesLoad", "BM_RecordFileParse"}});
}
