#!/usr/bin/env bash
# Builds the image libraries the framework's Windows build links against (libpng and
# libjpeg-turbo, from Debian's own source packages) as static MinGW-w64 libraries, installed
# into the prefix given as the first argument.
#
# The sources are the newest revision that Debian 12's main and security suites offer, looked
# up again at every run through an apt configuration private to this script (kept beside the
# prefix, in PREFIX.apt, with the downloaded sources; the machine's own package sources stay
# as they are). The prefix's stamp (PREFIX/.complete) records the exact Debian source versions
# it was built from; when either differs from the newest on offer, the libraries are built
# again. A failed build keeps the libraries that were there. A revision whose sources cannot
# be fetched is said so and the next older one is taken; --check then ends with code 77
# (skipped, with the reason) until it can be, and fails outright for any other stale build.
#
# usage: windows-deps.sh PREFIX           build, or keep what is up to date
#        windows-deps.sh --check PREFIX   fail unless the prefix holds libraries built from
#                                         the newest revisions on offer at the last look
#                                         (77: a newer one is listed but not served)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

check_only=false
if [[ "${1:-}" == "--check" ]]; then
    check_only=true
    shift
fi

prefix=$(realpath -m "${1:?usage: windows-deps.sh [--check] PREFIX}")
stamp="$prefix/.complete"
apt_dir="$prefix.apt"
downloads="$apt_dir/sources"
unfetchable="$apt_dir/unfetchable"   # "package version" of revisions on offer that could not be fetched
packages=(libpng1.6 libjpeg-turbo)
suites=(bookworm bookworm-security)
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

apt_private=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=/nonexistent"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root"
)

skipped=77   # the check's exit code when a newer revision is on offer but cannot be fetched
fail() { echo "windows-deps.sh: $*" >&2; exit 1; }

