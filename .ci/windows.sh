#!/usr/bin/env bash
# The Windows build: cross-compiles d88cut.exe with MinGW-w64 into
# build-mingw/, runs it under wine on a sample image and checks that it
# behaves exactly like the native build: same console bytes (CRLF allowed),
# same exit status, the same fifty files, an earlier file replaced, nothing
# else left behind, and the open-failure and write-failure paths.
#
# Run from anywhere: bash .ci/windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS

fail() {
  echo "windows: FAIL: $*" >&2
  exit 1
}
step() {
  echo "windows: $* ($((SECONDS - started)) s)"
}

# --- Packages ---------------------------------------------------------------
mingw_triplet=x86_64-w64-mingw32
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v make >/dev/null || missing+=(make)
command -v "$mingw_triplet-g++-posix" >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
# Debian's wine package brings the wine command; the 64-bit loader that a
# 64-bit .exe needs is in wine64.
command -v wine >/dev/null || missing+=(wine)
if ! command -v wine64 >/dev/null && [ ! -x /usr/lib/wine/wine64 ]; then
  missing+=(wine64)
fi
if [ ${#missing[@]} -gt 0 ]; then
  step "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
fi

# The 64-bit loader: wine64 where it is a command of its own, else Debian's
# loader behind its wine wrapper (which would pick the 32-bit loader first
# when wine32 is installed too).
if command -v wine64 >/dev/null; then
  wine_loader=$(command -v wine64)
elif [ -x /usr/lib/wine/wine64 ]; then
  wine_loader=/usr/lib/wine/wine64
else
  fail "no 64-bit wine loader found"
fi

# --- Windows build ----------------------------------------------------------
step "cross-compiling d88cut.exe"
cmake --no-warn-unused-cli -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DD88CUT_WERROR=ON >/dev/null
cmake --build build-mingw --target d88cut -j "$(nproc)"
exe=$root/build-mingw/d88cut.exe
[ -f "$exe" ] || fail "no $exe"

"$mingw_triplet-objdump" -f "$exe" | grep -q 'file format pei-x86-64' || fail "d88cut.exe is not a 64-bit PE file"
mapfile -t dlls < <("$mingw_triplet-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ ${#dlls[@]} -gt 0 ] || fail "no imported DLLs listed for d88cut.exe"
for dll in "${dlls[@]}"; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
    *) fail "d88cut.exe imports $dll; the runtime must be linked statically" ;;
  esac
done
echo "windows: d88cut.exe imports only ${dlls[*]}"

# --- Host tools: the sample writer and the native tool to compare with -------
# build/ is reused when it holds both and they are newer than every source.
host_fresh() {
  local dir=$1
  [ -x "$dir/tests/d88sample" ] && [ -x "$dir/d88cut" ] || return 1
  [ -z "$(find image cutter tests CMakeLists.txt -newer "$dir/tests/d88sample" -print -quit)" ] || return 1
  [ -z "$(find image cutter CMakeLists.txt -newer "$dir/d88cut" -print -quit)" ] || return 1
}
if host_fresh build; then
  host=$root/build
else
  host=$root/build-host
  step "building the host tools in build-host/"
  cmake -S . -B build-host -DD88CUT_TESTS=OFF >/dev/null
  cmake --build build-host --target d88sample d88cut -j "$(nproc)"
fi
sample_writer=$host/tests/d88sample
native=$host/d88cut
echo "windows: host tools from ${host#"$root"/}/"

# --- Scratch area and wine prefix -------------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/d88cut-windows.XXXXXX")
export WINEPREFIX=$work/prefix
export WINELOADER=$wine_loader
export WINEDEBUG=-all
# No mono or gecko install prompts; a console program needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
# A console program needs no display: keep wine away from any X or Wayland
# session so that nothing opens a window or waits for one.
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  timeout -k 5 20 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# Creating the prefix takes the longest and prints wine's own notes; doing it
# first keeps them out of the checked runs.
step "creating the wine prefix"
timeout -k 5 120 "$wine_loader" wineboot --init </dev/null >"$work/wineboot.log" 2>&1 ||
  { cat "$work/wineboot.log" >&2; fail "wineboot --init failed or timed out"; }
timeout -k 5 60 wineserver -w || fail "wineserver did not finish the prefix setup"

# Runs d88cut.exe in directory $1 with the remaining arguments; stdout and
# stderr go to $work/out and $work/err, the exit status to $status.
run_exe() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && timeout -k 5 60 "$wine_loader" "$exe" "$@" </dev/null >"$work/out" 2>"$work/err") || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    fail "d88cut.exe $* timed out"
  fi
  # Drop anything wine itself prints (its own messages start with "wine:" or
  # a thread id and a debug class); the tool's lines start otherwise.
  if grep -aqE '^(wine|wineserver): |^[0-9a-f]{4}:(fixme|err|warn|trace):' "$work/err"; then
    grep -aE '^(wine|wineserver): |^[0-9a-f]{4}:(fixme|err|warn|trace):' "$work/err" | sed 's/^/windows: wine said: /' >&2
    grep -avE '^(wine|wineserver): |^[0-9a-f]{4}:(fixme|err|warn|trace):' "$work/err" >"$work/err.tool" || true
    mv "$work/err.tool" "$work/err"
  fi
}
# Windows console text has CRLF line ends; the bytes are otherwise the same.
lf() {
  sed 's/\r$//' "$1"
}
same_bytes() {  # same_bytes WHAT ACTUAL EXPECTED
  if ! cmp -s "$2" "$3"; then
    echo "windows: $1 differs; expected:" >&2
    od -An -c "$3" | head -20 >&2
    echo "windows: got:" >&2
    od -An -c "$2" | head -20 >&2
    fail "$1 differs"
  fi
}

