#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

// How often `part` occurs in a log, overlapping occurrences counted.
inline size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// What `body` writes to std::cerr while it runs.
template <class Body> std::string cerrOf(Body body) {
    std::ostringstream log;
    std::streambuf* old = std::cerr.rdbuf(log.rdbuf());
    body();
    std::cerr.rdbuf(old);
    return log.str();
}

// The sample numbers of the "[sound] SAMPLE_<n>" lines that `play` writes to std::cerr, in order.
template <class Play> std::vector<int32_t> samplesPlayedBy(Play play) {
    std::ostringstream log;
    std::streambuf* old = std::cerr.rdbuf(log.rdbuf());
    play();
    std::cerr.rdbuf(old);
    std::vector<int32_t> samples;
    std::istringstream lines(log.str());
    const std::string prefix = "[sound] SAMPLE_";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            samples.push_back(std::stoi(line.substr(prefix.size())));
    return samples;
}

} // namespace TestSupport
