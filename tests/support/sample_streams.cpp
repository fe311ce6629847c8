/*
 * Writes the scripted stream file by building one 440 Hz tone channel at 44100 Hz in 1024-byte
 * blocks and passing it twice, as a stereo pair, to the path sampleScriptedStreamPath returns.
 */
#include "tests/support/sample_streams.h"

#include "tests/support/ima_adpcm_writer.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <vector>

namespace TestSupport {

const char* sampleScriptedStreamPath() {
    return "audio/PC/SCRIPTED/TRAIN/TRAIN1.RIB";
}

void writeSampleScriptedStreams(const std::filesystem::path& root) {
    constexpr uint32_t kBlock = 1024;
    const std::vector<uint8_t> channel = toneChannel(440.0, 44100, kBlock, 1);
    writeBytes(root / sampleScriptedStreamPath(), writeStreamFile({channel, channel}, kBlock));
}

} // namespace TestSupport
