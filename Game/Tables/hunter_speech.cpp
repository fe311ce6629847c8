/*
 * Reads the hunter speech text into maps and picks samples from them. load parses "line", "voice"
 * and "specific" lines into entries, lineNames, voices and specific, adding to whatever earlier
 * loads left, since nothing is cleared. The lookups read those maps. pickLine draws a name from
 * one entry. Its usedMask makes lists of up to 16 names go through every name before any repeats.
 * The ten-element recent ring holds back a voice-bank sample for 60 s after it plays.
 */
#include "Game/Tables/hunter_speech.h"
#include "Engine/paths.h"

#include "Engine/utf8.h"

#include <climits>
#include <fstream>
#include <optional>
#include <sstream>

namespace Game {

namespace {

// voice * 59 + slot, when it fits the table's key.
std::optional<int> entryKey(int64_t voice, int64_t slot) {
    // Both operands are 64-bit, so the product cannot overflow before the range check; voice 2,
    // slot 5 gives 2 * 59 + 5 = 123.
    const int64_t entry = voice * HunterSpeech::kSlotsPerVoice + slot;
    if (entry < INT_MIN || entry > INT_MAX)
        return std::nullopt;
    return static_cast<int>(entry);
}

// A sample name without a trailing "_" and digits.
std::string lineNameOf(const std::string& sample) {
    const size_t underscore = sample.rfind('_');
    // "SFX_X_" (nothing after the underscore) and names without '_' are returned whole.
    if (underscore == std::string::npos || underscore + 1 == sample.size())
        return sample;
    for (size_t i = underscore + 1; i < sample.size(); ++i)
        if (sample[i] < '0' || sample[i] > '9')
            return sample;
    // Only an all-digit tail is cut: "SFX_A1V2_HEY_03" gives "SFX_A1V2_HEY", while
    // "SFX_A1V2_HEY_3B" stays as it is.
    return sample.substr(0, underscore);
}

// SFX_ + letter + digit + V + digit + _ and more: a sample of a hunter's voice bank.
bool isVoiceSample(const std::string& name) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The size test guarantees indices 4..8 exist and at least one character follows the '_' at
    // index 8; the && chain stops at the first mismatch.
    return name.size() > 9 && name.compare(0, 4, "SFX_") == 0 && name[4] >= 'A' && name[4] <= 'Z' &&
           digit(name[5]) && name[6] == 'V' && digit(name[7]) && name[8] == '_';
}

// Slot of each speech context 0..66; -1 where the context has none.
constexpr int kContextSlots[67] = {
    -1, -1, -1, -1, -1, -1, -1, -1, 41, 0,  3,  2,  1,  4,  5,  6,  7,  8,  9,  10, 49, 11, 12,
    15, 14, 16, 17, 24, 25, 26, 27, 28, 43, 42, 18, 19, 20, 21, 29, 30, 31, 32, 33, 34, 35, 36,
    -1, 37, 39, 36, -1, 40, 44, 22, 13, 23, 47, 48, 51, 52, 53, 54, 55, 56, 57, 58, 50,
};

} // namespace

bool HunterSpeech::load(const std::string& path) {
    std::ifstream in(Engine::pathFromUtf8(Engine::nativePath(path)));
    if (!in.is_open())
        return false;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        std::string keyword;
        fields >> keyword;
        if (keyword == "line") {
            int voice, slot;
            // A line whose two numbers do not parse, or that has a negative voice or slot, adds
            // nothing.
            if (!(fields >> voice >> slot) || voice < 0 || slot < 0)
                continue;
            std::vector<std::string> names;
            for (std::string name; fields >> name;)
                names.push_back(std::move(name));
            // The file is editable: an entry beyond the key's range is skipped.
            const std::optional<int> entry = entryKey(voice, slot);
            if (names.empty() || !entry)
                continue;
            // try_emplace keeps the first entry seen for a line name; a later line with the same
            // name does not move it.
            lineNames.try_emplace(lineNameOf(names.front()), *entry);
            // A repeated voice and slot replaces the names but keeps the entry's old usedMask.
            entries[*entry].names = std::move(names);
        } else if (keyword == "voice") {
            int voice;
            std::string prefix;
            if (fields >> voice >> prefix)
                voices[prefix] = voice;
        } else if (keyword == "specific") {
            int id, n;
            if (fields >> id >> n)
                specific[id] = n;
        }
    }
    // Counts entries from earlier loads too, so a second file without "line" lines still returns
    // true.
    return !entries.empty();
}

