/*
 * Writes the sample level's .qls script file. writeSampleScripts gathers the level program, the
 * player program and the other sample modules' programs in a fixed order, then writes them as one
 * file into the level's scripts folder. sampleLevelScript builds the level program's source text,
 * splicing in line blocks from the mover and HUD helpers and the name of the yard exit.
 * samplePlayerScript keeps a level variable that counts safe zones entered minus safe zones left.
 */
#include "tests/support/sample_scripts.h"

#include "tests/support/qls_writer.h"
#include "tests/support/sample_audio.h"
#include "tests/support/sample_coronas.h"
#include "tests/support/sample_entity_natives.h"
#include "tests/support/sample_gore.h"
#include "tests/support/sample_hud.h"
#include "tests/support/sample_items.h"
#include "tests/support/sample_level.h"
#include "tests/support/sample_natives.h"
#include "tests/support/sample_props.h"
#include "tests/support/sample_world_objects.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace TestSupport {

std::string sampleLevelScript(const std::string& levelName) {
    // The script's entity name is the level name in lower case, so "ABC" becomes "abc". The lambda
    // takes unsigned char so that bytes above 127 never reach tolower as negative values.
    std::string entity = levelName;
    std::transform(entity.begin(), entity.end(), entity.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const std::string head = "scriptmain " + entity + ";\nentity " + entity + " : et_level;\n";
    // head is a std::string, so each + appends. The adjacent literals between the helper calls
    // merge into single literals first.
    return head + // the level's own program
           "var roll : integer; cartspot : vec3d;\n"
           "script OnCreate;\n"
           "begin\n"
           // The player starts facing south, towards the crates, the lamps and the yard's exit.
           "  setplayerheading(0);\n"
           "  roll := randnum(6);\n"
           "  aiaddentity('hunter01');\n"
           "  aiaddleaderenemy('leader1', 'player');\n"
           "  aiaddsubpackforleader('leader1', 'guards');\n"
           "  aiaddhuntertoleadersubpack('leader1', 'guards', 'hunter01');\n"
           "  aidefinegoalgotonode('g_gate', 0, 1, 'gate', 1);\n"
           "  aiaddgoalforsubpack('leader1', 'guards', 'g_gate');\n"
           "  aisethunteridlepatrol('hunter01', 1, 3, 2000, 4000, 'patrol1');\n"
           "  aisetidlepatrolstop('hunter01', 'n24', 5.0, 0);\n"
           "  aiaddareaforsubpack('guards', 'yard');\n"
           "  aisubpackstayinterritory('leader1', 'guards', 1);\n"
           // Last, as it sleeps: the spot lamp flickers for ever, 5 s in the weather turns cloudy, and
           // from then on the level is completed once the player stands in the exit.
           "  setlightflicker('lamp01', -1, 200, 200, 0);\n" +
           sampleMoverLines() + // the cart goes 4 m along x
           sampleHudLines() +   // the greeting, the goal, the timer and crate01 on the radar
           "  sleep(5000);\n"
           "  forceweathertype(0);\n"
           "  while not insidetrigger('" +
           kSampleYardExit +
           "', 'player') do sleep(100);\n"
           "  setlevelcompleted();\n"
           "end;\n"
           "end\n";
}

std::string samplePlayerScript() {
    // hidden rises on each safe-zone entry and falls on each exit, so it holds the difference
    // between the two counts.
    return "scriptmain player;\nentity player : et_player;\n"
           "var hidden : level_var integer;\n"
           "script OnEnteredSafeZone;\nbegin hidden := hidden + 1; end;\n"
           "script OnLeftSafeZone;\nbegin hidden := hidden - 1; end;\n"
           "end\n";
}

void writeSampleScripts(const std::filesystem::path& levelDir, const std::string& levelName) {
    // The chunk's name and entity name keep the level name exactly as given, while its source
    // declares the lower-cased entity.
    QlsScriptChunk record;
    record.name = levelName;
    record.entityName = levelName;
    record.source = sampleLevelScript(levelName);
    QlsScriptChunk player;
    // The player chunk's name and entity name are the same.
    player.name = player.entityName = "player";
    player.source = samplePlayerScript();
    // The level program comes first and the player second. Every module program follows in the
    // order pushed below.
    std::vector<QlsScriptChunk> records{record, player};
    for (const QlsScriptChunk& program : sampleWorldObjectPrograms())
        records.push_back(program);
    records.push_back(sampleCrateProgram());
    records.push_back(sampleAudioProgram());
    records.push_back(sampleCoronaProgram());
    records.push_back(sampleGoreProgram());
    records.push_back(sampleNativesProgram());
    records.push_back(sampleEntityNativesProgram());
    records.push_back(sampleCutsceneProgram());
    records.push_back(sampleCutsceneZoneProgram());
    // All the chunks are encoded together into one byte image.
    const std::vector<uint8_t> bytes = qlsFile(records);
    // The folder must exist before the stream opens, otherwise nothing is written.
    std::filesystem::create_directories(levelDir / "scripts");
    // Binary mode keeps the encoded bytes unchanged, and the file is named after the level as
    // given, with the .qls extension.
    std::ofstream(levelDir / "scripts" / (levelName + ".qls"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace TestSupport
