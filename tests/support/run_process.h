#pragma once

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell) and captures its output. `environment` entries are
// "NAME=value" to set or "NAME" to remove; the rest of the environment is inherited.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {},
                         const std::string& workingDir = "");

// The full path of a program found on PATH, or "" when it is not installed.
std::string findProgram(const std::string& name);

} // namespace TestSupport
