#!/usr/bin/env bash
# Installs what building (and, with --tests, testing) needs on Debian 12. Idempotent: it only
# calls apt-get when a package is missing.
# usage: setup.sh [--tests | --windows]
#   --windows  also what the Windows build needs (MinGW-w64 cross compiler, its zlib, nasm and
#              the source-package tools for libpng and libjpeg-turbo, icotool, GoogleTest's
#              source)
#   --tests    everything: the Linux tests' programs, the Windows build, and Wine to run its
#              tests
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config juce-modules-source fonts-dejavu-core)
windows=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm dpkg-dev icoutils googletest)

case "${1:-}" in
    --tests)
        packages+=(libgtest-dev libbenchmark-dev xvfb xdotool openbox metacity i3-wm icewm jwm xsettingsd wmctrl x11-utils imagemagick python3 strace)
        packages+=("${windows[@]}" wine64) ;;
    --windows)
        packages+=("${windows[@]}") ;;
    "") ;;
    *) echo "setup.sh: unknown option $1" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
