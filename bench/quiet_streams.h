#pragma once

#include <iostream>
#include <sstream>

namespace Bench {

// Sends what std::cerr and std::cout get to a string while it lives: log lines stay out of the timings'
// table.
struct QuietStreams {
    std::ostringstream sink;
    std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
    std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
    ~QuietStreams() {
        std::cerr.rdbuf(err);
        std::cout.rdbuf(out);
    }
};

} // namespace Bench
