/*
 * Builds the three parts of the sample level's radio: one instance record placing "radio01" at
 * kSampleRadioFile, a script chunk whose OnCreate drives the radio's audio slots, and a
 * single-clump model. The three are separate calls, so a test writes each into its own level file.
 */
#include "tests/support/sample_audio.h"

namespace TestSupport {

using namespace RwWriter;

std::vector<InstRecordDesc> sampleAudioInstances() {
    // The position is copied element by element from kSampleRadioFile, so the record and the
    // header's stated spot can't drift apart.
    return {{"radio",
             "radio01",
             {kSampleRadioFile[0], kSampleRadioFile[1], kSampleRadioFile[2]},
             {0, 0, 0, 1},
             "Base_Inst",
             {}}};
}

QlsScriptChunk sampleAudioProgram() {
    QlsScriptChunk radio;
    // Both fields hold the same text as the source's scriptmain and entity lines.
    radio.name = radio.entityName = "radio01";
    radio.source = "scriptmain radio01;\n"
                   "entity radio01 : et_name;\n"
                   "script OnCreate;\n"
                   "begin\n"
                   "  loadscriptaudioslot(0, 14054);\n"
                   "  loadscriptaudioslot(1, 14070);\n"
                   "  playscriptaudioslotoneshotfromentity('radio01', 0);\n"
                   "  playscriptaudioslotloopedfromentity('player', 1);\n"
                   "  playaudiooneshotfromentity('radio01', 14072, 100, 150);\n"
                   "  sleep(3000);\n"
                   "  endscriptaudioslotlooped(1);\n"
                   "end;\n"
                   "end\n";
    return radio;
}

// A box 0.4 m wide and 0.3 m tall, drawn with the crate's texture.
Bytes sampleAudioModels() {
    ClumpDesc radio;
    radio.frames[0].nodeName = "radio";
    GeometryDesc g;
    // Four corners in the z = 0 plane, x from -0.2 to 0.2 and y from 0 to 0.3, so the origin sits
    // at the bottom middle.
    g.positions = {{-0.2f, 0, 0}, {0.2f, 0, 0}, {0.2f, 0.3f, 0}, {-0.2f, 0.3f, 0}};
    g.normals.assign(4, {0, 0, 1});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles use material 0, the only entry, textured "crate".
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    g.materials = {{{255, 255, 255, 255}, "crate"}};
    radio.geometries = {g};
    radio.atomics = {{0, 0}};
    return clump(radio);
}

} // namespace TestSupport
