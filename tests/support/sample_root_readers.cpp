#include "tests/support/sample_root_readers.h"

#include "tests/support/ai_graph_fixture.h"
#include "tests/support/grf_writer.h"
#include "tests/support/gxt_writer.h"
#include "tests/support/mat_bin_writer.h"
#include "tests/support/qvpk_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/sfx_bank_writer.h"

#include <cmath>
#include <fstream>

namespace fs = std::filesystem;

namespace TestSupport {

namespace {

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A short 16-bit mono tone.
std::vector<uint8_t> tone(double hertz, int sampleRate, int samples) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < samples; ++i) {
        const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hertz * i / sampleRate));
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

} // namespace

const char* sampleTuningPackPath() {
    return "Data/Tune.Pak";
}

void writeSampleReaderData(const fs::path& root, const char* levelName) {
    const std::string aiTypes = writeRecordText(
        {{"vision_data", {{"RANGE", "20.0f"}, {"ANGLE", "60"}}}, {"hearing_data", {{"RANGE", "15.0"}}}});
    writeFile(root / sampleTuningPackPath(),
              writeQvpk({{"levels\\global\\data\\aiTypeData.ini", aiTypes},
                         {"levels\\global\\data\\AISounds.ini",
                          writeRecordText({{"sounds", {{"VOLUME", "1.0"}}}})}}));

    writeFile(root / "levels/GLOBAL/PC_TEXT/pc_game.gxt",
              writeGxt({{"LVL_1", u"Sample Scene"}, {"MENU_OK", u"OK"}, {"ITEM_1", u"Crowbar"}}));

    writeSfxBank(root / "audio/PC/SFX", {{"SFX_WEAPON_BULLET_RICOCHET_WOOD", tone(440, 22050, 1102), 22050},
                                         {"SFX_WEAPON_BULLET_IMPACT_METAL", tone(880, 22050, 1102), 22050}});

    std::vector<std::vector<std::string>> materials(4);
    materials[1] = {"brick", "concrete"};
    materials[2] = {"wood"};
    materials[3] = {"metal_plate"};
    writeFile(root / "levels/GLOBAL/DATA/mat.bin", writeMatBin(materials));

    writeFile(root / "levels" / levelName / "mapAI.grf", writeSampleGraph());
}

std::vector<uint8_t> writeSampleGraph() {
    // Node n = 5r + c at file (-8 + 4c, -8 + 4r, 0): rows 0-2 are the yard, rows 3-4 the hall.
    std::vector<GrfNodeSpec> nodes = gridNodes(5, 4.0f, -8.0f, -8.0f);
    for (int n = 15; n < 25; ++n)
        nodes[size_t(n)].area = 1;
    nodes[10].secondName = "gate"; // 1.5 m inside the door at file (-9.5, 0, 0)
    return writeGrf(nodes, {{"patrol1", {0, 4, 24, 20}}}, {"yard", "hall"});
}

} // namespace TestSupport
