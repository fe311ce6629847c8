// The three text files written from the executable's animation and speech tables.
#include "Game/Tables/exe_tables.h"

#include "Engine/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Game {

namespace {

// Virtual addresses (image base included, as ExeImage::at expects) of fixed tables in the
// executable, each paired with its entry count; every reader below gives no text at all when any
// one entry falls outside a section's raw data.
constexpr uint32_t kClipNames = 0x6851C0;
constexpr uint32_t kClipCount = 854;
constexpr uint32_t kBehaviours = 0x68F210;
constexpr uint32_t kBehaviourCount = 62;
constexpr uint32_t kDirectorLines = 0x6B2746;
constexpr uint32_t kDirectorLineCount = 153;
constexpr uint32_t kDirectorParts = 0x6B2692;
constexpr uint32_t kDirectorPartCount = 44;
constexpr uint32_t kSubtitles = 0x7C2D64;
constexpr uint32_t kHunterVoices = 0x6AF966;
constexpr uint32_t kVoiceCount = 49;
constexpr uint32_t kSlotCount = 59;
// The routine at kSpeechSwitch is compared byte by byte before hunter speech is read, and
// kSpecificHandlers starts eight 8-byte handler blocks that jump-table entries can land in.
constexpr uint32_t kSpeechSwitch = 0x412060;
constexpr uint32_t kSpecificHandlers = 0x412070;
constexpr uint32_t kSpeechJumpTable = 0x6704AC;
constexpr uint32_t kSpeechIdCount = 118;
// A first sample of this value marks a speech entry that is left out.
constexpr uint32_t kNoSpeech = 14099;
// A bound that the real tables stay far below: a speech context with more samples than this is no
// table of the supported build. With the text bound (ExeTables::kMaxSpeechTextBytes), it keeps a
// small crafted executable and sound list from making texts of gigabytes.
constexpr uint32_t kMaxSlotSamples = 256;

// Appends when the text stays within the bound; false otherwise, and `overLimit` (when given) is set.
bool appendBounded(std::string& text, const std::string& piece, bool* overLimit) {
    // The room left is computed as limit minus the clamped size, so it cannot go below zero, and
    // comparing the piece with it avoids the overflow that adding the two sizes could hit.
    // Example: with the text 3 bytes short of the limit, a 4-byte piece is refused and the text
    // stays unchanged.
    constexpr size_t limit = ExeTables::kMaxSpeechTextBytes;
    if (piece.size() > limit - std::min(text.size(), limit)) {
        if (overLimit)
            *overLimit = true;
        return false;
    }
    // Only reached when the whole piece fits, so the text never holds part of a piece.
    text += piece;
    return true;
}

// Little-endian reads with no bounds checks of their own; callers pass only pointers that at()
// returned for at least this many bytes.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Stops at the first NUL inside the `size` bytes; with none, all of them are kept, so a clip name
// that fills its 48-byte record stays whole.
std::string nulTerminated(const uint8_t* p, size_t size) {
    const auto* text = reinterpret_cast<const char*>(p);
    const void* nul = std::memchr(text, 0, size);
    return std::string(text, nul ? static_cast<const char*>(nul) - text : size);
}

// SFX_ + letter + digit + V + digit + _: the nine characters that open a voice's sample names.
bool hasVoicePrefix(const std::string& name) {
    // The size test comes first, so the reads of name[4] to name[8] stay inside the string.
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return name.size() >= 9 && name.compare(0, 4, "SFX_") == 0 && name[4] >= 'A' && name[4] <= 'Z' &&
           digit(name[5]) && name[6] == 'V' && digit(name[7]) && name[8] == '_';
}

} // namespace

// Clip records are 48 bytes of NUL-padded name; an empty name is skipped but still counts, so each
// written id is the record's position. Behaviour records are 24 bytes: a 32-bit first clip id, a
// float blend time at +4, then four 32-bit words written as read.
std::optional<std::string> ExeTables::pedAnimsText(const ExeImage& image) {
    std::string text = "# Ped clips and behaviours, read from the exe by the engine (Game/exe_tables).\n"
                       "# clip <id> <name>\n"
                       "# behaviour <BT id> <first clip id> <blend s> <once> <+0xc> <twin> <mask>\n";
    for (uint32_t j = 0; j < kClipCount; ++j) {
        const uint8_t* record = image.at(kClipNames + 48 * j, 48);
        if (!record)
            return std::nullopt;
        std::string name = nulTerminated(record, 48);
        if (!name.empty())
            text += "clip " + std::to_string(j) + " " + name + "\n";
    }
    for (uint32_t i = 0; i < kBehaviourCount; ++i) {
        const uint8_t* record = image.at(kBehaviours + 24 * i, 24);
        if (!record)
            return std::nullopt;
        float stored;
        std::memcpy(&stored, record + 4, 4);
        // Four decimals, so that a stored 0.2 is written 0.2 and not 0.200000003.
        const double blend = std::round(double(stored) * 10000.0) / 10000.0;
        // snprintf cuts the line at 160 bytes instead of writing past the buffer.
        char line[160];
        std::snprintf(line, sizeof line, "behaviour %d %u %g %u %u %u %u\n", static_cast<int>(i),
                      le32(record), blend, le32(record + 8), le32(record + 12), le32(record + 16),
                      le32(record + 20));
        text += line;
    }
    return text;
}

