/*
 * Turns script source into programs: compileProgram compiles one text, records and prints a
 * failure, and adds a success under its entity name. compileAll and compileOne both run it and
 * then call registerBuiltins, compileAll also printing the totals.
 */
#include "Game/Script/compiler.h"
#include "Game/Script/engine.h"

#include <cstdio>

namespace Game::Script {

bool Engine::compileProgram(const std::string& entityName, const std::string& source,
                            const ConstantTable& scriptConstants) {
    CompileResult result = compileSource(source, scriptConstants);
    if (!result.ok) {
        // Each failure is kept as "entity: error"; compileAll's printed total counts these
        // entries.
        failedPrograms.push_back(entityName + ": " + result.error);
        std::fprintf(stderr, "[script] %s: %s\n", entityName.c_str(), result.error.c_str());
        return false;
    }
    Program program = std::move(result.program);
    // An empty entity name keeps the name the compiler put into the program; addProgram
    // lower-cases it either way.
    if (!entityName.empty())
        program.entityName = toLower(entityName);
    addProgram(std::move(program));
    return true;
}

void Engine::compileAll(const std::vector<Assets::QlsFile::Script>& records,
                        const ConstantTable& scriptConstants) {
    for (const auto& record : records) {
        if (!record.source.empty())
            compileProgram(record.entityName, record.source, scriptConstants);
    }
    // Called once after every record has been added, rather than once per program.
    registerBuiltins();
    std::fprintf(stderr, "[script] compiled %zu programs (%zu failed), %zu level variables\n",
                 programs.size(), failedPrograms.size(), levelVars.size());
    std::fflush(stderr);
}

bool Engine::compileOne(const std::string& entityName, const std::string& source,
                        const ConstantTable& scriptConstants) {
    bool added = compileProgram(entityName, source, scriptConstants);
    registerBuiltins();
    return added;
}

} // namespace Game::Script
