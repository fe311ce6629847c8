/*
 * Builds the sample's corona lamp as three pieces that a test places separately: the lamp's
 * instance record, its script program and the "EntityAnims" block. Only names tie them together:
 * "lamp03" for the entity and "Lever_Swing" for the clip that the script plays.
 */
#include "tests/support/sample_coronas.h"

#include <bit>
#include <cmath>

namespace TestSupport {

std::vector<InstRecordDesc> sampleCoronaInstances() {
    // The light words are 32-bit integers, so float values go in as their bit patterns.
    const auto bits = [](float f) { return std::bit_cast<int32_t>(f); };
    const auto& p = kSampleCoronaLampFile;
    // Words 0-6: a spot light (type 1, 60 degrees, 12 m, warm white, flag byte 1); word 11: flare
    // ghosts; word 13: size scale 1; word 14: brightness 255.
    return {
        {"lamp",
         "lamp03",
         {p[0], p[1], p[2]},
         {0, 0, 0, 1},
         "Light_Inst",
         {1, 60, 12, bits(1.0f), bits(0.85f), bits(0.6f), 1, 0, 0, 0, 0, 1, 0, bits(1.0f), bits(255.0f)}}};
}

QlsScriptChunk sampleCoronaProgram() {
    QlsScriptChunk lamp;
    lamp.name = lamp.entityName = "lamp03";
    lamp.source = "scriptmain lamp03;\n"
                  "entity lamp03 : et_name;\n"
                  "script OnCreate;\n"
                  "begin\n"
                  "  sleep(3000);\n"
                  "  entityplayanim('switch01', 'Lever_Swing', true);\n"
                  "end;\n"
                  "end\n";
    return lamp;
}

IfpWriter::Block sampleEntityAnimsBlock() {
    using namespace IfpWriter;
    Channel swing;
    swing.boneId = kSampleLeverBone;
    swing.kind = 0;
    for (int i = 0; i < 3; ++i) {
        // This is half of a ±30 degree angle in radians, which feeds the quaternion (sin, 0, 0,
        // cos). The keys swing to -30, then +30, then back to -30 degrees.
        const float half = (i == 1 ? 30.0f : -30.0f) * 3.14159265f / 360.0f;
        Key key;
        // Two steps of 1024 ticks fill the 1 s clip at 2048 ticks per second.
        key.delta = i == 0 ? 0 : 1024;
        key.rotation = {rotationValue(std::sin(half)), 0, 0, rotationValue(std::cos(half))};
        swing.keys.push_back(key);
    }
    return Block{"EntityAnims", std::nullopt, {Clip{"Lever_Swing", std::nullopt, 1.0f, {swing}, 0, 0}}};
}

} // namespace TestSupport