// Director lines are 153 four-byte records holding a first and a last sample index into sfxNames;
// a dropped record still uses up its id, so ids match table positions.
std::optional<std::string> ExeTables::directorSpeechText(const ExeImage& image,
                                                         const std::vector<std::string>& sfxNames,
                                                         bool* overLimit) {
    const size_t n = sfxNames.size();
    std::string text =
        "# Director speech (PlayDirectorSpeech), read from the exe by the engine (Game/exe_tables).\n"
        "# line <AISPEECH id> <first sample> <last sample>   (a range: one line picked at random)\n"
        "# parts <sample> <count>                            (a line made of consecutive samples)\n"
        "# subtitle <AISPEECH id> <key>                      (part n shows level text <key>A<n>)\n";
    for (uint32_t i = 0; i < kDirectorLineCount; ++i) {
        const uint8_t* record = image.at(kDirectorLines + 4 * i, 4);
        if (!record)
            return std::nullopt;
        const uint16_t first = le16(record), last = le16(record + 2);
        // Skipped rather than failed, since an index at or past n would read outside sfxNames.
        // Example: with a 5000-name list, a record whose last sample is 5000 is left out.
        if (first == kNoSpeech || first >= n || last >= n)
            continue;
        if (!appendBounded(text,
                           "line " + std::to_string(i) + " " + sfxNames[first] + " " + sfxNames[last] + "\n",
                           overLimit))
            return std::nullopt;
    }
    for (uint32_t k = 0; k < kDirectorPartCount; ++k) {
        // Part records lie 4 bytes apart but only 3 are read: a 16-bit sample index and a one-byte
        // count.
        const uint8_t* record = image.at(kDirectorParts + 4 * k, 3);
        if (!record)
            return std::nullopt;
        const uint16_t sample = le16(record);
        if (sample >= n)
            continue;
        if (!appendBounded(text, "parts " + sfxNames[sample] + " " + std::to_string(record[2]) + "\n",
                           overLimit))
            return std::nullopt;
    }
    // The subtitle list ends at its first empty key; a list that runs out of the file gives no text.
    for (uint64_t address = kSubtitles; address + 12 <= 0x100000000ull; address += 12) {
        const uint8_t* id = image.at(static_cast<uint32_t>(address), 4);
        const uint8_t* key = image.at(static_cast<uint32_t>(address + 4), 8);
        if (!id || !key)
            return std::nullopt;
        std::string name = nulTerminated(key, 8);
        if (name.empty())
            return text;
        text += "subtitle " + std::to_string(le32(id)) + " " + name + "\n";
    }
    // Reached only when no empty key turned up below 2^32, which counts as a list that never ends.
    return std::nullopt;
}

