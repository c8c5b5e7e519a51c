# shellcheck shell=bash
# Sourced by .ci/windows.sh: The Windows build and the host tools it is compared with.

# Cross-compiles d88cut.exe and the console probe into build-mingw/ and
# checks that they import only Windows' own DLLs; sets exe and probe.
windows_build() {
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
}

# The sample writer and the native tool to compare with; sets
# sample_writer and native.
windows_host_tools() {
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
}
