/*
 * Sets up a private copy of the built program for tests. linkOrCopy hard-links a file and copies
 * it when linking fails. programWithSampleConstants places the executable, its .spv shaders and
 * two config files in dir/bin, then adds the sample's constants to the copied script constants.
 */
#include "tests/support/sample_program_copy.h"

#include "tests/support/built_paths.h"
#include "tests/support/sample_root.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace TestSupport {

void linkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code failed;
    // The error_code overload keeps a failed link from throwing; copy_file then throws on its own
    // failure, including when the target already exists.
    fs::create_hard_link(from, to, failed);
    if (failed)
        fs::copy_file(from, to);
}

std::string programWithSampleConstants(const TempDir& dir) {
    const fs::path built = fs::path(TAVOMIRE_EXE).parent_path();
    const fs::path program = dir.path() / "bin";
    fs::create_directories(program / "config");
    linkOrCopy(TAVOMIRE_EXE, program / "tavomire");
    for (const fs::directory_entry& entry : fs::directory_iterator(built))
        if (entry.path().extension() == ".spv")
            linkOrCopy(entry.path(), program / entry.path().filename());
    for (const char* name : {"keymap.txt", "script_constants.txt"}) {
        fs::path from = built / "config" / name;
        // The source tree's config is used when the build folder has no copy of the file.
        if (!fs::exists(from))
            from = fs::path(TAVOMIRE_SOURCE_DIR) / "config" / name;
        fs::copy_file(from, program / "config" / name);
    }
    // The file is opened for appending, so the shipped constants stay first, followed by a newline
    // and the sample's constants.
    std::ofstream(program / "config" / "script_constants.txt", std::ios::app) << "\n"
                                                                              << sampleScriptConstants();
    return (program / "tavomire").string();
}

} // namespace TestSupport
