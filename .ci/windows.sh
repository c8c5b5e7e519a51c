#!/usr/bin/env bash
# The Windows build: cross-compiles d88cut.exe with MinGW-w64 into
# build-mingw/, runs it under wine on a sample image and checks that it
# behaves exactly like the native build: same console bytes (CRLF allowed),
# same exit status, the same fifty files, an earlier file replaced, nothing
# else left behind, and the open-failure and write-failure paths; a
# directory given as the image; -C into a new folder, -k over an earlier
# file and --list. Image, directory and program names in Japanese, Cyrillic
# and emoji work as ASCII ones do, diagnostic lines carry them in UTF-8 when
# redirected and show them on a console, where the Japanese texts show as
# characters too (redirected they stay Shift_JIS bytes). Started as Explorer
# starts it (a console of its own, on a virtual X display), d88cut.exe cuts
# each image into a folder beside it, sums up and waits for Enter. A ZIP, an
# LZH and a 7z (made with zip, jlha and 7zz) are cut as the native build
# cuts them, through libarchive built for Windows from Debian's sources, and
# a ZIP dropped as from Explorer is cut into the folder beside it. The zip
# package holds a d88cut.exe that cuts alike, the browser page (which cpack
# builds with emscripten) and a README.txt for Windows users.
#
# Run from anywhere: bash .ci/windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=.ci/lib.sh
. .ci/lib.sh windows

# --- Packages ---------------------------------------------------------------
mingw_triplet=x86_64-w64-mingw32
need_command cmake cmake
need_command g++ g++
need_command make make
need_command unzip unzip
# script(1) gives wine a terminal, and so the program a console.
need_command script bsdutils
need_command "$mingw_triplet-g++-posix" g++-mingw-w64-x86-64-posix
# libarchive, liblzma and bzip2 are built for Windows from Debian's source
# packages (apt-get source unpacks with dpkg-dev); zlib is Debian's build.
need_command dpkg-source dpkg-dev
need_package libz-mingw-w64-dev
# The archives cut under wine are made with the archivers users have.
need_command zip zip
need_command jlha jlha-utils
need_command 7zz 7zip
# Debian's wine package brings the wine command; the 64-bit loader that a
# 64-bit .exe needs is in wine64.
need_command wine wine
if ! command -v wine64 >/dev/null && [ ! -x /usr/lib/wine/wine64 ]; then
  need wine64
fi
# A console of its own (as Explorer gives a program) is a window: wine needs
# an X display for it, and Xvfb is one without a screen.
need_command Xvfb xvfb
# Wine's X driver takes these X libraries (recommended, not required, by
# Debian's wine packages).
for library in libxrender1:libXrender.so.1 libxrandr2:libXrandr.so.2 libxi6:libXi.so.6 \
  libxcursor1:libXcursor.so.1 libxfixes3:libXfixes.so.3 libxcomposite1:libXcomposite.so.1 \
  libxinerama1:libXinerama.so.1 libxxf86vm1:libXxf86vm.so.1; do
  ldconfig -p 2>/dev/null | grep -qF "${library#*:}" || need "${library%%:*}"
done
# The zip holds the browser page, which cpack builds: emscripten, the acorn
# its emcc runs with, and npm for the page's zip library.
need_command emcmake emscripten
[ -d /usr/share/nodejs/acorn ] || need node-acorn
need_command npm npm
install_needed
node_finds_acorn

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
# No D88CUT_WEB_PAGE: the zip is to hold the page this tree builds.
cmake --no-warn-unused-cli -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DD88CUT_WERROR=ON -DD88CUT_WEB_PAGE= >/dev/null
cmake --build build-mingw --target d88cut console_probe -j "$(nproc)"
exe=$root/build-mingw/d88cut.exe
[ -f "$exe" ] || fail "no $exe"
# The console probe (tests/windows/), built against the same platform library.
probe=$root/build-mingw/tests/windows/console_probe.exe
[ -f "$probe" ] || fail "no $probe"

# A 64-bit PE file that imports only Windows' own DLLs: check_imports FILE NAME
check_imports() {
  local file=$1 name=$2 dll dlls
  "$mingw_triplet-objdump" -f "$file" | grep -q 'file format pei-x86-64' || fail "$name is not a 64-bit PE file"
  mapfile -t dlls < <("$mingw_triplet-objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ ${#dlls[@]} -gt 0 ] || fail "no imported DLLs listed for $name"
  for dll in "${dlls[@]}"; do
    case "${dll,,}" in
      # advapi32.dll: libarchive's random temporary names and digests
      # (Windows' CryptoAPI).
      kernel32.dll | msvcrt.dll | ucrtbase.dll | advapi32.dll | api-ms-win-*.dll) ;;
      *) fail "$name imports $dll; the runtime must be linked statically" ;;
    esac
  done
  echo "windows: $name imports only ${dlls[*]}"
}
check_imports "$exe" d88cut.exe

