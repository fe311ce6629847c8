#pragma once

#include <cstdint>
#include <string>

namespace Engine {

// The result of an operation that can fail with a code: 0 is success.
struct Status {
    int32_t code = 0;
    std::string message;

    bool ok() const { return code == 0; }

    // The one shared success value.
    static const Status OK;
};

} // namespace Engine
