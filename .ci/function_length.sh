#!/usr/bin/env bash
# No function of the tool runs over sixty lines: every C++ function in app/,
# cutter/, image/, platform/ and web/ as clang-tidy's readability-function-size
# counts it, the code built for Windows included (read with MinGW-w64's
# headers), and every function of the page's scripts (.ci/function_length.js).
# Tables of data are not functions and are not counted.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=.ci/lib.sh
. .ci/lib.sh function-length

limit=60
mingw=x86_64-w64-mingw32-g++-posix
need_command cmake cmake
need_command g++ g++
need_command clang-tidy clang-tidy
need_command "$mingw" g++-mingw-w64-x86-64-posix
need_command node nodejs
need_package node-acorn
[ -f /usr/include/archive.h ] || need libarchive-dev
install_needed

build=build-function-length
# The compile commands, and the catalogue's generated tables the words
# include.
cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DD88CUT_TESTS=OFF >/dev/null
cmake --build "$build" --target d88app -j "$(nproc)" >/dev/null

checks='-*,readability-function-size'
config="{CheckOptions: [{key: readability-function-size.LineThreshold, value: $limit}]}"
found="$(mktemp)"
trap 'rm -f "$found"' EXIT

# tidy FILE [-- FLAGS...]: the functions of FILE over the limit into $found;
# a file clang-tidy cannot read fails the check, since it counted nothing.
tidy() {
  local file=$1 out
  shift
  if ! out="$(clang-tidy -p "$build" --quiet --checks="$checks" --config="$config" "$file" "$@" 2>&1)"; then
    echo "$out"
    fail "clang-tidy could not read $file"
  fi
  grep -E 'readability-function-size|note: [0-9]+ lines including' <<<"$out" >>"$found" || true
}

mapfile -t sources < <(git ls-files 'app/*.cpp' 'cutter/*.cpp' 'image/*.cpp' 'platform/*.cpp' 'web/*.cpp')
step "${#sources[@]} C++ files as built here"
for file in "${sources[@]}"; do
  tidy "$file"
done

# What only Windows builds, read with MinGW-w64's C++ library and system
# headers (clang's own stand for GCC's compiler headers, which it cannot read).
windows_flags=(--target=x86_64-w64-mingw32 -std=c++17 -Iapp -Icutter -Iimage -Iplatform -I"$build/catalogue")
while read -r dir; do
  case $dir in
    */include/c++* | */x86_64-w64-mingw32/include) windows_flags+=(-isystem "$dir") ;;
  esac
done < <(echo | "$mingw" -xc++ -E -v - 2>&1 | sed -n '/#include <...> search starts/,/End of search/{/^ /s/^ //p}')
mapfile -t windows < <(git grep -l '_WIN32' -- 'app/*.cpp' 'cutter/*.cpp' 'platform/*.cpp')
step "${#windows[@]} C++ files as built for Windows"
for file in "${windows[@]}"; do
  tidy "$file" -- "${windows_flags[@]}"
done

node_finds_acorn
mapfile -t scripts < <(git ls-files 'web/*.js')
step "${#scripts[@]} scripts of the page"
node .ci/function_length.js "$limit" "${scripts[@]}" >>"$found" || true

if [ -s "$found" ]; then
  sort -u "$found"
  fail "functions over $limit lines (split each by what it decides)"
fi
step "no function over $limit lines"
