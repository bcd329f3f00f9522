#!/usr/bin/env bash
# Configures and builds one flavour into build/<flavour>: release (default), asan, windows
# (64-bit Windows, cross-compiled with MinGW-w64; release only), or program (the optimised
# program alone: no tests, no benchmarks, so nothing that only they need).
# usage: build.sh [release|asan|windows|program] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

flavour="${1:-release}"
shift || true

case "$flavour" in
    release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    program) flags=(-DCMAKE_BUILD_TYPE=Release -C "$PWD/cmake/ProgramOnly.cmake") ;;
    asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DKORVELA_SANITIZE=ON -DKORVELA_BENCH=OFF) ;;
    windows)
        scripts/setup.sh --windows
        scripts/windows-deps.sh build/windows-deps
        # The toolchain's find-root mode would hide the framework's CMake package.
        flags=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
               -DKORVELA_BENCH=OFF -DKORVELA_WINDOWS_DEPS="$PWD/build/windows-deps"
               -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/wine.sh"
               -DJUCE_DIR="$(dirname "$(dpkg -L juce-modules-source | grep -m1 '/JUCEConfig.cmake$')")") ;;
    *) echo "unknown build flavour: $flavour" >&2; exit 2 ;;
esac

if [[ ! -f "build/$flavour/build.ninja" ]]; then
    cmake -S . -B "build/$flavour" -G Ninja "${flags[@]}" >/dev/null
fi

targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "build/$flavour" -j "$(nproc)" "${targets[@]}"
