/*
 * Writes the sample's effects. writeSampleEffects puts the "SampleSparks" fountain and its
 * "fx_spark" texture into levels/GLOBAL/SFX. sampleParticleRecords returns the record-style
 * "SampleStreak" as a file for the tuning pack. The effect file takes its effect name from
 * sampleEffectName, so callers can use the same function to find it.
 */
#include "tests/support/sample_effects.h"

#include "tests/support/fxp_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/rw_writer.h"

#include <fstream>

namespace fs = std::filesystem;

namespace TestSupport {

const char* sampleEffectName() {
    return "SampleSparks";
}

void writeSampleEffects(const fs::path& root) {
    const fs::path folder = root / "levels" / "GLOBAL" / "SFX";
    fs::create_directories(folder);

    // A fountain of additive sparks rising from the effect's origin (the base game's z is up).
    FxpEmitter sparks{"fountain", "fx_spark", 2, {}, {}};
    // Each track lists time and value pairs. The sparks have rate 80, a life of 1.2, an angle of
    // up to 30 and a speed of 1.5. A z force of -1 pulls them back down, since z is up. Their size
    // shrinks from 0.35 at time 0 to 0.15 at time 1.
    sparks.tracks = {
        {"EMRATE", "RATE", false, {{0, 80}}},     {"EMLIFE", "LIFE", false, {{0, 1.2f}}},
        {"EMANGLE", "MAX", false, {{0, 30}}},     {"EMSPEED", "SPEED", false, {{0, 1.5f}}},
        {"FORCE", "FORCEZ", false, {{0, -1.0f}}}, {"SIZE", "SIZEX", false, {{0, 0.35f}, {1, 0.15f}}}};
    std::ofstream(folder / "qv_fx_pc.fxp", std::ios::binary)
        << writeEffectFile({{sampleEffectName(), 2.0f, 2, 60.0f, {sparks}}});

    RwWriter::NativeTexture spark;
    spark.name = "fx_spark";
    spark.width = spark.height = 2;
    // The 16 bytes are four 4-byte pixels for the 2 by 2 image, each (255, 0, 255, 255).
    spark.levels = {RwWriter::Bytes{255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255}};
    const RwWriter::Bytes txd = RwWriter::texDictionary({spark}, 1);
    std::ofstream(folder / "qv_fx_pc.txd", std::ios::binary)
        .write(reinterpret_cast<const char*>(txd.data()), std::streamsize(txd.size()));
}

PackedFile sampleParticleRecords() {
    // The first field is the file's name inside the pack, written with backslashes.
    return {"levels\\global\\data\\ParticleEffects.INI",
            writeRecordText({{"SampleStreak",
                              {{"STREAK"},
                               {"MIN_CREATION_DELAY", "0.1"},
                               {"SPEED", "4"},
                               {"DIRECTION", "0", "1", "0"},
                               {"MIN_TIME", "0.5"},
                               {"MAX_TIME", "1"},
                               {"WIDTH", "0.3"},
                               {"RGBA_START", "255", "200", "80", "255"},
                               {"DESTBLEND", "BLENDONE"}}}})};
}

} // namespace TestSupport
