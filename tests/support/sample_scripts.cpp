#include "tests/support/sample_scripts.h"

#include "tests/support/qls_writer.h"
#include "tests/support/sample_props.h"
#include "tests/support/sample_world_objects.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace TestSupport {

std::string sampleLevelScript(const std::string& levelName) {
    std::string entity = levelName;
    std::transform(entity.begin(), entity.end(), entity.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const std::string head = "scriptmain " + entity + ";\nentity " + entity + " : et_level;\n";
    return head + // the level's own program
           "script OnCreate;\n"
           "begin\n"
           "  aiaddentity('hunter01');\n"
           "  aiaddleaderenemy('leader1', 'player');\n"
           "  aiaddsubpackforleader('leader1', 'guards');\n"
           "  aiaddhuntertoleadersubpack('leader1', 'guards', 'hunter01');\n"
           "  aidefinegoalgotonode('g_gate', 0, 1, 'gate', 1);\n"
           "  aiaddgoalforsubpack('leader1', 'guards', 'g_gate');\n"
           "  aisethunteridlepatrol('hunter01', 1, 3, 2000, 4000, 'patrol1');\n"
           "  aisetidlepatrolstop('hunter01', 'n24', 5.0, 0);\n"
           "end;\n"
           "end\n";
}

void writeSampleScripts(const std::filesystem::path& levelDir, const std::string& levelName) {
    QlsScriptChunk record;
    record.name = levelName;
    record.entityName = levelName;
    record.source = sampleLevelScript(levelName);
    std::vector<QlsScriptChunk> records{record};
    for (const QlsScriptChunk& program : sampleWorldObjectPrograms())
        records.push_back(program);
    records.push_back(sampleCrateProgram());
    const std::vector<uint8_t> bytes = qlsFile(records);
    std::filesystem::create_directories(levelDir / "scripts");
    std::ofstream(levelDir / "scripts" / (levelName + ".qls"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace TestSupport
