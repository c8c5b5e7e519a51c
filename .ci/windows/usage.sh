# shellcheck shell=bash
# Sourced by .ci/windows.sh: The help and the usage line.

# --help in English and Japanese, and the usage line naming a program
# path beyond ASCII.
windows_usage() {
  # --- A program path beyond ASCII: argv[0] in the usage line -----------------
  # With no arguments, and with three or four (the second a number): too few
  # and too many (of five process arguments the first four are kept, still too
  # many).
  step "--help in English and in Japanese under wine"
  # The help points to README.txt (README-ja.txt in Japanese); for a Japanese user it is the native
  # build's Japanese help in UTF-8 (a file gets UTF-8) but for that line.
  see_readme_ja=$(printf '\xe8\xa9\xb3\xe3\x81\x97\xe3\x81\x8f\xe3\x81\xaf d88cut.exe \xe3\x81\xa8\xe5\x90\x8c\xe3\x81\x98\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80\xe3\x83\xbc\xe3\x81\xab\xe3\x81\x82\xe3\x82\x8b README-ja.txt \xe3\x82\x92\xe8\xa6\x8b\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84\xe3\x80\x82')
  for language in en ja; do
    native_lang=C.UTF-8
    exe_lang=C.UTF-8
    last="See README.txt, beside d88cut.exe."
    if [ "$language" = ja ]; then
      native_lang=ja_XX.UTF-8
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
  moved_argv0=d88cut
  for arguments in "" "a 1 c" "a 1 c d"; do
    # shellcheck disable=SC2086 # the arguments split on purpose
    run_program "$moved_exe" "$work" $arguments
    [ "$status" -eq 1 ] || fail "d88cut.exe ${arguments:-(no arguments)} exited with $status, expected 1"
    # shellcheck disable=SC2086
    LC_ALL=C.UTF-8 "$native" $arguments </dev/null >/dev/null 2>"$work/native.err" || true
    line=$(cat "$work/native.err")
    [[ $line == "Usage: $native "* ]] || fail "native d88cut ${arguments:-(no arguments)} said '$line'"
    printf 'Usage: %s %s\n' "$moved_argv0" "${line#"Usage: $native "}" >"$work/expected.err"
    lf "$work/err" >"$work/err.lf"
    same_bytes "usage line of d88cut.exe ${arguments:-(no arguments)}" "$work/err.lf" "$work/expected.err"
    [ ! -s "$work/out" ] || fail "d88cut.exe ${arguments:-(no arguments)} wrote to stdout"
  done
  echo "windows: the usage line names $moved_argv0, with no arguments and with three or four"
}
