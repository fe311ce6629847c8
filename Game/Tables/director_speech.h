#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game {

// The director's speech table, read from the director_speech.txt that start-up writes: the sample
// range of each speech id, the samples that begin multi-part lines, and the subtitle keys.
class DirectorSpeech {
public:
    struct Line {
        std::string first; // sample names of the range's ends
        std::string last;
    };

    // What the bank's index lookup gives for a name it does not have.
    static constexpr size_t noIndex = std::numeric_limits<size_t>::max();
    using IndexOf = std::function<size_t(const std::string&)>;
    using NameOf = std::function<std::string(size_t)>;

    std::unordered_map<int, Line> lines;
    std::unordered_map<std::string, int> parts; // sample name -> number of consecutive parts
    std::unordered_map<int, std::string> subtitles;

    // Replaces the tables with the file's; true when it held a line entry. A file that cannot be
    // opened leaves the tables as they were.
    bool load(const std::string& path);

    // The samples of one utterance of speech `id`, in playing order; empty when there is none.
    std::vector<std::string> pick(int id, const IndexOf& indexOf, const NameOf& nameOf,
                                  std::mt19937& generator) const;

    // The game-text key of part `part` (from 0) of speech `id`'s subtitle; empty without one.
    std::string subtitleKeys(int id, int part) const;

private:
    size_t partCount(const std::string& sample) const;
};

} // namespace Game
