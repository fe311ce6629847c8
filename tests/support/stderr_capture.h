#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace TestSupport {

// Everything written on standard error while `action` runs.
inline std::string stderrOf(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

} // namespace TestSupport
