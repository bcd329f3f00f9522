#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: an optimised build and an
# AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

jobs=$(nproc)
status=0
for flavour in release asan; do
    echo "=== $flavour build"
    scripts/build.sh "$flavour"
    echo "=== $flavour tests"
    ctest --test-dir "build/$flavour" -j "$jobs" --output-on-failure --timeout 300 || status=1
done
exit $status