outputs=(OPMDRV PSGDRV)
for i in $(seq -w 0 23); do outputs+=("MA0$i"); done
for i in $(seq -w 0 23); do outputs+=("MB0$i"); done

# "DISK 1 を認識しました." and "ファイルをオープンできません." in Shift_JIS.
printf 'DISK 1 \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n' >"$work/expected.out"
for name in "${outputs[@]}"; do
  printf 'cutting ... %s\n' "$name" >>"$work/expected.out"
done
printf '\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n' \
  >"$work/expected.open-failure"

"$sample_writer" "$work/sample.d88"

# --- Native reference -------------------------------------------------------
mkdir "$work/native"
(cd "$work/native" && "$native" ../sample.d88 </dev/null >"$work/native.out" 2>"$work/native.err") ||
  fail "native d88cut failed on the sample image"
same_bytes "native stdout" "$work/native.out" "$work/expected.out"
[ ! -s "$work/native.err" ] || fail "native d88cut wrote to stderr: $(cat "$work/native.err")"

# Checks that directory $1 holds exactly the fifty outputs, each identical to
# the native one, except the names given after it.
check_outputs() {
  local dir=$1
  shift
  local skip=" $* " name entry
  for name in "${outputs[@]}"; do
    [[ $skip == *" $name "* ]] && continue
    [ -f "$dir/$name" ] || fail "$name was not written"
    cmp -s "$dir/$name" "$work/native/$name" || fail "$name differs from the native build's"
  done
  for entry in "$dir"/* "$dir"/.[!.]* "$dir"/..?*; do
    [ -e "$entry" ] || continue
    name=${entry##*/}
    [[ " ${outputs[*]} " == *" $name "* ]] || fail "unexpected file left behind: $name"
  done
}

# --- The cut under wine, over an earlier OPMDRV -----------------------------
step "cutting the sample image under wine"
mkdir "$work/cut"
# Longer than the new OPMDRV, so a write that does not replace shows.
head -c 9000 /dev/zero | tr '\0' 'x' >"$work/cut/OPMDRV"
run_exe "$work/cut" ../sample.d88
[ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "d88cut.exe exited with $status, expected 0"; }
lf "$work/out" >"$work/out.lf"
same_bytes "stdout of d88cut.exe" "$work/out.lf" "$work/native.out"
[ ! -s "$work/err" ] || fail "d88cut.exe wrote to stderr: $(cat "$work/err")"
check_outputs "$work/cut"
echo "windows: stdout, exit status 0 and the fifty files match the native build; OPMDRV replaced"

# --- An image that cannot be opened -----------------------------------------
step "missing image under wine"
mkdir "$work/missing"
run_exe "$work/missing" no-such-image.d88
[ "$status" -eq 1 ] || fail "d88cut.exe on a missing image exited with $status, expected 1"
lf "$work/err" >"$work/err.lf"
same_bytes "open-failure text" "$work/err.lf" "$work/expected.open-failure"
[ ! -s "$work/out" ] || fail "d88cut.exe on a missing image wrote to stdout"
[ -z "$(ls -A "$work/missing")" ] || fail "d88cut.exe on a missing image left files: $(ls -A "$work/missing")"
echo "windows: missing image gives the open-failure text and exit status 1"

# --- An output that cannot be written: a directory named MA005 --------------
step "unwritable output under wine"
mkdir -p "$work/blocked/MA005"
run_exe "$work/blocked" ../sample.d88
[ "$status" -eq 1 ] || fail "d88cut.exe with a directory MA005 exited with $status, expected 1"
lf "$work/out" >"$work/out.lf"
same_bytes "stdout of d88cut.exe with a directory MA005" "$work/out.lf" "$work/native.out"
# Wine hands the program its own DOS path as argv[0].
argv0=$(timeout -k 5 30 "$wine_loader" winepath -w "$exe" </dev/null 2>/dev/null | tr -d '\r\n')
[ -n "$argv0" ] || fail "winepath gave no DOS path for $exe"
lf "$work/err" >"$work/err.lf"
[ "$(wc -l <"$work/err.lf")" -eq 1 ] || fail "expected one error line, got: $(cat "$work/err.lf")"
line=$(cat "$work/err.lf")
prefix="$argv0: cannot write MA005: "
[[ $line == "$prefix"?* ]] || fail "error line is '$line', expected '$prefix<reason>'"
if [ ! -d "$work/blocked/MA005" ] || [ -n "$(ls -A "$work/blocked/MA005")" ]; then
  fail "directory MA005 was changed"
fi
check_outputs "$work/blocked" MA005
echo "windows: a directory MA005 gives '${line#"$argv0: "}' and exit status 1; the other 49 files are written"

step "all checks passed"
