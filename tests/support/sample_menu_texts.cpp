/*
 * Supplies game-text entries for the menu pages and writes a German game-text file.
 * sampleMenuPageTexts returns pairs of key and UTF-16 text in a fixed order. writeSampleGermanText
 * takes the sample's game texts and replaces the text of the PLAY entry. It then encodes the list
 * with writeGxt and writes the bytes to the German file in one binary write.
 */
#include "tests/support/sample_menu_texts.h"

#include "tests/support/sample_root_readers.h"

#include <fstream>

namespace TestSupport {

// COMPLT and INPRO begin with a space. Several texts are shared by two keys, each kept under its
// own key: CONTMOD and CONTR both read Controls, DEFAULT and DEFSET both read Defaults, and AUDSET
// and AUDIO both read Audio.
std::vector<GxtEntry> sampleMenuPageTexts() {
    return {{"SCESEL", u"Select Scene"},
            {"LVL_CLO", u"Closed"},
            {"BONUSSC", u"Bonus"},
            {"NEWG", u"New Game"},
            {"SAVEG", u"Save Game"},
            {"EMPTY", u"Empty"},
            {"CRPT", u"Corrupt"},
            {"SCENE", u"Scene"},
            {"COMPLT", u" Complete"},
            {"INPRO", u" In Progress"},
            {"EASY", u"Easy"},
            {"NORMAL", u"Normal"},
            {"UPDS", u"~up~ ~down~ Select"},
            {"CONALC", u"~cross~ Load"},
            {"BACKWL", u"~triangle~ Back"},
            {"COASAC", u"~cross~ Save"},
            {"BWSTR", u"~triangle~ Skip"},
            {"DIFF", u"Difficulty"},
            {"CONTMOD", u"Controls"},
            {"INVERTY", u"Invert Y"},
            {"MOUSENX", u"Mouse X"},
            {"MOUSENY", u"Mouse Y"},
            {"REMAPC", u"Remap"},
            {"LANGUA", u"Language"},
            {"ENG", u"English"},
            {"FRA", u"French"},
            {"ITA", u"Italian"},
            {"GER", u"German"},
            {"ESP", u"Spanish"},
            {"AUDSET", u"Audio"},
            {"MUSVOL", u"Music"},
            {"SFXVOL", u"Effects"},
            {"SUBTIT", u"Subtitles"},
            {"VIDSET", u"Video"},
            {"NOISEFX", u"Noise"},
            {"CAMFX", u"Camera FX"},
            {"RATIO", u"Ratio"},
            {"WIDESC", u"Wide"},
            {"DETGAME", u"Detail"},
            {"DETSHAD", u"Shadows"},
            {"BRIGHTN", u"Brightness"},
            {"DEFAULT", u"Defaults"},
            {"CONTR", u"Controls"},
            {"AUDIO", u"Audio"},
            {"VIDEO", u"Video"},
            {"DEFSET", u"Defaults"},
            {"ICANCEL", u"Esc Cancel"},
            {"IOK", u"Enter OK"},
            {"EASYI", u"Fewer hunters"},
            {"NORMALI", u"More hunters"},
            {"BRSET1", u"Set the brightness"},
            {"BRSET2", u"so that the left square"},
            {"BRSET3", u"^"},
            {"BRSET4", u"is just visible"},
            {"BRINFO1", u"Left and right"},
            {"BRINFO2", u"change the"},
            {"BRINFO3", u"brightness"},
            {"BRINFO4", u"of the"},
            {"BRINFO5", u"picture"},
            {"DEFQUE", u"Restore all settings to their defaults? Key bindings stay as set"}};
}

void writeSampleGermanText(const std::filesystem::path& root) {
    std::vector<GxtEntry> texts = sampleGameTexts();
    // Every entry keyed PLAY is changed, so a repeated key would be changed each time. With no
    // PLAY entry the file is written with the sample's text unchanged.
    for (GxtEntry& entry : texts)
        if (entry.key == "PLAY")
            entry.text = u"Spielen";
    const std::vector<uint8_t> bytes = writeGxt(texts);
    // No folder is created here, so the file is only written when levels/GLOBAL/PC_TEXT already
    // exists below root.
    std::ofstream(root / "levels/GLOBAL/PC_TEXT/pc_game_ger.gxt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace TestSupport
