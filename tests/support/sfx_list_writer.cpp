/*
 * Builds the sound list text and writes it to the fixed audio/PC/SFX location under a root folder.
 */
#include "tests/support/sfx_list_writer.h"

#include <fstream>

namespace TestSupport {

std::string sfxListText(const std::vector<std::string>& names) {
    // A blank line follows the title, so an empty names list yields only the title and two CRLF
    // pairs.
    std::string text = "Sample list\r\n\r\n";
    for (const std::string& name : names)
        text += "-- " + name + "\r\n";
    return text;
}

void writeSfxList(const std::filesystem::path& root, const std::vector<std::string>& names) {
    const std::filesystem::path folder = root / "audio" / "PC" / "SFX";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "sfx.lst", std::ios::binary) << sfxListText(names);
}

} // namespace TestSupport
