# shellcheck shell=bash
# Sourced by .ci/windows.sh: The options -C, -k and --list.

# -C, -k and --list under wine against the native build.
windows_options() {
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
    (cd "$dir.native" && LC_ALL=C.UTF-8 "$native" "$@" </dev/null >"$work/native-opt.out" 2>"$work/native-opt.err") ||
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
  [ "$(wc -l <"$work/out.lf")" -eq $((1 + ${#outputs[@]})) ] ||
    fail "--list printed $(wc -l <"$work/out.lf") lines, expected a header and ${#outputs[@]}"
  echo "windows: --list prints the same table of fifty files as natively and writes nothing"
}
