#pragma once

#include "Game/Session/startup_options.h"

#include <optional>
#include <string>
#include <vector>

namespace Game {

// Fills the options from the program arguments (without the program name). Sets `help` for "-h"
// and "--help". Returns the error text of the first bad argument, or nothing on success.
std::optional<std::string> parseCommandLine(const std::vector<std::string>& arguments,
                                            StartupOptions& options, bool& help);

// When index + 1 is inside the list: advances the index, copies that argument into `out` and
// returns true; otherwise leaves both alone and returns false.
bool nextArgument(size_t& index, const std::vector<std::string>& arguments, std::string& out);

std::string printUsage();

} // namespace Game
