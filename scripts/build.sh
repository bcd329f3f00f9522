#!/usr/bin/env bash
# Configures and builds one flavour into build/<flavour>: release (default) or asan.
# usage: build.sh [release|asan] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

flavour="${1:-release}"
shift || true

case "$flavour" in
    release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DKORVELA_SANITIZE=ON -DKORVELA_BENCH=OFF) ;;
    *) echo "unknown build flavour: $flavour" >&2; exit 2 ;;
esac

if [[ ! -f "build/$flavour/build.ninja" ]]; then
    cmake -S . -B "build/$flavour" -G Ninja "${flags[@]}" >/dev/null
fi

targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "build/$flavour" -j "$(nproc)" "${targets[@]}"
