#!/usr/bin/env bash
# The Linux packages: builds a Release tree in build-package/ and runs cpack,
# which builds the browser page with emscripten in build-package/web-page/
# first; checks that cpack without emcmake stops with one line and packs
# nothing; then checks the .deb (control fields, file list with the page,
# lintian with no warnings, and the packaged d88cut run on a sample disk)
# and the .tar.gz (the same files).
#
# Run from anywhere: bash .ci/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=.ci/lib.sh
. .ci/lib.sh package

need_command cmake cmake
need_command g++ g++
need_command make make
need_command dpkg-shlibdeps dpkg-dev
need_command file file
need_command lintian lintian
# The packages hold the browser page.
need_emscripten
install_needed
node_finds_acorn

work=$(mktemp -d "${TMPDIR:-/tmp}/d88cut-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- Build and pack ---------------------------------------------------------
step "building build-package/"
rm -rf build-package
# The packages need no tests; the sample writer is built all the same.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DD88CUT_TESTS=OFF >/dev/null
cmake --build build-package -j "$(nproc)" >/dev/null

# Without emcmake on PATH (everything else of /usr/bin is there), cpack
# stops before packing, and says why in one line.
step "cpack without emcmake"
mkdir "$work/bin"
for command in /usr/bin/*; do
  [ "${command##*/}" = emcmake ] || ln -s "$command" "$work/bin/"
done
status=0
(cd build-package && PATH=$work/bin cpack </dev/null >"$work/cpack.log" 2>&1) || status=$?
[ "$status" -ne 0 ] || { cat "$work/cpack.log"; fail "cpack without emcmake succeeded"; }
said=$(grep -c 'the packages hold the browser page, and emcmake is missing (emscripten)$' "$work/cpack.log" || true)
[ "$said" -eq 1 ] || { cat "$work/cpack.log"; fail "cpack without emcmake did not say so in one line"; }
packed=$(find build-package -maxdepth 1 \( -name '*.deb' -o -name '*.tar.gz' \) -print)
[ -z "$packed" ] || fail "cpack without emcmake packed $packed"
[ ! -e build-package/web-page ] || fail "cpack without emcmake began build-package/web-page/"
echo "package: cpack without emcmake stops, packing nothing: $(grep 'emcmake is missing' "$work/cpack.log" | sed 's/^ *//')"

