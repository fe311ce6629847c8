#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-packages.sh

jobs=$(nproc)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# -g1: line tables are all the sanitizers' stack traces need, and full debug information
# would make the build several times larger on disk.
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
      -DTAVOMIRE_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build/test -j"$jobs"

export ALSOFT_DRIVERS=null
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The software Vulkan driver starts a rasteriser thread per processor of the machine, even when the
# process may use fewer; with one test per processor running, one thread each draws the same frames
# in about two thirds of the processor time.
export LP_NUM_THREADS="${LP_NUM_THREADS:-1}"
cd build/test
# -noreset: an Xvfb resets when its last client leaves and refuses connections meanwhile, which
# a test reopening its window at that moment would see as a missing display.
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" ctest --output-on-failure -j"$jobs" "$@"
