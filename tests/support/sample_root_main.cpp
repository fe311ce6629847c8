// tavomire-sample-root OUTDIR: writes a small game root for end-to-end runs.
#include "tests/support/sample_root.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavomire-sample-root OUTDIR\n");
        return 2;
    }
    try {
        TestSupport::writeSampleRoot(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavomire-sample-root: %s\n", e.what());
        return 1;
    }
    return 0;
}