# --- Host tools: the sample writer and the native tool to compare with -------
# build/ is reused when it holds both and they are newer than every source.
host_fresh() {
  local dir=$1
  [ -x "$dir/tests/d88sample" ] && [ -x "$dir/d88cut" ] || return 1
  [ -z "$(find app image cutter platform tests CMakeLists.txt -newer "$dir/tests/d88sample" -print -quit)" ] || return 1
  [ -z "$(find app image cutter platform CMakeLists.txt -newer "$dir/d88cut" -print -quit)" ] || return 1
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
# A UTF-8 locale: wine turns the UTF-8 names of the shell into UTF-16 ones.
# The native tool runs in the C locale, where its Japanese texts are the
# Shift_JIS bytes that d88cut.exe writes to a file or pipe.
export LANG=C.UTF-8
unset LC_ALL
# No mono or gecko install prompts; a console program needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
# A console program needs no display: keep wine away from any X or Wayland
# session so that nothing opens a window or waits for one. Only the Explorer
# runs at the end have a display, a virtual one of their own.
unset DISPLAY WAYLAND_DISPLAY
xvfb_pid=
cleanup() {
  timeout -k 5 20 wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Creating the prefix takes the longest and prints wine's own notes; doing it
# first keeps them out of the checked runs.
step "creating the wine prefix"
timeout -k 5 120 "$wine_loader" wineboot --init </dev/null >"$work/wineboot.log" 2>&1 ||
  { cat "$work/wineboot.log" >&2; fail "wineboot --init failed or timed out"; }
# Consoles of their own (the Explorer runs) 400 columns wide, so that no
# line of the tool wraps on the screen that is read back.
timeout -k 5 60 "$wine_loader" reg add 'HKCU\Console' /v ScreenBufferSize /t REG_DWORD /d 0x00c80190 /f \
  </dev/null >>"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "cannot set the console size"; }
timeout -k 5 60 wineserver -w || fail "wineserver did not finish the prefix setup"

# Runs the program $1 (d88cut.exe or a copy) in directory $2 with the
# remaining arguments; stdout and stderr go to $work/out and $work/err, the
# exit status to $status. run_exe DIR ARGS... runs d88cut.exe.
run_program() {
  local program=$1 dir=$2
  shift 2
  status=0
  (cd "$dir" && timeout -k 5 60 "$wine_loader" "$program" "$@" </dev/null >"$work/out" 2>"$work/err") || status=$?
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
run_exe() {
  run_program "$exe" "$@"
}
# The DOS path of a Unix one, as wine hands it to a program as argv[0].
dos_path() {
  local path
  path=$(timeout -k 5 30 "$wine_loader" winepath -w "$1" </dev/null 2>/dev/null | tr -d '\r\n')
  [ -n "$path" ] || fail "winepath gave no DOS path for $1"
  printf '%s' "$path"
}
# Windows console text has CRLF line ends; the bytes are otherwise the same.
lf() {
  sed 's/\r$//' "$1"
}
same_bytes() {  # same_bytes WHAT ACTUAL EXPECTED
  if ! cmp -s "$2" "$3"; then
    # What differs, as text: lines only expected with '<', only got with
    # '>'; the pipeline's end may close early, which is no failure here.
    echo "windows: $1 differs from what was expected:" >&2
    { diff <(cat -v "$3") <(cat -v "$2") || true; } | head -40 >&2 || true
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
(cd "$work/native" && LC_ALL=C "$native" ../sample.d88 </dev/null >"$work/native.out" 2>"$work/native.err") ||
  fail "native d88cut failed on the sample image"
same_bytes "native stdout" "$work/native.out" "$work/expected.out"
[ ! -s "$work/native.err" ] || fail "native d88cut wrote to stderr: $(cat "$work/native.err")"
# What a console shows: the same lines with the Japanese texts as
# characters, as the native build writes them in a UTF-8 locale.
mkdir "$work/native-utf8"
(cd "$work/native-utf8" && LC_ALL=C.UTF-8 "$native" ../sample.d88 </dev/null >"$work/native.out.utf8" 2>/dev/null) ||
  fail "native d88cut failed on the sample image in a UTF-8 locale"
iconv -f SHIFT_JIS -t UTF-8 "$work/expected.open-failure" >"$work/open-failure.utf8"
same_bytes "native stdout in a UTF-8 locale" "$work/native.out.utf8" <(iconv -f SHIFT_JIS -t UTF-8 "$work/expected.out")
(cd "$work/native-utf8" && LC_ALL=C.UTF-8 "$native" no-such.d88 </dev/null 2>&1 >/dev/null | head -n 1) \
  >"$work/native.err" || true
same_bytes "native open-failure text in a UTF-8 locale" "$work/native.err" "$work/open-failure.utf8"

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

# --- Names beyond ASCII ------------------------------------------------------
# Japanese names (as on most of these disks), and Cyrillic with an emoji,
# which no ANSI code page holds: image and current directory alike.
step "images and directories with Japanese, Cyrillic and emoji names under wine"
for pair in "出力|曲データ.d88" "вывод-🎹|Дискета🎵.d88"; do
  dir=${pair%%|*} image=${pair#*|}
  cp "$work/sample.d88" "$work/$image"
  mkdir "$work/$dir"
  run_exe "$work/$dir" "../$image"
  [ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "d88cut.exe ../$image in $dir exited with $status, expected 0"; }
  lf "$work/out" >"$work/out.lf"
  same_bytes "stdout of d88cut.exe ../$image in $dir" "$work/out.lf" "$work/native.out"
  [ ! -s "$work/err" ] || fail "d88cut.exe ../$image in $dir wrote to stderr: $(cat "$work/err")"
  check_outputs "$work/$dir"
  echo "windows: ../$image cut in $dir: stdout, exit status 0 and the fifty files match the native build"
done

# --- An image that cannot be opened -----------------------------------------
# Wine hands the program its own DOS path as argv[0].
argv0=$(dos_path "$exe")

# The native build's stderr for `d88cut NAME` on a missing NAME, with its
# program name put as the Windows one reads: the Shift_JIS open-failure text
# and, where the tool names the path, "PROGRAM: NAME: REASON".
expected_missing() {  # expected_missing NAME WINDOWS-ARGV0 > file
  local name=$1 program=$2 dir
  dir=$(mktemp -d "$work/native-missing.XXXXXX")
  local status=0
  (cd "$dir" && LC_ALL=C "$native" "$name" </dev/null >/dev/null 2>"$dir/err") || status=$?
  [ "$status" -eq 1 ] || fail "native d88cut on a missing $name exited with $status, expected 1"
  cmp -s <(head -n 1 "$dir/err") "$work/expected.open-failure" ||
    fail "native d88cut on a missing $name does not start with the open-failure text"
  cat "$work/expected.open-failure"
  local line
  while IFS= read -r line; do
    [[ $line == "$native: $name: "?* ]] || fail "native d88cut on a missing $name said '$line'"
    printf '%s\n' "$program: ${line#"$native: "}"
  done < <(tail -n +2 "$dir/err")
}

step "missing images under wine"
for pair in "missing|no-such-image.d88" "出力-無し|無い曲データ.d88" "вывод-нет-🎹|Нет-дискеты🎵.d88"; do
  dir=${pair%%|*} name=${pair#*|}
  expected_missing "$name" "$argv0" >"$work/expected.err"
  mkdir "$work/$dir"
  run_exe "$work/$dir" "$name"
  [ "$status" -eq 1 ] || fail "d88cut.exe on a missing $name exited with $status, expected 1"
  lf "$work/err" >"$work/err.lf"
  same_bytes "stderr of d88cut.exe on a missing $name" "$work/err.lf" "$work/expected.err"
  [ ! -s "$work/out" ] || fail "d88cut.exe on a missing $name wrote to stdout"
  [ -z "$(ls -A "$work/$dir")" ] || fail "d88cut.exe on a missing $name left files: $(ls -A "$work/$dir")"
  if [ "$(wc -l <"$work/expected.err")" -gt 1 ]; then
    line=$(tail -n 1 "$work/err.lf")
    echo "windows: missing $name gives the open-failure text, '${line#"$argv0: "}' and exit status 1"
  else
    echo "windows: missing $name gives the open-failure text and exit status 1"
  fi
done

# --- A program path beyond ASCII: argv[0] in the usage line -----------------
# With no arguments, and with three or four (the second a number): too few
# and too many (of five process arguments the first four are kept, still too
# many).
step "--help in English and in Japanese under wine"
# The help points to README.txt; for a Japanese user it is the native
# build's Japanese help in Shift_JIS (a file gets Shift_JIS bytes) but for
# that line.
see_readme_ja=$(printf '\xe8\xa9\xb3\xe3\x81\x97\xe3\x81\x8f\xe3\x81\xaf d88cut.exe \xe3\x81\xa8\xe5\x90\x8c\xe3\x81\x98\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80\xe3\x83\xbc\xe3\x81\xab\xe3\x81\x82\xe3\x82\x8b README.txt \xe3\x82\x92\xe8\xa6\x8b\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84\xe3\x80\x82' |
  iconv -f UTF-8 -t CP932)
for language in en ja; do
  native_lang=C
  exe_lang=C.UTF-8
  last="See README.txt, beside d88cut.exe."
  if [ "$language" = ja ]; then
    native_lang=ja_XX.SJIS
    exe_lang=ja_JP.UTF-8
    last=$see_readme_ja
  fi
  LANG=$exe_lang run_exe "$work" --help
  [ "$status" -eq 0 ] || fail "d88cut.exe --help ($language) exited with $status"
  lf "$work/out" >"$work/help.$language"
  [ "$(tail -n 1 "$work/help.$language")" = "$last" ] || fail "d88cut.exe --help ($language) ends '$(tail -n 1 "$work/help.$language")'"
  LC_ALL='' LANG=$native_lang "$native" --help >"$work/help.native"
  head -n -1 "$work/help.$language" >"$work/help.exe.body"
  head -n -1 "$work/help.native" >"$work/help.native.body"
  same_bytes "d88cut.exe --help ($language) but its last line" "$work/help.exe.body" "$work/help.native.body"
done
echo "windows: --help points to README.txt, in English and in Japanese"

step "a copy of d88cut.exe under a Japanese and emoji folder name, under wine"
mkdir "$work/道具-🎹"
cp "$exe" "$work/道具-🎹/d88cut.exe"
moved_exe=$work/道具-🎹/d88cut.exe
moved_argv0=$(dos_path "$moved_exe")
for arguments in "" "a 1 c" "a 1 c d"; do
  # shellcheck disable=SC2086 # the arguments split on purpose
  run_program "$moved_exe" "$work" $arguments
  [ "$status" -eq 1 ] || fail "d88cut.exe ${arguments:-(no arguments)} exited with $status, expected 1"
  # shellcheck disable=SC2086
  LC_ALL=C "$native" $arguments </dev/null >/dev/null 2>"$work/native.err" || true
  line=$(cat "$work/native.err")
  [[ $line == "Usage: $native "* ]] || fail "native d88cut ${arguments:-(no arguments)} said '$line'"
  printf 'Usage: %s %s\n' "$moved_argv0" "${line#"Usage: $native "}" >"$work/expected.err"
  lf "$work/err" >"$work/err.lf"
  same_bytes "usage line of d88cut.exe ${arguments:-(no arguments)}" "$work/err.lf" "$work/expected.err"
  [ ! -s "$work/out" ] || fail "d88cut.exe ${arguments:-(no arguments)} wrote to stdout"
done
echo "windows: the usage line names $moved_argv0, with no arguments and with three or four"

# --- An output that cannot be written: a directory named MA005 --------------
step "unwritable output under wine"
mkdir -p "$work/blocked/MA005"
run_exe "$work/blocked" ../sample.d88
[ "$status" -eq 1 ] || fail "d88cut.exe with a directory MA005 exited with $status, expected 1"
lf "$work/out" >"$work/out.lf"
same_bytes "stdout of d88cut.exe with a directory MA005" "$work/out.lf" "$work/native.out"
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

# --- A directory given as the image ------------------------------------------
step "a directory as the image under wine"
mkdir -p "$work/as-image/曲データ.d88"
run_exe "$work/as-image" 曲データ.d88
[ "$status" -eq 1 ] || fail "d88cut.exe on a directory exited with $status, expected 1"
{
  cat "$work/expected.open-failure"
  printf '%s: 曲データ.d88: Is a directory\n' "$argv0"
} >"$work/expected.err"
lf "$work/err" >"$work/err.lf"
same_bytes "stderr of d88cut.exe on a directory" "$work/err.lf" "$work/expected.err"
[ ! -s "$work/out" ] || fail "d88cut.exe on a directory wrote to stdout"
native_status=0
(cd "$work/as-image" && LC_ALL=C "$native" 曲データ.d88 </dev/null >/dev/null 2>"$work/native.err") || native_status=$?
{ [ "$native_status" -eq 1 ] && [ "$(tail -n 1 "$work/native.err")" == "$native: 曲データ.d88: Is a directory" ]; } ||
  fail "native d88cut on a directory said '$(tail -n 1 "$work/native.err")' with status $native_status"
echo "windows: a directory as the image gives the open-failure text, 'Is a directory' and exit status 1, as natively"

# --- The options: -C into a new folder, -k over an earlier file, --list ------
# Each runs natively and under wine on the same files; the outputs must be
# the same bytes, the exit statuses and the files alike. Lines on standard
# error name the program, which differs.
# compare_native WHAT DIR ARGS...: DIR holds a copy for each side, made by the
# caller as DIR.wine and DIR.native.
compare_native() {
  local what=$1 dir=$2
  shift 2
  run_exe "$dir.wine" "$@"
  local native_status=0
  (cd "$dir.native" && LC_ALL=C "$native" "$@" </dev/null >"$work/native-opt.out" 2>"$work/native-opt.err") ||
    native_status=$?
  [ "$status" -eq "$native_status" ] || { cat "$work/err" >&2; fail "$what: d88cut.exe exited with $status, natively $native_status"; }
  lf "$work/out" >"$work/out.lf"
  same_bytes "stdout of $what" "$work/out.lf" "$work/native-opt.out"
  lf "$work/err" >"$work/err.lf"
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line == "$native: "* ]]; then
      printf '%s\n' "$argv0: ${line#"$native: "}"
    else
      printf '%s\n' "$line"
    fi
  done <"$work/native-opt.err" >"$work/native-opt.err.named"
  same_bytes "stderr of $what" "$work/err.lf" "$work/native-opt.err.named"
  diff -r "$dir.wine" "$dir.native" >/dev/null || fail "$what: the files differ from the native build's: $(diff -rq "$dir.wine" "$dir.native" | head -3)"
}

step "-C, -k and --list under wine, against the native build"
mkdir "$work/opt-c.wine" "$work/opt-c.native"
compare_native "-C into a new Japanese folder" "$work/opt-c" -C "出力先/曲データ" ../sample.d88
[ "$status" -eq 0 ] || fail "-C into a new folder exited with $status"
[ "$(ls -A "$work/opt-c.wine")" == "出力先" ] || fail "-C left $(ls -A "$work/opt-c.wine") in the current directory"
check_outputs "$work/opt-c.wine/出力先/曲データ"
echo "windows: -C 出力先/曲データ makes the folders and cuts the fifty files there, as natively"

# The folders of -C made past a drive and a \\?\ prefix; a file in the way.
mkdir "$work/opt-root"
# shellcheck disable=SC1003 # a backslash, not an escape
for prefix in "" '\\?\'; do
  folder="$prefix$(dos_path "$work/opt-root")\\新${prefix:+-長い}\\深い"
  run_exe "$work" -q -C "$folder" sample.d88
  [ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "-C $folder exited with $status"; }
  { [ ! -s "$work/out" ] && [ ! -s "$work/err" ]; } || fail "-q -C $folder printed: $(cat "$work/out" "$work/err")"
done
check_outputs "$work/opt-root/新/深い"
check_outputs "$work/opt-root/新-長い/深い"
printf '%s\n' 'windows: -C makes folders under Z:\ and \\?\Z:\ paths alike'
mkdir "$work/opt-file.wine" "$work/opt-file.native"
printf 'a file\n' | tee "$work/opt-file.wine/出力" >"$work/opt-file.native/出力"
compare_native "-C through a file" "$work/opt-file" -C 出力/曲 ../sample.d88
[ "$status" -eq 1 ] || fail "-C through a file exited with $status, expected 1"
echo "windows: -C through a file says '$(sed "s/^.*: //" "$work/err.lf")' and exits with status 1, as natively"

mkdir "$work/opt-k.wine" "$work/opt-k.native"
head -c 9000 /dev/zero | tr '\0' 'x' | tee "$work/opt-k.wine/MA005" >"$work/opt-k.native/MA005"
compare_native "-k over an earlier MA005" "$work/opt-k" -k ../sample.d88
{ [ "$(tr -d x <"$work/opt-k.wine/MA005" | wc -c)" -eq 0 ] && [ "$(wc -c <"$work/opt-k.wine/MA005")" -eq 9000 ]; } ||
  fail "-k replaced the earlier MA005"
[ -s "$work/err.lf" ] || fail "-k over an earlier MA005 said nothing of it"
check_outputs "$work/opt-k.wine" MA005
line=$(head -n 1 "$work/err.lf")
echo "windows: -k keeps the earlier MA005 ('${line#"$argv0: "}'), status $status, as natively"

mkdir "$work/opt-l.wine" "$work/opt-l.native"
compare_native "--list" "$work/opt-l" -l ../sample.d88
[ "$status" -eq 0 ] || fail "--list exited with $status"
[ -z "$(ls -A "$work/opt-l.wine")" ] || fail "--list wrote $(ls -A "$work/opt-l.wine")"
[ "$(wc -l <"$work/out.lf")" -eq 51 ] || fail "--list printed $(wc -l <"$work/out.lf") lines, expected a header and fifty"
echo "windows: --list prints the same table of fifty files as natively and writes nothing"

# --- Archives: a ZIP, an LZH and a 7z ----------------------------------------
# Each holds the sample image (and the ZIP a text file beside it), made with
# the archivers users have; d88cut.exe reads it through libarchive built for
# Windows and cuts it as the native build does: the same lines, status and
# fifty files.
step "a ZIP, an LZH and a 7z under wine, against the native build"
mkdir "$work/packed"
cp "$work/sample.d88" "$work/packed/Disk.d88"
printf 'notes on the disk\n' >"$work/packed/readme.txt"
(cd "$work/packed" && zip -q ../game.zip Disk.d88 readme.txt) || fail "zip could not make game.zip"
(cd "$work/packed" && jlha a ../game.lzh Disk.d88 </dev/null >/dev/null) || fail "jlha could not make game.lzh"
(cd "$work/packed" && 7zz a -bd ../game.7z Disk.d88 </dev/null >/dev/null) || fail "7zz could not make game.7z"
for archive in game.zip game.lzh game.7z; do
  mkdir "$work/arc-$archive.wine" "$work/arc-$archive.native"
  compare_native "$archive" "$work/arc-$archive" "../$archive"
  [ "$status" -eq 0 ] || { cat "$work/err.lf" >&2; fail "$archive: d88cut.exe exited with $status, expected 0"; }
  same_bytes "stdout of d88cut.exe ../$archive" "$work/out.lf" "$work/native.out"
  check_outputs "$work/arc-$archive.wine"
done
echo "windows: game.zip (with a text file), game.lzh and game.7z cut as natively: the same lines, status 0 and the fifty files"
# A member named in Shift_JIS without the UTF-8 flag, as the archivers of
# these machines' users wrote them: read by its wide name, shown in UTF-8.
mkdir "$work/packed-sjis" "$work/arc-sjis"
cp "$work/sample.d88" "$work/packed-sjis/$(printf '\x83\x51\x81\x5b\x83\x80').d88"
(cd "$work/packed-sjis" && LC_ALL=C zip -q ../sjis.zip ./*.d88) || fail "zip could not make sjis.zip"
run_exe "$work/arc-sjis" -t ../sjis.zip
lf "$work/out" >"$work/out.lf"
[ "$status" -eq 0 ] && [ "$(cat "$work/out.lf")" == "../sjis.zip: ゲーム.d88: all fifty files are whole" ] ||
  { cat "$work/err" "$work/out.lf" >&2; fail "sjis.zip: status $status, expected 0 and its member named ゲーム.d88"; }
echo "windows: a ZIP member named in Shift_JIS is read and named ゲーム.d88"

# --- Names Windows changes, the image itself, standard input, one writer -----
# A part of -C's path or the image's that ends in a space or a dot, or that
# is a device name, is refused before anything is made; an output name that
# is the image is left alone; "-" reads standard input from a pipe or a
# redirect; -k names a folder that has an output's name; runs started
# together into one folder wait for each other; a folder made for a disk
# that gave no file goes again.
step "names Windows changes, the image itself, standard input and one writer per folder under wine"
mkdir "$work/names"
cp "$work/sample.d88" "$work/names/NUL.d88"
for pair in "-C|sp |sp |ends in a space, which Windows drops from a name; nothing was made" \
  "-C|x..|x..|ends in a dot, which Windows drops from a name; nothing was made" \
  "-C|sp2 /sub|sp2 |ends in a space, which Windows drops from a name; nothing was made" \
  "-C|out/COM1.d|COM1.d|is a device name on Windows (NUL, CON, PRN, AUX, COM1-COM9, LPT1-LPT9, with any extension), not a file name; nothing was made" \
  "|NUL.d88|NUL.d88|is a device name on Windows (NUL, CON, PRN, AUX, COM1-COM9, LPT1-LPT9, with any extension), not a file name; nothing was read"; do
  IFS='|' read -r option path part words <<<"$pair"
  if [ -n "$option" ]; then
    run_exe "$work/names" -q "$option" "$path" ../sample.d88
    printf '%s: %s: %s %s\n' "$argv0" "$path" "'$part'" "$words" >"$work/expected.err"
  else
    run_exe "$work/names" -q "$path"
    { cat "$work/expected.open-failure"; printf '%s: %s: %s %s\n' "$argv0" "$path" "'$part'" "$words"; } >"$work/expected.err"
  fi
  [ "$status" -eq 1 ] || fail "d88cut.exe ${option:+$option }'$path' exited with $status, expected 1"
  lf "$work/err" >"$work/err.lf"
  same_bytes "stderr of d88cut.exe ${option:+$option }'$path'" "$work/err.lf" "$work/expected.err"
  [ "$(ls -A "$work/names")" == NUL.d88 ] || fail "d88cut.exe ${option:+$option }'$path' made $(ls -A "$work/names")"
done
echo "windows: -C 'sp ', 'x..', 'sp2 /sub', 'out/COM1.d' and an image NUL.d88 are refused with one line, nothing made"

mkdir "$work/itself"
cp "$work/sample.d88" "$work/itself/MA005"
run_exe "$work/itself" -q MA005
[ "$status" -eq 1 ] || fail "d88cut.exe on an image named MA005 exited with $status, expected 1"
printf '%s: MA005: MA005 is the image itself; not replaced\n' "$argv0" >"$work/expected.err"
lf "$work/err" >"$work/err.lf"
same_bytes "stderr of d88cut.exe on an image named MA005" "$work/err.lf" "$work/expected.err"
cmp -s "$work/itself/MA005" "$work/sample.d88" || fail "the image named MA005 was cut over"
check_outputs "$work/itself" MA005
echo "windows: an image named MA005 is not cut over itself: '$(sed "s/^.*MA005: //" "$work/err.lf")', status 1"

mkdir "$work/stdin"
status=0
(cd "$work/stdin" && timeout -k 5 60 "$wine_loader" "$exe" -q -C redirected - <"$work/sample.d88" >"$work/out" \
  2>"$work/err") || status=$?
[ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "d88cut.exe - with a redirect exited with $status"; }
check_outputs "$work/stdin/redirected"
status=0
(cd "$work/stdin" && timeout -k 5 60 "$wine_loader" "$exe" -q -C piped - < <(cat "$work/sample.d88") >"$work/out" \
  2>"$work/err") || status=$?
[ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "d88cut.exe - from a pipe exited with $status"; }
check_outputs "$work/stdin/piped"
echo "windows: d88cut.exe - cuts an image from a pipe and from a redirect"

mkdir -p "$work/keep-dir/MA000"
run_exe "$work/keep-dir" -q -k ../sample.d88
[ "$status" -eq 1 ] || fail "-k with a folder MA000 exited with $status, expected 1"
printf '%s: MA000: not written: a directory of that name exists (--keep-old-files)\n' "$argv0" >"$work/expected.err"
lf "$work/err" >"$work/err.lf"
same_bytes "stderr of -k with a folder MA000" "$work/err.lf" "$work/expected.err"
rmdir "$work/keep-dir/MA000"
check_outputs "$work/keep-dir" MA000
echo "windows: -k with a folder MA000 says so, status 1"

printf 'not a disk image, but forced\n%2000s\n' x >"$work/names/forced.txt"
run_exe "$work/names" -q -f -C made/here forced.txt
[ "$status" -eq 2 ] || fail "-f -C made/here on a text file exited with $status, expected 2"
[ ! -e "$work/names/made" ] || fail "-C left the folder made for a disk that gave no file"
echo "windows: a folder of -C made for a disk that gave no file goes again"

mkdir "$work/writers"
pids=()
for i in 1 2 3 4; do
  (cd "$work/writers" && timeout -k 5 60 "$wine_loader" "$exe" -q -C out ../sample.d88 </dev/null \
    >"$work/writer$i.out" 2>"$work/writer$i.err") &
  pids+=($!)
done
for i in 1 2 3 4; do
  wait "${pids[$((i - 1))]}" || fail "run $i of four into one folder failed: $(cat "$work/writer$i.err")"
  lf "$work/writer$i.err" >"$work/err.lf"
  ! grep -avxF "$argv0: out: waiting for another d88cut writing there" "$work/err.lf" ||
    fail "run $i of four into one folder said more than that it waits"
done
check_outputs "$work/writers/out"
waits=$(cat "$work"/writer?.err | grep -ac 'waiting for another d88cut' || true)
echo "windows: four runs started together into one folder: the fifty files whole, $waits of them said they waited"

# --- On a console ------------------------------------------------------------
# Run under script(1), wine gives a program a console. The console probe
# (tests/windows/console_probe.cpp) writes long lines of one- to four-byte
# characters through platform::writeErrorLine to a screen buffer and reads
# them back (a chunk that split a character would show U+FFFD), and runs
# d88cut.exe with its output on a screen buffer, in a Western code page, to
# read its lines as the console shows them. d88cut.exe shares the console
# with the probe there, as with a shell: no Explorer summary, no waiting.
# For the Explorer runs the probe watches the console of d88cut.exe's own,
# reads it once the prompt shows and presses Enter.
step "the Japanese texts and diagnostic lines on a console under wine"
# Runs the probe in $work with the given arguments under a pseudo-terminal;
# its report goes to $work/console.report, its exit status to $status.
run_on_console() {
  printf '%q ' "$wine_loader" "$probe" "$1" console.report "${@:2}" >"$work/console.sh"
  rm -f "$work/console.report"
  status=0
  (cd "$work" && timeout -k 5 60 script -qec "bash $(printf %q "$work/console.sh")" /dev/null \
    </dev/null >"$work/console.tty" 2>&1) || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    fail "console probe $1 timed out"
  fi
  [ -f "$work/console.report" ] || fail "console probe $1 wrote no report; the terminal showed: $(cat -v "$work/console.tty")"
}
run_on_console chunks
[ "$status" -eq 0 ] || { lf "$work/console.report" >&2; fail "lines of 3,000 bytes differ on the console"; }
echo "windows: lines of 3,000 bytes of one- to four-byte characters show on a console as written"

# Checks the code page line the probe's run writes first: anything but 932.
check_code_page() {
  local line
  line=$(head -n 1 "$work/console.report" | tr -d '\r')
  [[ $line == "code page "* ]] || fail "the console probe reported '$line', expected its code page"
  [ "${line#code page }" != 932 ] || fail "the console has code page 932; the check needs another"
  console_code_page=${line#code page }
}

# The cut on a console: the recognition text shows as characters.
mkdir "$work/console-cut"
run_on_console run "$argv0" -C console-cut sample.d88
[ "$status" -eq 0 ] || { lf "$work/console.report" >&2; fail "d88cut.exe on a console exited with $status, expected 0"; }
check_code_page
lf "$work/console.report" | tail -n +2 >"$work/console.lines"
same_bytes "the lines of d88cut.exe on a console" "$work/console.lines" "$work/native.out.utf8"
check_outputs "$work/console-cut"
echo "windows: on a console in code page $console_code_page the recognition text shows as '$(head -n 1 "$work/console.lines")', the cutting lines follow and the fifty files are cut"

name="Нет-曲データ🎵.d88"
expected_missing "$name" "$argv0" >"$work/expected.err"
run_on_console run "$argv0" "$name"
[ "$status" -eq 1 ] || { lf "$work/console.report" >&2; fail "d88cut.exe on a missing $name on a console exited with $status, expected 1"; }
check_code_page
lf "$work/console.report" | tail -n +2 >"$work/console.lines"
{
  cat "$work/open-failure.utf8"
  tail -n +2 "$work/expected.err"
} >"$work/expected.lines"
same_bytes "the lines of d88cut.exe on a missing image on a console" "$work/console.lines" "$work/expected.lines"
echo "windows: on a console the open-failure text shows as '$(head -n 1 "$work/console.lines")' and the diagnostic line as '$(tail -n 1 "$work/console.lines")'"

# Ctrl-C: the handler, on a thread of its own, waits while a file is being
# created, then removes the temporary file even while it is open for
# writing, writes its line and ends the process with STATUS_CONTROL_C_EXIT
# (0xC000013A; the shell sees its low byte). Wine sends no Ctrl-Break
# (GenerateConsoleCtrlEvent refuses it) and closes no console window, so
# those two, which take the same path, are not run here.
probe_argv0=$(dos_path "$probe")
# check_interrupt WHAT WHEN: the probe's status, its report and its file.
check_interrupt() {
  local what=$1 when=$2
  [ "$status" -eq $((0xC000013A & 0xff)) ] ||
    { cat "$work/interrupt.report" "$work/console.report" >&2; fail "$what: the probe exited with $status, expected STATUS_CONTROL_C_EXIT"; }
  [ ! -e "$work/interrupt.tmp" ] || fail "$what: the temporary file is still there"
  if [ "$when" == held ]; then
    [ "$(tr -d '\r' <"$work/interrupt.report")" == "alive while held" ] ||
      fail "$what: the interrupt did not wait for the hold to end: '$(cat "$work/interrupt.report")'"
  else
    [ ! -s "$work/interrupt.report" ] || fail "$what: $(cat "$work/interrupt.report")"
  fi
}
interrupt_line="console_probe: interrupted; its temporary file is gone"
for when in held writing; do
  rm -f "$work/interrupt.report" "$work/interrupt.tmp"
  run_on_console run "$probe_argv0" interrupt interrupt.report c "$when" interrupt.tmp
  check_interrupt "Ctrl-C while $when" "$when"
  lf "$work/console.report" | tail -n +2 >"$work/console.lines"
  [ "$(cat "$work/console.lines")" == "$interrupt_line" ] ||
    fail "Ctrl-C while $when: the console showed '$(cat "$work/console.lines")'"
done
# Alone on the console, with standard error to a file: the line as bytes.
rm -f "$work/interrupt.report" "$work/interrupt.tmp"
printf '%q ' "$wine_loader" "$probe" interrupt interrupt.report c writing interrupt.tmp >"$work/console.sh"
printf '2>interrupt.err\n' >>"$work/console.sh"
status=0
(cd "$work" && timeout -k 5 60 script -qec "bash $(printf %q "$work/console.sh")" /dev/null </dev/null \
  >"$work/console.tty" 2>&1) || status=$?
check_interrupt "Ctrl-C with standard error redirected" writing
[ "$(cat "$work/interrupt.err")" == "$interrupt_line" ] ||
  fail "Ctrl-C with standard error redirected wrote '$(cat -v "$work/interrupt.err")'"
echo "windows: Ctrl-C while a file is created and while it is written: the temporary file is removed, the interrupt line shows on the console or goes to a file, STATUS_CONTROL_C_EXIT"

# --- Started as Explorer starts it -----------------------------------------
# Explorer starts d88cut.exe in a console of its own, with the full paths of
# the files dropped onto it. `wine start /wait /unix` does the same; the new
# console is a window, so these runs have a virtual X display (Xvfb). The
# probe attaches to that console, reads it once the prompt shows, checks that
# the program still waits, and presses Enter.
step "started as from Explorer, under wine on a virtual display"
# A wine session begun without a display opens no windows: the session ends
# before the display comes, and again before the runs without one. The DOS
# paths are had first, as winepath begins a session too.
end_wine_session() {
  timeout -k 5 20 wineserver -k >/dev/null 2>&1 || true
  timeout -k 5 30 wineserver -w || fail "the wine session did not end"
}
mkdir "$work/ディスク" "$work/多い"
cp "$work/sample.d88" "$work/ディスク/ディスク.d88"
# Without sector 2 of track 12: MB000 is not cut.
"$sample_writer" "$work/ディスク/欠け.d88" --remove 12 2
printf 'not a disk image\n' >"$work/ディスク/メモ.txt"
# Runs d88cut.exe as Explorer would with the given (DOS) paths; the screen
# goes to $work/explorer.report, its last line "status N". The probe reads
# the screen once the folder $sign_folder is there (if set).
run_from_explorer() {
  {
    printf '%q ' "$wine_loader" start /wait /unix "$exe" "$@"
    printf '&\n'
    printf '%q ' "$wine_loader" "$probe" watch explorer.report d88cut.exe ${sign_folder:+"$sign_folder"}
    # shellcheck disable=SC2016 # for the script written here
    printf '\nwatched=$?\nwait\nexit $watched\n'
  } >"$work/explorer.sh"
  rm -f "$work/explorer.report"
  status=0
  (cd "$work" && DISPLAY=$explorer_display timeout -k 5 90 bash "$work/explorer.sh" </dev/null \
    >"$work/explorer.log" 2>&1) || status=$?
  [ -f "$work/explorer.report" ] || { cat "$work/explorer.log" >&2; fail "the Explorer run wrote no report"; }
  [ "$status" -eq 0 ] || { cat "$work/explorer.report" "$work/explorer.log" >&2; fail "the Explorer run failed ($status)"; }
}
disk_image=$(dos_path "$work/ディスク/ディスク.d88")
disk_folder=$(dos_path "$work/ディスク")\\ディスク
gap=$(dos_path "$work/ディスク/欠け.d88")
gap_folder=$(dos_path "$work/ディスク")\\欠け
memo=$(dos_path "$work/ディスク/メモ.txt")
memo_folder=$(dos_path "$work/ディスク")\\メモ
many_folder=$(dos_path "$work/多い")
mkdir "$work/ダウンロード"
cp "$work/game.zip" "$work/ダウンロード/ゲーム.zip"
dropped_zip=$(dos_path "$work/ダウンロード/ゲーム.zip")
dropped_zip_folder=$(dos_path "$work/ダウンロード")\\ゲーム
end_wine_session
# Xvfb takes a free display and says which.
Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb gave no display"; }
explorer_display=:$(head -n 1 "$work/display")
sign_folder=$disk_folder
run_from_explorer "$disk_image" "$gap" "$memo"
# What the screen must hold: each image's lines (those of the native build
# cutting into its folder, standard output and error in the order written,
# naming the image as given), the summary and the prompt.
mkdir "$work/native-explorer"
cp "$work/ディスク/欠け.d88" "$work/ディスク/メモ.txt" "$work/native-explorer/"
native_lines() {  # native_lines IMAGE DOS-IMAGE STATUS
  local image=$1 dos_image=$2 wanted=$3 line native_status=0
  (cd "$work/native-explorer" && LC_ALL=C.UTF-8 "$native" -C "${image%.*}" -- "$image" </dev/null \
    >"$work/native.lines" 2>&1) || native_status=$?
  [ "$native_status" -eq "$wanted" ] || fail "native d88cut on $image exited with $native_status, expected $wanted"
  while IFS= read -r line; do
    if [[ $line == "$native: $image: "* ]]; then
      printf '%s\n' "$argv0: $dos_image: ${line#"$native: $image: "}"
    else
      printf '%s\n' "$line"
    fi
  done <"$work/native.lines"
}
{
  printf 'Cutting %s into %s\n' "$disk_image" "$disk_folder"
  cat "$work/native.out.utf8"
  printf '\nCutting %s into %s\n' "$gap" "$gap_folder"
  native_lines 欠け.d88 "$gap" 2
  printf '\nCutting %s into %s\n' "$memo" "$memo_folder"
  native_lines メモ.txt "$memo" 3
  printf '\n'
  # The summary words each image's outcome: the file not cut counted, and
  # what kind of file the text is, in the native tool's words.
  memo_why=$(sed -n 's/.*: not a D88 image: \(.*\); nothing was cut$/\1/p' "$work/native.lines")
  printf 'ディスク.d88: the fifty files are in %s\n' "$disk_folder"
  printf '欠け.d88: 1 file could not be cut, see the lines above; the others are in %s\n' "$gap_folder"
  printf 'メモ.txt: nothing was cut: not a D88 image: %s\n' "$memo_why"
  printf '\nPress Enter to close this window.\n'
  printf 'status 2\n'
} >"$work/expected.explorer"
lf "$work/explorer.report" >"$work/explorer.lines"
if ! cmp -s "$work/explorer.lines" "$work/expected.explorer"; then
  # Once in some twenty runs wine's console has been read back differing
  # from what the tool wrote, which is the same every time. What it showed
  # stays in the log; a second run from a clean start must show the screen
  # exactly.
  echo "windows: note: the screen of the first Explorer run was read back differing; running it again:" >&2
  { diff <(cat -v "$work/expected.explorer") <(cat -v "$work/explorer.lines") || true; } | head -40 >&2 || true
  rm -rf "$work/ディスク/ディスク" "$work/ディスク/欠け"
  run_from_explorer "$disk_image" "$gap" "$memo"
  lf "$work/explorer.report" >"$work/explorer.lines"
fi
same_bytes "the screen of d88cut.exe started from Explorer" "$work/explorer.lines" "$work/expected.explorer"
check_outputs "$work/ディスク/ディスク"
check_outputs "$work/ディスク/欠け" MB000
[ ! -e "$work/ディスク/欠け/MB000" ] || fail "MB000 was cut from 欠け.d88"
beside=$(cd "$work/ディスク" && printf '%s\n' * .[!.]* | grep -vx '\.\[!\.\]\*' | sort | tr '\n' ' ')
[ "$beside" == "$(printf '%s\n' ディスク ディスク.d88 欠け 欠け.d88 メモ.txt | sort | tr '\n' ' ')" ] ||
  fail "beside the images: $beside, expected the folders ディスク and 欠け only"
echo "windows: dropped ディスク.d88, 欠け.d88 and メモ.txt: their files in ディスク\\ and 欠け\\ (all but MB000), no folder for メモ.txt; the lines and the summary on the screen; it waited for Enter and ended with status 2"

# A ZIP dropped as it was downloaded: its image is cut into the folder
# named after it, beside it, as an image's would be; the text file in it
# passes silently.
sign_folder=$dropped_zip_folder
run_from_explorer "$dropped_zip"
lf "$work/explorer.report" >"$work/explorer.lines"
{ [ "$(head -n 1 "$work/explorer.lines")" == "Cutting $dropped_zip into $dropped_zip_folder" ] &&
  [ "$(tail -n 2 "$work/explorer.lines" | head -n 1)" == "Press Enter to close this window." ] &&
  [ "$(tail -n 1 "$work/explorer.lines")" == "status 0" ]; } ||
  { cat "$work/explorer.lines" >&2; fail "a dropped ZIP was not cut into the folder beside it with status 0"; }
! grep -q 'readme' "$work/explorer.lines" || { cat "$work/explorer.lines" >&2; fail "the screen of a dropped ZIP names its text file"; }
check_outputs "$work/ダウンロード/ゲーム"
beside=$(cd "$work/ダウンロード" && printf '%s\n' * .[!.]* | grep -vx '\.\[!\.\]\*' | sort | tr '\n' ' ')
[ "$beside" == "$(printf '%s\n' ゲーム ゲーム.zip | sort | tr '\n' ' ')" ] ||
  fail "beside the dropped ZIP: $beside, expected the folder ゲーム only"
summary=$(grep '^ゲーム.zip: ' "$work/explorer.lines" || true)
[ -n "$summary" ] || { cat "$work/explorer.lines" >&2; fail "the summary of a dropped ZIP does not name it"; }
echo "windows: dropped ゲーム.zip: its fifty files in ゲーム\\ beside it, the summary '$summary', status 0"

# More files dropped than the tool takes: the first 63 (of 64 arguments
# with the program's own) are cut, the summary says how many were left.
many=()
for i in $(seq -w 1 66); do
  printf 'not a disk image\n' >"$work/多い/メモ$i.txt"
  many+=("$many_folder\\メモ$i.txt")
done
sign_folder=
run_from_explorer "${many[@]}"
lf "$work/explorer.report" >"$work/explorer.lines"
# (The native tool exits with 3 there, which is no failure of this script.)
memo_why=$(printf 'not a disk image\n' >"$work/native-explorer/memo.txt" &&
  cd "$work/native-explorer" && { LC_ALL=C.UTF-8 "$native" memo.txt 2>&1 || true; } |
  sed -n 's/.*: not a D88 image: \(.*\); nothing was cut$/\1/p')
[ -n "$memo_why" ] || fail "the native tool said no kind of file for a text file"
{
  printf 'メモ63.txt: nothing was cut: not a D88 image: %s\n' "$memo_why"
  printf '3 more files were dropped; at most 63 are taken at a time, so drop them again:\n'
  printf '  メモ%s.txt\n' 64 65 66
  printf '\nPress Enter to close this window.\n'
  printf 'status 1\n'
} >"$work/expected.explorer"
same_bytes "the end of the summary of 66 files dropped" <(tail -n 8 "$work/explorer.lines") "$work/expected.explorer"
! grep -q '^Cutting .*メモ64' "$work/explorer.lines" || fail "a 64th file dropped was taken"
echo "windows: 66 files dropped: 63 taken, the summary names the 3 left, status 1"

# A double-click: no image, a word on how to use it, the same wait.
sign_folder=
run_from_explorer
lf "$work/explorer.report" >"$work/explorer.lines"
{ grep -qx 'To use it, drop a D88 image (a .d88 file) onto d88cut.exe: its files go' "$work/explorer.lines" &&
  grep -qx '    d88cut.exe IMAGE' "$work/explorer.lines" &&
  [ "$(tail -n 2 "$work/explorer.lines" | head -n 1)" == "Press Enter to close this window." ] &&
  [ "$(tail -n 1 "$work/explorer.lines")" == "status 0" ]; } ||
  { cat "$work/explorer.lines" >&2; fail "a double-click did not say how to use d88cut.exe"; }
echo "windows: a double-click says how to use it ('$(head -n 1 "$work/explorer.lines")'), waits for Enter and ends with status 0"
end_wine_session
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=

# --- The zip package ---------------------------------------------------------
# cpack in build-mingw builds the browser page in build-mingw/web-page/ and
# makes d88cut-VERSION-win64.zip: d88cut.exe, d88cut.html, README.txt
# (packaging/README-windows.txt with CRLF line ends) and LICENSE.txt, at the
# top or in one folder. The d88cut.exe in it cuts the sample like the native
# build.
step "the zip package, with the browser page"
if [ ! -f build-mingw/CPackConfig.cmake ]; then
  echo "windows: SKIP: no CPack configuration in build-mingw/, so no zip package to check"
else
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build-mingw/CMakeCache.txt)
  [ -n "$version" ] || fail "no CMAKE_PROJECT_VERSION in build-mingw/CMakeCache.txt"
  zip=$root/build-mingw/d88cut-$version-win64.zip
  rm -f "$zip"
  (cd build-mingw && cpack </dev/null >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed in build-mingw"; }
  [ -f "$zip" ] || fail "cpack made no ${zip##*/}; build-mingw holds: $(cd build-mingw && ls -- *.zip 2>/dev/null)"
  mapfile -t entries < <(unzip -Z1 "$zip" | grep -v '/$')
  [ ${#entries[@]} -gt 0 ] || fail "${zip##*/} is empty"
  folder=
  [[ ${entries[0]} == */* ]] && folder=${entries[0]%%/*}/
  listed=$(printf '%s\n' "${entries[@]}" | sort)
  web_page=build-mingw/web-page/d88cut.html
  [ -s "$web_page" ] || fail "cpack built no $web_page"
  packed=(LICENSE.txt README-ja.txt README.txt d88cut.exe d88cut.html)
  wanted=$(for file in "${packed[@]}"; do printf '%s%s\n' "$folder" "$file"; done | sort)
  [ "$listed" == "$wanted" ] || fail "${zip##*/} holds ${listed//$'\n'/ }, expected ${wanted//$'\n'/ }"
  mkdir "$work/zip"
  unzip -q "$zip" -d "$work/zip"
  readme=$work/zip/${folder}README.txt
  [ -s "$readme" ] || fail "README.txt in ${zip##*/} is empty"
  ! grep -q -v $'\r$' "$readme" || fail "README.txt in ${zip##*/} has lines without CRLF: $(grep -n -m 3 -v $'\r$' "$readme" | cut -c 1-60)"
  cmp -s <(tr -d '\r' <"$readme") packaging/README-windows.txt ||
    fail "README.txt in ${zip##*/} is not packaging/README-windows.txt"
  cmp -s <(tr -d '\r' <"$work/zip/${folder}README-ja.txt") packaging/README-windows-ja.txt ||
    fail "README-ja.txt in ${zip##*/} is not packaging/README-windows-ja.txt"
  [ -s "$work/zip/${folder}LICENSE.txt" ] || fail "LICENSE.txt in ${zip##*/} is empty"
  cmp -s "$work/zip/${folder}d88cut.html" "$web_page" || fail "d88cut.html in ${zip##*/} is not $web_page"
  zipped_exe=$work/zip/${folder}d88cut.exe
  check_imports "$zipped_exe" "the zipped d88cut.exe"
  mkdir "$work/zip-cut"
  run_program "$zipped_exe" "$work/zip-cut" ../sample.d88
  [ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "the zipped d88cut.exe exited with $status, expected 0"; }
  lf "$work/out" >"$work/out.lf"
  same_bytes "stdout of the zipped d88cut.exe" "$work/out.lf" "$work/native.out"
  [ ! -s "$work/err" ] || fail "the zipped d88cut.exe wrote to stderr: $(cat "$work/err")"
  check_outputs "$work/zip-cut"
  echo "windows: ${zip##*/} holds ${packed[*]/#/$folder}, README.txt with CRLF; its d88cut.exe cuts the sample like the native build"
fi

step "all checks passed"
