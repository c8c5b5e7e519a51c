#!/usr/bin/env bash
# The browser page: builds d88cut.html with emscripten in build-web/ and the
# native tool in build-web-native/, then drives the page in headless
# Chromium (tests/web/page_test.py): the demo disk, damaged sectors, a
# truncated disk, a disk that is not the known one, a file that is not a D88
# image, two known disks, 64 disks, images in ZIP and gzip files, the demo
# disk in an LZH, a 7z and a tar.gz (read by the tool itself, through
# libarchive built with emcc), names that would climb out of the zip's
# folders, a 1 GiB image, the same in a ZIP, a
# gzip file of 1.9 GB of zeros and the crafted image whose tracks all name
# one run of records must give the native tool's exit status, lines and
# table, a headline that says the outcome, and its files byte for byte in
# the zips, each disk's in a folder of its own with a safe name; the page
# must answer within 250 ms while it cuts, grow the browser's memory by at
# most 256 MiB for the 1 GiB image and its ZIP and 512 MiB for the gzip
# file, and make no request, from file:// or from a plain web server.
# Then the page must be in the win64 zip beside d88cut.exe (a MinGW-w64
# build in a scratch directory), and `cmake --install` of a native build
# must install it as share/d88cut/d88cut.html. The .deb and the tarball are
# checked by .ci/package.sh once the page is built.
#
# Leaves build-web/screenshot.png and build-web/screenshot-phone.png, the
# page after a complete, a damaged and a not-a-D88 outcome at a desktop's
# and a phone's width, for CI to keep.
#
# Run from anywhere: bash .ci/web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=.ci/lib.sh
. .ci/lib.sh web

# --- Packages ---------------------------------------------------------------
# Debian's python3 has python3-selenium; a python3 of its own on PATH may not.
python=/usr/bin/python3
mingw_triplet=x86_64-w64-mingw32
need_command cmake cmake
need_command g++ g++
need_command make make
need_command unzip unzip
need_command zip zip
need_command gzip gzip
need_command jlha jlha-utils
command -v 7z >/dev/null 2>&1 || need_command 7zz 7zip
need_emscripten
need_command chromium chromium
need_command chromedriver chromium-driver
{ [ -x "$python" ] && "$python" -c 'import selenium' 2>/dev/null; } || need python3-selenium
# The browser's memory is measured over all its processes.
{ [ -x "$python" ] && "$python" -c 'import psutil' 2>/dev/null; } || need python3-psutil
# A Japanese font, so that the screenshot shows the tool's Japanese line.
fc-list 2>/dev/null | grep -qi 'ipagothic\|noto sans cjk' || need fonts-ipafont-gothic
need_command "$mingw_triplet-g++-posix" g++-mingw-w64-x86-64-posix
# The MinGW-w64 build's libarchive takes Debian's zlib for MinGW-w64.
need_package libz-mingw-w64-dev
install_needed
node_finds_acorn

# --- Builds -----------------------------------------------------------------
step "building the native tool in build-web-native/"
cmake -S . -B build-web-native -DCMAKE_BUILD_TYPE=Release -DD88CUT_TESTS=OFF >/dev/null
cmake --build build-web-native --target d88cut d88sample -j "$(nproc)" >/dev/null
native=$root/build-web-native/d88cut
sample=$root/build-web-native/tests/d88sample

step "building the page in build-web/ (emscripten $(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p'))"
emcc_started=$SECONDS
rm -rf build-web
emcmake cmake -S . -B build-web -DD88CUT_WERROR=ON >/dev/null
cmake --build build-web -j "$(nproc)" >/dev/null
page=$root/build-web/d88cut.html
[ -s "$page" ] || fail "no $page"
echo "web: d88cut.html is $(stat -c %s "$page") bytes, built in $((SECONDS - emcc_started)) s"

# One file: nothing in it names a file or address to load.
grep -q "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';" "$page" ||
  fail "d88cut.html has no Content-Security-Policy of default-src 'none'"
if grep -Eqi '<(script|link|img|iframe)[^>]+(src|href)=' "$page"; then
  fail "d88cut.html loads something: $(grep -Eoi '<(script|link|img|iframe)[^>]+(src|href)=[^>]*' "$page" | head -3)"
fi

# --- The page in Chromium ---------------------------------------------------
step "driving the page in headless Chromium"
"$python" tests/web/page_test.py --page "$page" --tool "$native" --sample "$sample" \
  --work "$root/build-web/test" --screenshot "$root/build-web/screenshot.png"
for shot in screenshot.png screenshot-phone.png; do
  [ -s "build-web/$shot" ] || fail "no build-web/$shot"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/d88cut-web.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- cmake --install --------------------------------------------------------
step "cmake --install with the page"
log=$work/configure.log
cmake -S . -B build-web-native >"$log"
grep -q 'browser page is not built' "$log" && fail "configuring build-web-native says the page is not built: $(cat "$log")"
cmake --install build-web-native --prefix "$work/prefix" >/dev/null
cmp -s "$page" "$work/prefix/share/d88cut/d88cut.html" || fail "cmake --install put no d88cut.html in share/d88cut/"
# Without the page: configuring says so once, installing goes on without it.
cmake -S . -B "$work/nopage" -DD88CUT_TESTS=OFF -DD88CUT_WEB_PAGE="$work/none/d88cut.html" >"$log"
[ "$(grep -c 'browser page is not built' "$log")" -eq 1 ] ||
  fail "configuring without the page does not say so once: $(cat "$log")"
cmake --build "$work/nopage" --target d88cut -j "$(nproc)" >/dev/null
cmake --install "$work/nopage" --prefix "$work/prefix-nopage" >/dev/null
[ ! -e "$work/prefix-nopage/share/d88cut" ] || fail "an install without the page made share/d88cut/"
echo "web: cmake --install installs share/d88cut/d88cut.html when the page is built, and goes on without it"

# --- The win64 zip ----------------------------------------------------------
step "the win64 zip (MinGW-w64 build in a scratch directory)"
cmake --no-warn-unused-cli -S . -B "$work/mingw" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DD88CUT_WEB_PAGE="$page" >/dev/null
cmake --build "$work/mingw" --target d88cut -j "$(nproc)" >/dev/null
(cd "$work/mingw" && cpack </dev/null >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$work/mingw/CMakeCache.txt")
zip=$work/mingw/d88cut-$version-win64.zip
[ -f "$zip" ] || fail "cpack made no ${zip##*/}"
mapfile -t entries < <(unzip -Z1 "$zip" | grep -v '/$')
exe=$(printf '%s\n' "${entries[@]}" | grep -m 1 'd88cut\.exe$') || fail "${zip##*/} holds no d88cut.exe: ${entries[*]}"
html=${exe%d88cut.exe}d88cut.html
printf '%s\n' "${entries[@]}" | grep -qxF "$html" || fail "${zip##*/} holds no $html beside $exe: ${entries[*]}"
unzip -p "$zip" "$html" | cmp -s - "$page" || fail "$html in ${zip##*/} is not build-web/d88cut.html"
echo "web: ${zip##*/} holds $html beside $exe"

step "all checks passed"
