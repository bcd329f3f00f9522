#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three times: an optimised build, an
# AddressSanitizer + UndefinedBehaviorSanitizer build, and the Windows build (cross-compiled
# with MinGW-w64), whose tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

jobs=$(nproc)
status=0
for flavour in release asan windows; do
    echo "=== $flavour build"
    scripts/build.sh "$flavour"
    echo "=== $flavour tests"
    if [[ "$flavour" == windows ]]; then
        # A private prefix, its wine server and X server, up for the whole run.
        scripts/wine-prefix.sh
        trap 'scripts/wine-prefix.sh --stop' EXIT
    fi
    ctest --test-dir "build/$flavour" -j "$jobs" --output-on-failure --timeout 300 || status=1
done
exit $status
