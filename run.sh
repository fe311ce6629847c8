#!/usr/bin/env bash
# Builds the engine and runs it; options are passed through (see ./run.sh --help).
# Without a game root (--game-root or TAVOMIRE_GAME_ROOT) it runs on a generated sample root.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-packages.sh

# The build stays quiet: one line with its progress, and its whole output only when it fails.
mkdir -p build/release
build_log="$PWD/build/release/build.log"
: >"$build_log"
show_progress() {
    local line
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$build_log"
        if [[ -t 2 && "$line" =~ ^\[\ *([0-9]+)%\] ]]; then
            printf '\rrun.sh: building tavomire %3s%%' "${BASH_REMATCH[1]}" >&2
        fi
    done
}
[[ -t 2 ]] && printf 'run.sh: building tavomire' >&2 || echo "run.sh: building tavomire" >&2
if ! { cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTAVOMIRE_BUILD_BENCH=OFF &&
       cmake --build build/release -j"$(nproc)" --target tavomire tavomire-sample-root tavomire_config; } 2>&1 | show_progress; then
    [[ -t 2 ]] && echo >&2
    cat "$build_log" >&2
    echo "run.sh: the build failed (log above, also in $build_log)" >&2
    exit 1
fi
[[ -t 2 ]] && printf '\rrun.sh: built tavomire      \n' >&2

if [[ " $* " != *" --game-root "* && -z "${TAVOMIRE_GAME_ROOT:-}" ]]; then
    sample="$PWD/build/release/sample-root"
    ./build/release/tests/support/tavomire-sample-root "$sample"
    export TAVOMIRE_GAME_ROOT="$sample"
    echo "run.sh: no game root given; using the sample root $sample" >&2
    # Without options the sample opens in a window on the main menu.
    if [[ $# -eq 0 ]]; then
        set -- --windowed
    fi
    # The sample's items take their weapon codes from constants of its own; the build's config stays as shipped.
    set -- --script-constants "$sample/script_constants.txt" "$@"
fi
# Without a sound card or sound server OpenAL finds no device; its null backend then mixes to nowhere.
if [[ -z "${ALSOFT_DRIVERS:-}" && ! -e /dev/snd && ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]]; then
    export ALSOFT_DRIVERS=null
    echo "run.sh: no sound device found; OpenAL uses its null backend" >&2
fi
exec ./build/release/tavomire "$@"
