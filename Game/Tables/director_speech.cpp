/*
 * Reads the director's speech table and picks utterances from it against a sample bank, which the
 * caller reaches through indexOf and nameOf. load fills three maps from keyword lines. pick turns
 * a speech id into a range of bank indexes, chooses one start at random and expands it through the
 * parts table. subtitleKeys builds the text key for one part.
 */
#include "Game/Tables/director_speech.h"
#include "Engine/paths.h"

#include "Engine/utf8.h"

#include <fstream>
#include <sstream>

namespace Game {

namespace {

constexpr std::string_view kRandomSuffix = "_RANDOM";

bool isDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

} // namespace

bool DirectorSpeech::load(const std::string& path) {
    if (path.empty()) // no table configured: nothing to open
        return false;
    std::ifstream in(Engine::pathFromUtf8(Engine::nativePath(path)));
    if (!in.is_open())
        return false;
    // The tables are cleared only once the file has opened, so a missing file keeps the previous
    // ones.
    lines.clear();
    parts.clear();
    subtitles.clear();
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream fields(text);
        std::string keyword;
        fields >> keyword;
        if (keyword == "line") {
            int id;
            Line line;
            // A line whose fields do not all parse is skipped, and a repeated id or sample
            // replaces the earlier entry.
            if (fields >> id >> line.first >> line.last)
                lines[id] = std::move(line);
        } else if (keyword == "parts") {
            std::string sample;
            int count;
            if (fields >> sample >> count)
                parts[sample] = count;
        } else if (keyword == "subtitle") {
            int id;
            std::string key;
            if (fields >> id >> key)
                subtitles[id] = std::move(key);
        }
    }
    return !lines.empty();
}

size_t DirectorSpeech::partCount(const std::string& sample) const {
    auto it = parts.find(sample);
    // A sample without an entry, or with a count below 1, stands alone as one part.
    return (it == parts.end() || it->second < 1) ? 1 : static_cast<size_t>(it->second);
}

std::vector<std::string> DirectorSpeech::pick(int id, const IndexOf& indexOf, const NameOf& nameOf,
                                              std::mt19937& generator) const {
    auto it = lines.find(id);
    if (it == lines.end())
        return {};
    const size_t q = indexOf(it->second.first);
    const size_t r = indexOf(it->second.last);
    // A name missing from the bank, or a range whose end comes before its start, gives no
    // utterance.
    if (q == noIndex || r == noIndex || r < q)
        return {};

    std::vector<size_t> candidates;
    // A one-sample range named <prefix>_RANDOM stands for the numbered samples just below it.
    if (q == r) {
        const std::string name = nameOf(q);
        if (name.size() > kRandomSuffix.size() && name.ends_with(kRandomSuffix)) {
            const std::string_view prefix(name.data(), name.size() - kRandomSuffix.size());
            // The walk goes down from q - 1, and k-- > 0 stops after index 0 without wrapping. It
            // ends at the first name that is not the prefix followed by digits. Example: HELLO1,
            // HELLO2 and HELLO_RANDOM at 5, 6 and 7 give candidates 6 and 5.
            for (size_t k = q; k-- > 0;) {
                const std::string below = nameOf(k);
                if (below.size() <= prefix.size() || !below.starts_with(prefix) ||
                    !isDigits(std::string_view(below).substr(prefix.size())))
                    break;
                candidates.push_back(k);
            }
        }
    }
    // Otherwise the starts of the range's lines; a multi-part line is one candidate.
    if (candidates.empty()) {
        for (size_t s = q; s <= r;) {
            candidates.push_back(s);
            const size_t step = partCount(nameOf(s));
            // Testing step > r - s keeps s inside the range without computing s + step. Example:
            // with q = 10, r = 14 and 3 parts at 10, the candidates are 10, 13 and 14.
            if (step > r - s)
                break;
            s += step;
        }
    }

    // candidates always holds at least one entry here, so the draw range is never empty.
    std::uniform_int_distribution<size_t> draw(0, candidates.size() - 1);
    const size_t start = candidates[draw(generator)];
    const size_t count = partCount(nameOf(start));
    std::vector<std::string> samples;
    for (size_t k = 0; k < count; ++k) {
        std::string sample = nameOf(start + k);
        // Past the bank's end the names are empty: an oversized count from the file stops there.
        if (sample.empty() && k > 0)
            break;
        samples.push_back(std::move(sample));
    }
    return samples;
}

std::string DirectorSpeech::subtitleKeys(int id, int part) const {
    auto it = subtitles.find(id);
    if (it == subtitles.end())
        return {};
    // The part is widened before adding 1, so INT_MAX cannot overflow. Example: key "S12" with
    // part 0 gives "S12A1".
    return it->second + "A" + std::to_string(static_cast<long long>(part) + 1);
}

} // namespace Game