std::optional<std::string> ExeTables::hunterSpeechText(const ExeImage& image,
                                                       const std::vector<std::string>& sfxNames,
                                                       bool* overLimit) {
    // The hunter-speech routine: the speech id compared with 0x75, then a jump through the table.
    const uint8_t* routine = image.at(kSpeechSwitch, 16);
    const uint8_t* handlers = image.at(kSpecificHandlers, 64);
    if (!routine || !handlers)
        return std::nullopt;
    // Any byte that differs from these checks gives no text; byte 8 of the routine is not
    // compared.
    static const uint8_t kEntry[8] = {0x8B, 0x4C, 0x24, 0x04, 0x83, 0xF9, 0x75, 0x77};
    if (std::memcmp(routine, kEntry, 8) != 0 || routine[9] != 0xFF || routine[10] != 0x24 ||
        routine[11] != 0x8D || le32(routine + 12) != kSpeechJumpTable)
        return std::nullopt;
    // Block k must begin with 0xB8 followed by 0x20 + k (0x23 for block 3), which ties a block's
    // offset divided by 8 to the group number written below.
    for (uint32_t k = 0; k < 8; ++k)
        if (handlers[8 * k] != 0xB8 || handlers[8 * k + 1] != 0x20 + k)
            return std::nullopt;

    const size_t n = sfxNames.size();
    std::string text =
        "# Hunter speech, read from the exe by the engine (Game/exe_tables).\n"
        "# voice <VOICE id> <bank prefix>                (AISetEntityVoiceID ids, table order)\n"
        "# line <voice> <slot 0..58> <sample> ...         (the lines of one context; slot = context - 0x25)\n"
        "# specific <AISPEECH id> <0..7>                  (PlayHunterSpeech: SPECIFIC_SPEECH_n, slot 51 + "
        "n)\n";
    // A voice holds 59 slots of 4 bytes each, so voices lie 59 × 4 = 236 bytes apart.
    for (uint32_t v = 0; v < kVoiceCount; ++v) {
        std::string prefix, lines;
        for (uint32_t s = 0; s < kSlotCount; ++s) {
            const uint8_t* record = image.at(kHunterVoices + 236 * v + 4 * s, 4);
            if (!record)
                return std::nullopt;
            const uint16_t first = le16(record), last = le16(record + 2);
            // A reversed range is skipped here as well, because the loop below walks from first to
            // last.
            if (first == kNoSpeech || first >= n || last < first || last >= n)
                continue;
            // A range this wide fails the whole read instead of being skipped. Example: first 10
            // and last 265 differ by 255 and pass, while last 266 differs by 256 and fails.
            if (uint32_t(last - first) >= kMaxSlotSamples)
                return std::nullopt;
            if (!appendBounded(lines, "line " + std::to_string(v) + " " + std::to_string(s), overLimit))
                return std::nullopt;
            // sample is 32-bit, so the test against the 16-bit last still ends when last is 65535.
            for (uint32_t sample = first; sample <= last; ++sample)
                if (!appendBounded(lines, " " + sfxNames[sample], overLimit))
                    return std::nullopt;
            lines += "\n";
            // The prefix comes from the first slot whose first sample name has the voice pattern;
            // a voice with no such slot gets no voice line, though its line entries are still
            // written.
            if (prefix.empty() && hasVoicePrefix(sfxNames[first]))
                prefix = sfxNames[first].substr(0, 9);
        }
        if (!prefix.empty())
            text += "voice " + std::to_string(v) + " " + prefix + "\n";
        // A voice's lines are built apart and appended after its voice line, so each voice line
        // comes before the lines it heads.
        if (!appendBounded(text, lines, overLimit))
            return std::nullopt;
    }

    // One string per handler block, so the output lists block 0's ids first, then block 1's, each
    // group in id order.
    std::string groups[8];
    for (uint32_t c = 0; c < kSpeechIdCount; ++c) {
        const uint8_t* entry = image.at(kSpeechJumpTable + 4 * c, 4);
        if (!entry)
            return std::nullopt;
        // The 32-bit subtraction turns an address below the blocks into a huge value, so one test
        // drops targets on both sides. Example: kSpecificHandlers + 0x18 gives offset 24, group 3.
        const uint32_t offset = le32(entry) - kSpecificHandlers; // modulo 2^32: below the blocks is far away
        if (offset >= 64)
            continue;
        // A target inside the blocks but not at a block start fails the read.
        if (offset % 8 != 0)
            return std::nullopt;
        groups[offset / 8] += "specific " + std::to_string(c) + " " + std::to_string(offset / 8) + "\n";
    }
    for (const std::string& group : groups)
        text += group;
    return text;
}

// The file paths are directory + name, so the directory must end in a separator. Each file is
// truncated and written in binary, so its bytes match the text exactly; checking fail() after
// close() catches a failed open, write or flush, and the first file that fails stops the loop,
// leaving the earlier files written.
bool ExeTables::writeFiles(const ExeTables& tables, const std::string& directory) {
    std::error_code ec;
    std::filesystem::create_directories(Engine::pathFromUtf8(directory),
                                        ec); // an existing folder is the usual case
    const std::pair<const char*, const std::string*> files[] = {
        {"director_speech.txt", &tables.directorSpeech},
        {"hunter_speech.txt", &tables.hunterSpeech},
        {"ped_anims.txt", &tables.pedAnims}};
    for (const auto& [name, text] : files) {
        std::ofstream out(Engine::pathFromUtf8(directory + name),
                          std::ios::out | std::ios::binary | std::ios::trunc);
        out.write(text->data(), static_cast<std::streamsize>(text->size()));
        out.close();
        if (out.fail())
            return false;
    }
    return true;
}

} // namespace Game
