#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// STAND-IN until the executable-table reader lands: finds nothing, so start-up stops at step 4.
namespace Game {

struct ExeTables {
    std::string exePath;
    std::string saveFolderNames[2];
    std::array<uint8_t, 608> defaultBindings{};
    std::array<std::string, 8> slotNames;

    struct FindResult {
        std::unique_ptr<ExeTables> tables; // null on failure
        std::string error;
    };

    static FindResult findInGameRoot(const std::string& gameRoot);
    static bool writeFiles(const ExeTables& tables, const std::string& outputFolder);
    static void assign(ExeTables&& tables);
    static ExeTables& instance();
};

} // namespace Game
