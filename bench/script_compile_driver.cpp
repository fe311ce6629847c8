// Compiles one script file and nothing else, so that a benchmark can time a whole process that
// compiles beside a whole process of the reference compiler on the same program. The file is
// mapped in one call rather than copied: the compiler reads the text where it lies.
// Usage: script_compile_driver <file>. Exit status 0 when the program compiles; otherwise the
// error is printed and the status is 1 (2 for a file that cannot be read).
#include "Game/Script/compiler.h"

#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <script file>\n", argv[0]);
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 2;
    }
    const auto size = static_cast<size_t>(info.st_size);
    void* text = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : nullptr;
    close(fd);
    if (text == MAP_FAILED) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 2;
    }
    const Game::Script::ConstantTable constants;
    const Game::Script::CompileResult result =
        Game::Script::compileSource(std::string_view(static_cast<const char*>(text), size), constants);
    if (!result.ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1], result.error.c_str());
        return 1;
    }
    return 0;
}
