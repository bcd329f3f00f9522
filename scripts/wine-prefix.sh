#!/usr/bin/env bash
# Prepares what the Windows tests run in: a private Wine prefix (build/windows/wine-prefix), so
# that no test touches the user's own; its wine server, started for good, so that tests
# starting in parallel find it running; and a private X server (Xvfb) on which Wine shows the
# tests' windows and consoles. scripts/wine.sh runs programs there.
# usage: wine-prefix.sh          prepare the prefix, start its X server and wine server
#        wine-prefix.sh --stop   stop both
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
x_state="$WINEPREFIX/.korvela-x"   # "display pid" of the private X server

x_running() {
    [[ -f "$x_state" ]] || return 1
    local pid
    read -r _ pid < "$x_state"
    kill -0 "$pid" 2>/dev/null && [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == Xvfb ]]
}

if [[ "${1:-}" == "--stop" ]]; then
    if [[ -d "$WINEPREFIX" ]]; then
        "$server" -k 2>/dev/null || true
        if x_running; then
            read -r _ pid < "$x_state"
            kill "$pid"
        fi
        rm -f "$x_state"
    fi
    exit 0
fi

if [[ ! -f "$WINEPREFIX/.korvela-ready" ]]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    DISPLAY= "$wine" wineboot --init >/dev/null 2>&1
    "$server" -w
    touch "$WINEPREFIX/.korvela-ready"
fi

if ! x_running; then
    # A display number well above the ones people and other test servers use.
    for ((n = 300; n < 400; ++n)); do
        [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 100); do
            [[ -e "/tmp/.X11-unix/X$n" ]] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if [[ -e "/tmp/.X11-unix/X$n" ]] && kill -0 "$pid" 2>/dev/null; then
            echo ":$n $pid" > "$x_state"
            break
        fi
    done
    x_running || { echo "wine-prefix.sh: no X server could be started for Wine" >&2; exit 1; }
fi

# Persistent: it stays up between the tests' processes until --stop. The first program started
# brings up Wine's desktop, on the private X server.
"$server" -p
read -r display _ < "$x_state"
DISPLAY="$display" "$wine" cmd /c exit >/dev/null 2>&1