int HunterSpeech::voiceIndex(const std::string& prefix) const {
    auto it = voices.find(prefix);
    return it == voices.end() ? -1 : it->second;
}

int HunterSpeech::contextSlot(int context) {
    if (context < 0 || context > 66)
        return -1;
    return kContextSlots[context];
}

int HunterSpeech::specificSlot(int id) const {
    auto it = specific.find(id);
    if (it == specific.end())
        return -1;
    // Specific speeches occupy slots from 51 upward: a stored 3 gives slot 54.
    const int64_t slot = 51 + int64_t(it->second);
    return slot > INT_MAX ? -1 : static_cast<int>(slot);
}

bool HunterSpeech::findLine(const std::string& name, int& voice, int& slot) const {
    auto it = lineNames.find(name);
    if (it == lineNames.end())
        return false;
    // Reverses entryKey: key 123 gives voice 2, slot 5. load never stores negative keys.
    voice = it->second / kSlotsPerVoice;
    slot = it->second % kSlotsPerVoice;
    return true;
}

HunterSpeech::Pick HunterSpeech::pickLine(int voice, int slot, float now, std::mt19937& generator) {
    const std::optional<int> key = entryKey(voice, slot);
    auto it = key ? entries.find(*key) : entries.end();
    if (it == entries.end() || it->second.names.empty())
        return {};
    Entry& entry = it->second;
    const size_t k = entry.names.size();

    size_t pick = 0;
    // usedMask has 16 bits, so longer lists draw uniformly and may repeat.
    if (k > 16) {
        pick = std::uniform_int_distribution<size_t>(0, k - 1)(generator);
    } else {
        // Draw among the names not picked since the last reset.
        size_t unused = 0;
        for (size_t i = 0; i < k; ++i)
            unused += (entry.usedMask >> i & 1u) == 0;
        if (unused == 0) {
            entry.usedMask = 0;
            unused = k;
        }
        // r counts down over the unused indices only: k = 3 and mask 0b101 leave one unused name,
        // so r = 0 selects index 1.
        size_t r = std::uniform_int_distribution<size_t>(0, unused - 1)(generator);
        for (size_t i = 0; i < k; ++i) {
            if (entry.usedMask >> i & 1u)
                continue;
            if (r-- == 0) {
                pick = i;
                break;
            }
        }
        // After the last unused name is taken, the mask restarts with only that name's bit set.
        // For k = 3 and mask 0b011 the pick is 2 and the mask becomes 0b100, so the next draw is
        // between 0 and 1.
        if (unused == 1)
            entry.usedMask = 0;
        // A single-name entry never sets a bit and always returns index 0.
        if (k >= 2)
            entry.usedMask = static_cast<uint16_t>(entry.usedMask | (1u << pick));
    }

    const std::string& name = entry.names[pick];
    // Only voice-bank samples are held back; other names are returned without checking recent. A
    // refused pick has still updated usedMask.
    if (isVoiceSample(name)) {
        // The same voice sample is not played twice within 60 s, whichever voice or slot asks.
        for (const Recent& record : recent)
            if (record.name == name && now < record.expiry)
                return {};
        // The ring overwrites its oldest record, so with more than ten voice samples in 60 s the
        // earliest can play again sooner.
        recent[recentNext] = {name, now + 60.0f};
        recentNext = (recentNext + 1) % static_cast<int>(recent.size());
    }
    return {name, true};
}

} // namespace Game