# The source versions of a package in the lists as last fetched, newest first (sort -V does
# not know Debian's epochs and "~").
versions_on_offer() {
    local versions=() version i j
    while read -r version; do
        versions+=("$version")
    done < <(apt-cache "${apt_private[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
    for ((i = 1; i < ${#versions[@]}; ++i)); do
        for ((j = i; j > 0; --j)); do
            dpkg --compare-versions "${versions[j]}" gt "${versions[j - 1]}" || break
            version=${versions[j]}; versions[j]=${versions[j - 1]}; versions[j - 1]=$version
        done
    done
    ((${#versions[@]} > 0)) || fail "no source of $1 is on offer in $apt_dir/lists"
    printf '%s\n' "${versions[@]}"
}

# The libraries in the prefix were built from the newest revisions on offer, and the headers
# the build uses are of the versions the stamp names.
check() {
    [[ -f "$stamp" ]] || fail "$prefix holds no finished build"
    local suite
    for suite in "${suites[@]}"; do
        compgen -G "$apt_dir/lists/*_dists_${suite}_main_source_Sources*" >/dev/null \
            || fail "the package lists in $apt_dir hold nothing from $suite"
    done

    local package recorded newest held_back=""
    for package in "${packages[@]}"; do
        recorded=$(sed -n "s/^$package //p" "$stamp")
        [[ "$recorded" == *-* ]] || fail "$stamp records no exact Debian source version of $package"
        newest=$(versions_on_offer "$package" | head -n1)
        if dpkg --compare-versions "$recorded" lt "$newest"; then
            grep -qxF "$package $newest" "$unfetchable" 2>/dev/null                 || fail "$package $recorded was built, but $newest is on offer (run scripts/build.sh windows)"
            held_back+="$package $recorded was built, but $newest is listed and its sources could not be fetched; "
        fi
    done

    local png jpeg
    png=$(sed -n 's/^#define PNG_LIBPNG_VER_STRING "\(.*\)"$/\1/p' "$prefix/include/png.h")
    jpeg=$(sed -n 's/^#define LIBJPEG_TURBO_VERSION *\([0-9.]*\)$/\1/p' "$prefix/include/jconfig.h")
    [[ "$(sed -n 's/^libpng1.6 \(.*\)-[^-]*$/\1/p' "$stamp")" == "$png" ]] \
        || fail "$prefix/include/png.h is of libpng $png, not of the version $stamp records"
    [[ "$(sed -n 's/^libjpeg-turbo \([0-9]*:\)\{0,1\}\(.*\)-[^-]*$/\2/p' "$stamp")" == "$jpeg" ]] \
        || fail "$prefix/include/jconfig.h is of libjpeg-turbo $jpeg, not of the version $stamp records"

    # A newer revision that the archive lists but does not serve cannot be built here: that is
    # no success either, so the check says so and ends as skipped, never as passed.
    if [[ -n "$held_back" ]]; then
        echo "windows-deps.sh: ${held_back%; }" >&2
        exit "$skipped"
    fi
}

if $check_only; then
    check
    exit 0
fi

mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$downloads"
for suite in "${suites[@]}"; do
    case "$suite" in
        *-security) echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $suite main" ;;
        *)          echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main" ;;
    esac
done > "$apt_dir/sources.list"

if ! apt-get -qq "${apt_private[@]}" update; then
    [[ -f "$stamp" ]] || fail "could not fetch the package lists"
    echo "windows-deps.sh: could not look up the newest sources; keeping the libraries built from" \
         "$(paste -sd, "$stamp")" >&2
    exit 0
fi

# For each package, the newest revision whose sources can be fetched (sources already in the
# download folder are not fetched again). A few older ones are tried at most.
: > "$unfetchable"
wanted=""
for package in "${packages[@]}"; do
    chosen=""
    while read -r version; do
        if (cd "$downloads" && apt-get -qq "${apt_private[@]}" source --download-only "$package=$version" >/dev/null 2>&1); then
            chosen=$version
            break
        fi
        echo "$package $version" >> "$unfetchable"
        echo "windows-deps.sh: $package $version is on offer, but its sources could not be fetched" >&2
    done < <(versions_on_offer "$package" | head -n 3)
    [[ -n "$chosen" ]] || fail "no revision of $package on offer could be fetched"
    wanted+="$package $chosen"$'\n'
done
wanted=${wanted%$'\n'}

if [[ -f "$stamp" && "$(cat "$stamp")" == "$wanted" ]]; then
    exit 0
fi

echo "Building the Windows image libraries from: $(paste -sd, <<< "$wanted" | sed 's/,/, /')"
work="$prefix.work"
rm -rf "$work"
mkdir -p "$work/src"

# Unpacks a package's downloaded source and says where; the tree's own changelog must name
# the version asked for.
unpack() {
    local package=$1 version=$2 dsc
    dsc="$downloads/${package}_${version#*:}.dsc"
    [[ -f "$dsc" ]] || fail "$dsc is missing"
    dpkg-source -q -x "$dsc" "$work/src/$package" >/dev/null 2>&1 || fail "could not unpack $dsc"
    [[ "$(dpkg-parsechangelog -l "$work/src/$package/debian/changelog" -S Version)" == "$version" ]] \
        || fail "the source unpacked from $dsc is not $package $version"
    echo "$work/src/$package"
}

png_src=$(unpack libpng1.6 "$(sed -n 's/^libpng1.6 //p' <<< "$wanted")")
jpeg_src=$(unpack libjpeg-turbo "$(sed -n 's/^libjpeg-turbo //p' <<< "$wanted")")

toolchain="$root/cmake/mingw-w64.cmake"
zlib_static=/usr/x86_64-w64-mingw32/lib/libz.a
stage="$work/stage"
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

cmake -S "$png_src" -B "$work/png-build" "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_LIBRARY="$zlib_static" >/dev/null
cmake --build "$work/png-build" -j "$(nproc)" >/dev/null
DESTDIR="$stage" cmake --install "$work/png-build" >/dev/null

cmake -S "$jpeg_src" -B "$work/jpeg-build" "${common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -Wno-dev >/dev/null
cmake --build "$work/jpeg-build" -j "$(nproc)" >/dev/null
DESTDIR="$stage" cmake --install "$work/jpeg-build" >/dev/null

# The framework's JPEG reader includes the library's internal header, and declares `boolean`
# the way the Windows headers do: one type for both.
staged="$stage$prefix"
cp "$jpeg_src/jpegint.h" "$staged/include/"
sed -i 's/^#ifndef __RPCNDR_H__.*$/#if 1/' "$staged/include/jconfig.h"
! grep -q '__RPCNDR_H__' "$staged/include/jconfig.h" && grep -q 'typedef unsigned char boolean;' "$staged/include/jconfig.h" \
    || fail "jconfig.h has no boolean typedef to make unconditional"

# The stamp goes in last, and the finished prefix takes the old one's place.
echo "$wanted" > "$staged/.complete"
rm -rf "$prefix.old"
if [[ -d "$prefix" ]]; then mv "$prefix" "$prefix.old"; fi
mv "$staged" "$prefix"
rm -rf "$prefix.old" "$work"

echo "Windows image libraries ready in $prefix: $(paste -sd, "$stamp" | sed 's/,/, /')"
