/*
 * Wraps the test box world so that each sight-line test is also timed by the steady clock and
 * added to a running total a benchmark reads afterwards.
 */
#pragma once

#include "tests/support/hunter_harness.h"

#include <chrono>

namespace Bench {

// The test box world, timing its sight-line tests.
class TimedBoxWorld : public TestSupport::BoxWorld {
public:
    // Mutable because lineOfSight is const; it only grows, and nothing here resets it.
    mutable double lineOfSightSeconds = 0.0;
    bool lineOfSight(const Math::Vector3& from, const Math::Vector3& to) const override {
        const auto start = std::chrono::steady_clock::now();
        const bool clear = BoxWorld::lineOfSight(from, to);
        lineOfSightSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return clear;
    }
};

} // namespace Bench
