#include "tests/support/sample_director.h"

#include "tests/support/gxt_writer.h"
#include "tests/support/pe_writer.h"
#include "tests/support/sample_hud.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace TestSupport {

void addSampleDirectorLine(ExeSample& exe) {
    // The kill sample must already be in sfxNames, because its position becomes the index; for
    // example, it is 3 when it is the fourth name.
    const auto sample = std::find(exe.sfxNames.begin(), exe.sfxNames.end(), kSampleKillSample);
    const auto index = static_cast<uint16_t>(sample - exe.sfxNames.begin());
    exe.directorLines[kSampleKillLine] = {index, index};
    exe.subtitles.push_back({kSampleKillLine, kSampleKillSubtitle});
}

void writeSampleLevelText(const std::filesystem::path& levelDir, const std::string& levelName) {
    // Only the .gxt name is lower-cased ("Yard" gives pc_yard.gxt); the .SUB file keeps the level
    // name as given.
    std::string lower = levelName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "DIRKT" plus "A" gives the keys "DIRKTA1" and "DIRKTA2".
    const std::string caption = std::string(kSampleKillSubtitle) + "A";
    const std::vector<uint8_t> text = writeGxt({
        {kSampleGoalKey, u"Walk into the green exit"},
        {kSampleIntroCues[0], u"~yellow~Welcome~color~ to the yard"},
        {kSampleIntroCues[1], u"Nobody leaves"},
        {caption + "1", u"That is one"},
        {caption + "2", u"Keep going"},
        {kSampleHudHelloKey, kSampleHudHelloText},
    });
    // This also creates levelDir itself, which the .SUB file below needs.
    std::filesystem::create_directories(levelDir / "pc_text");
    std::ofstream(levelDir / "pc_text" / ("pc_" + lower + ".gxt"), std::ios::binary)
        .write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size()));

    std::ofstream cues(levelDir / (levelName + "_n.SUB"));
    // The file holds a count line, then one "key start end" line per cue: "INTRO1 3 45" and
    // "INTRO2 30 80".
    cues << "2\n";
    for (int i = 0; i < 2; ++i)
        cues << kSampleIntroCues[i] << " " << kSampleIntroCueFrames[i][0] << " "
             << kSampleIntroCueFrames[i][1] << "\n";
}

} // namespace TestSupport
