#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's test prefix, on its private X server
# (both prepared by scripts/wine-prefix.sh); CTest runs the Windows tests through it.
# usage: wine.sh PROGRAM.exe [argument...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${KORVELA_WINEPREFIX:-$here/build/windows/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

if [[ -f "$WINEPREFIX/.korvela-x" ]]; then
    read -r DISPLAY _ < "$WINEPREFIX/.korvela-x"
    export DISPLAY
fi

exec "$("$here/scripts/wine-prefix.sh" --wine)" "$@"
