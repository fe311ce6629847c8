#!/usr/bin/env bash
# Builds the engine and runs it; options are passed through (see ./run.sh --help).
# Without a game root (--game-root or TAVOMIRE_GAME_ROOT) it runs on a generated sample root.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-packages.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTAVOMIRE_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target tavomire tavomire-sample-root

if [[ " $* " != *" --game-root "* && -z "${TAVOMIRE_GAME_ROOT:-}" ]]; then
    sample="$PWD/build/release/sample-root"
    ./build/release/tests/support/tavomire-sample-root "$sample"
    export TAVOMIRE_GAME_ROOT="$sample"
    echo "run.sh: no game root given; using the sample root $sample" >&2
fi
# Without a sound card or sound server OpenAL finds no device; its null backend then mixes to nowhere.
if [[ -z "${ALSOFT_DRIVERS:-}" && ! -e /dev/snd && ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]]; then
    export ALSOFT_DRIVERS=null
    echo "run.sh: no sound device found; OpenAL uses its null backend" >&2
fi
exec ./build/release/tavomire "$@"
