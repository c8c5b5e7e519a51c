# shellcheck shell=bash
# Sourced by .ci/windows.sh: The zip package.

# The zip package, with the browser page, README.txt and a d88cut.exe
# that cuts as the native build does.
windows_zip_package() {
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
    packed=(LICENSE.txt NOTICES.txt README-ja.txt README.txt d88cut.exe d88cut.html)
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
    for library in libarchive liblzma bzip2 zlib winpthreads; do
      grep -q "$library" "$work/zip/${folder}NOTICES.txt" || fail "NOTICES.txt in ${zip##*/} has no notice of $library"
    done
    cmp -s "$work/zip/${folder}d88cut.html" "$web_page" || fail "d88cut.html in ${zip##*/} is not $web_page"
    zipped_exe=$work/zip/${folder}d88cut.exe
    check_imports "$zipped_exe" "the zipped d88cut.exe"
    mkdir "$work/zip-cut"
    run_program "$zipped_exe" "$work/zip-cut" ../sample.d88
    expect_native_cut "the zipped d88cut.exe" "$work/zip-cut"
    echo "windows: ${zip##*/} holds ${packed[*]/#/$folder}, README.txt with CRLF; its d88cut.exe cuts the sample like the native build"
  fi
}
