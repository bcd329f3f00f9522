#!/usr/bin/env bash
# Prepares the private Wine prefix the Windows tests run in (build/windows/wine-prefix), so
# that no test touches the user's own, and starts its wine server for good, so that tests
# starting in parallel find it running.
# usage: wine-prefix.sh          prepare the prefix and start its server
#        wine-prefix.sh --stop   stop the prefix's server
#        wine-prefix.sh --wine   print the path of the wine64 program
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian's wine64 package keeps its programs in its library folder.
wine=$(command -v wine64 || true)
[[ -n "$wine" ]] || wine=/usr/lib/wine/wine64
server=$(dirname "$(realpath "$wine")")/wineserver

if [[ "${1:-}" == "--wine" ]]; then
    echo "$wine"
    exit 0
fi

export WINEPREFIX="${KORVELA_WINEPREFIX:-$PWD/build/windows/wine-prefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

if [[ "${1:-}" == "--stop" ]]; then
    [[ -d "$WINEPREFIX" ]] && "$server" -k 2>/dev/null || true
    exit 0
fi

if [[ ! -f "$WINEPREFIX/.korvela-ready" ]]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # No display while the prefix is made: Wine's first start needs none.
    DISPLAY= "$wine" wineboot --init >/dev/null 2>&1
    "$server" -w
    touch "$WINEPREFIX/.korvela-ready"
fi

# Persistent: it stays up between the tests' processes until --stop.
"$server" -p
DISPLAY= "$wine" cmd /c exit >/dev/null 2>&1
