#!/usr/bin/env bash
# Builds the image libraries the framework's Windows build links against (libpng and
# libjpeg-turbo, from Debian's own source packages) as static MinGW-w64 libraries, installed
# into the prefix given as the first argument. Nothing is done when the prefix is complete.
# The sources come through an apt configuration private to this script, so the machine's own
# package sources stay as they are.
# usage: windows-deps.sh PREFIX
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

prefix=$(realpath -m "${1:?usage: windows-deps.sh PREFIX}")
stamp="$prefix/.complete"

if [[ -f "$stamp" ]]; then
    exit 0
fi

work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

cat > "$work/apt/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
SOURCES

apt_private=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=/nonexistent"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root"
)

# Debian 12's current revisions (1.6.39 and 2.1.5 with their security fixes).
echo "Fetching the libpng and libjpeg-turbo sources"
apt-get -qq "${apt_private[@]}" update
(cd "$work/src" && apt-get -qq "${apt_private[@]}" source libpng1.6 libjpeg-turbo >/dev/null)

toolchain="$root/cmake/mingw-w64.cmake"
zlib_static=/usr/x86_64-w64-mingw32/lib/libz.a
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

png_src=$(find "$work/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)
cmake -S "$png_src" -B "$work/png-build" "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_LIBRARY="$zlib_static" >/dev/null
cmake --build "$work/png-build" -j "$(nproc)" >/dev/null
cmake --install "$work/png-build" >/dev/null

jpeg_src=$(find "$work/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
cmake -S "$jpeg_src" -B "$work/jpeg-build" "${common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -Wno-dev >/dev/null
cmake --build "$work/jpeg-build" -j "$(nproc)" >/dev/null
cmake --install "$work/jpeg-build" >/dev/null

# The framework's JPEG reader includes the library's internal header, and declares `boolean`
# the way the Windows headers do: one type for both.
cp "$jpeg_src/jpegint.h" "$prefix/include/"
sed -i 's/^#ifndef __RPCNDR_H__.*$/#if 1/' "$prefix/include/jconfig.h"
! grep -q '__RPCNDR_H__' "$prefix/include/jconfig.h" && grep -q 'typedef unsigned char boolean;' "$prefix/include/jconfig.h" || {
    echo "windows-deps.sh: jconfig.h has no boolean typedef to make unconditional" >&2
    exit 1
}

rm -rf "$work"
basename -a "$png_src" "$jpeg_src" > "$stamp"
echo "Windows image libraries ready in $prefix"
