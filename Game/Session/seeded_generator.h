#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace Game {

// A generator that draws as std::mt19937(seed) would. Its 5 KB of state is made when it is first drawn
// from: a session holds ten of these and most levels draw from only a few.
class SeededGenerator {
public:
    using result_type = std::mt19937::result_type;

    explicit SeededGenerator(uint32_t seed) : m_seed(seed) {}

    static constexpr result_type min() { return std::mt19937::min(); }
    static constexpr result_type max() { return std::mt19937::max(); }
    result_type operator()() { return engine()(); }
    void seed(uint32_t value) { engine().seed(value); }

    std::mt19937& engine() {
        if (!m_engine)
            m_engine.emplace(m_seed);
        return *m_engine;
    }
    operator std::mt19937&() { return engine(); }

private:
    uint32_t m_seed;
    std::optional<std::mt19937> m_engine;
};

} // namespace Game
