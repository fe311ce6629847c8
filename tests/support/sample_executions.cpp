/*
 * Supplies the sample's execution content: the "Blade_(CT)" weapon record, the timed-vector-pairs
 * file holding the "blade_exec" camera block, the blade's model, and two tone files written to
 * disk. The record, the camera file and the model connect only through the names "Blade_(CT)" and
 * "blade_exec".
 */
#include "tests/support/sample_executions.h"

#include "tests/support/ima_adpcm_writer.h"

#include <cmath>
#include <fstream>

namespace TestSupport {

std::vector<TextRecord> sampleExecutionTypes() {
    // Each NEXT_EXECUTION line begins a group of EXECUTE_ settings, and both groups name
    // "blade_exec". The second group gives no head-sever time.
    return {{"Blade_(CT)",
             {{"CLASS", "EC_WEAPON"},
              {"MODEL", "Blade_(CT)"},
              {"COLLECTABLE_TYPE", "CT_SAMPLE_BLADE"},
              {"HOLSTER_SLOT", "BELT_REAR"},
              {"NEXT_EXECUTION"},
              {"EXECUTE_TVP", "blade_exec"},
              {"EXECUTE_HUNTER_WEAPON_DROP_TIME", "0.2"},
              {"EXECUTE_HEAD_SEVER_TIME", "0.8"},
              {"NEXT_EXECUTION"},
              {"EXECUTE_TVP", "blade_exec"},
              {"EXECUTE_HUNTER_WEAPON_DROP_TIME", "0.2"}}}};
}

PackedFile sampleExecutionCameras() {
    // Offsets right, forward, up from the player's spot: a look from the side, then from the front.
    return {"levels\\global\\tvp\\TimedVectorPairs.ini", "RECORD blade_exec\n"
                                                         "VECPAIR 0.8 2.0 0.5 1.6 0 0.5 1.2 0\n"
                                                         "VECPAIR@ 2.0 0.5 3.0 1.8 0 0.5 1.2 0\n"
                                                         "VECPAIR 3.0 -2.0 1.0 1.4 0 0.5 1.0 0\n"
                                                         "END\n"};
}

RwWriter::Bytes sampleExecutionModels() {
    using namespace RwWriter;
    ClumpDesc model;
    // The top frame carries the record's MODEL name.
    model.frames[0].nodeName = "Blade_(CT)";
    GeometryDesc g;
    // This is a 0.04 by 0.3 m upright quad in the z = 0 plane, facing +z.
    g.positions = {{0, 0, 0}, {0.04f, 0, 0}, {0.04f, 0.3f, 0}, {0, 0.3f, 0}};
    g.normals.assign(4, {0, 0, 1});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    g.materials = {{{200, 200, 210, 255}, "crate"}};
    model.geometries = {g};
    model.atomics = {{0, 0}};
    return clump(model);
}

void writeSampleExecutionSounds(const std::filesystem::path& root) {
    const std::filesystem::path folder = root / "audio" / "PC" / "EXECUTE" / "SHARD";
    std::filesystem::create_directories(folder);
    for (const auto& [name, hertz] : {std::pair{"SHARD1A.RIB", 330.0}, std::pair{"SHARD2A.RIB", 440.0}}) {
        // 22050 samples make half a second at 44100 Hz. For example, at 440 Hz, sample 100 is 6000
        // * sin(6.2689) = -85.5, which the cast truncates to -85.
        std::vector<int16_t> pcm(22050);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(6000.0 * std::sin(2.0 * M_PI * hertz * double(i) / 44100.0));
        const std::vector<uint8_t> bytes = encodeImaAdpcmBlocks(pcm, 1024);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

} // namespace TestSupport
