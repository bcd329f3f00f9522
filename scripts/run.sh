#!/usr/bin/env bash
# Installs what the program needs, builds it alone (build/program: no tests, no benchmarks)
# and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
scripts/build.sh program korvela >&2
exec "build/program/korvela_artefacts/Release/korvela" "$@"