step "cpack (the browser page first)"
(cd build-package && cpack </dev/null >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
page=build-package/web-page/d88cut.html
[ -s "$page" ] || fail "cpack built no $page"
echo "package: cpack built the browser page, $(stat -c %s "$page") bytes"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
[ -n "$version" ] || fail "no project version in build-package/CMakeCache.txt"
arch=$(dpkg --print-architecture)
deb=build-package/d88cut_${version}_${arch}.deb
tgz=build-package/d88cut-${version}-Linux.tar.gz
[ -f "$deb" ] || fail "no $deb"
[ -f "$tgz" ] || fail "no $tgz"
echo "package: made ${deb#build-package/} and ${tgz#build-package/}"

# --- Control fields ---------------------------------------------------------
field() {
  dpkg-deb --field "$deb" "$1"
}
[ "$(field Package)" = d88cut ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[[ $(field Maintainer) == *"<"*@*">" ]] || fail "Maintainer is '$(field Maintainer)'"
[[ $(field Depends) == *libc6* ]] || fail "Depends is '$(field Depends)', no libc6"
description=$(field Description)
[ "$(printf '%s\n' "$description" | wc -l)" -ge 3 ] || fail "no long description: $description"
dpkg-deb --info "$deb"

# --- Files ------------------------------------------------------------------
expected=(
  usr/bin/d88cut
  usr/share/man/man1/d88cut.1.gz
  usr/share/man/ja/man1/d88cut.1.gz
  usr/share/doc/d88cut/README.md
  usr/share/doc/d88cut/LICENSE
  usr/share/doc/d88cut/NOTICES
  usr/share/d88cut/d88cut.html
)
deb_only=(
  usr/share/doc/d88cut/copyright
  usr/share/doc/d88cut/changelog.gz
)
# Files only (directories dropped), without the leading ./ or top folder.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./||' | sort >"$work/deb.files"
printf '%s\n' "${expected[@]}" "${deb_only[@]}" | sort >"$work/deb.expected"
diff -u "$work/deb.expected" "$work/deb.files" || fail "the .deb holds other files than expected"

tar -tzf "$tgz" | grep -v '/$' | sed "s|^d88cut-${version}-Linux/||" | sort >"$work/tgz.files"
printf '%s\n' "${expected[@]}" | sort >"$work/tgz.expected"
diff -u "$work/tgz.expected" "$work/tgz.files" || fail "the .tar.gz holds other files than expected"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/d88cut/d88cut.html | cmp -s - "$page" ||
  fail "usr/share/d88cut/d88cut.html in the .deb is not $page"
tar -xzOf "$tgz" "d88cut-${version}-Linux/usr/share/d88cut/d88cut.html" | cmp -s - "$page" ||
  fail "usr/share/d88cut/d88cut.html in the .tar.gz is not $page"
echo "package: the .deb and the .tar.gz hold the expected files, the browser page as usr/share/d88cut/d88cut.html"

# --- The packaged tool ------------------------------------------------------
dpkg-deb -x "$deb" "$work/root"
tool=$work/root/usr/bin/d88cut
file "$tool" | grep -q 'ELF.*, stripped' || fail "usr/bin/d88cut is not a stripped ELF file: $(file "$tool")"
# sed reads all that zcat writes: no closed pipe for pipefail to catch.
[[ $(zcat "$work/root/usr/share/man/man1/d88cut.1.gz" | sed -n 1p) == ".TH D88CUT 1 "*"\"d88cut $version\""* ]] ||
  fail "the man page's footer does not name d88cut $version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$work/root/usr/share/doc/d88cut/copyright" || fail "copyright is not in the machine-readable format"
# The tool is linked with libarchive's static library, whose license asks
# that the binary's documentation carry its notice.
grep -q 'Redistributions in binary form' "$work/root/usr/share/doc/d88cut/NOTICES" ||
  fail "NOTICES in the .deb does not hold libarchive's license"
[[ $(zcat "$work/root/usr/share/doc/d88cut/changelog.gz" | sed -n 1p) == "d88cut ($version) "* ]] ||
  fail "changelog.gz does not start with an entry for $version"

build-package/tests/d88sample "$work/sample.d88"
mkdir "$work/cut"
status=0
(cd "$work/cut" && "$tool" ../sample.d88 </dev/null >"$work/out" 2>"$work/err") || status=$?
[ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "the packaged d88cut exited with $status"; }
count=$(find "$work/cut" -type f | wc -l)
[ "$(cut_names "$tool" "$work/sample.d88" | sort)" == "$(find "$work/cut" -type f -printf "%f\n" | sort)" ] ||
  fail "the packaged d88cut wrote files other than those --list names"
echo "package: the packaged d88cut cuts the $count files --list names from a sample disk"

# --- lintian: errors and warnings fail, the rest is shown ------------------
step "lintian"
lintian_args=()
# As root, lintian warns unless told it is meant (newer ones refuse).
if [ "$(id -u)" -eq 0 ] && lintian --allow-root --version >/dev/null 2>&1; then
  lintian_args+=(--allow-root)
fi
status=0
lintian "${lintian_args[@]}" --pedantic --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || status=$?
cat "$work/lintian"
[ "$status" -eq 0 ] || fail "lintian exited with $status (errors or warnings, or lintian itself failed)"
# The binary is hardened as Debian's own are: no hardening tag, pedantic or not.
! grep -q 'hardening-' "$work/lintian" || fail "lintian reports a hardening tag"
echo "package: lintian --pedantic reports no errors, no warnings and no hardening tag"

step "all checks passed"
