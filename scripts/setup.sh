#!/usr/bin/env bash
# Installs what building (and, with --tests, testing) needs on Debian 12. Idempotent: it only
# calls apt-get when a package is missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config juce-modules-source fonts-dejavu-core)
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(libgtest-dev libbenchmark-dev xvfb xdotool openbox wmctrl x11-utils imagemagick python3)
fi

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
