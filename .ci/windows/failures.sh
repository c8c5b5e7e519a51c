# shellcheck shell=bash
# Sourced by .ci/windows.sh: Images that cannot be opened and outputs that cannot be written.

# An image that cannot be opened, named in ASCII and beyond.
windows_missing_images() {
  # --- An image that cannot be opened -----------------------------------------
  # The native build's stderr for `d88cut NAME` on a missing NAME, with its
  # program name put as the Windows one reads: the open-failure text
  # and, where the tool names the path, "PROGRAM: NAME: REASON".
  expected_missing() {  # expected_missing NAME WINDOWS-ARGV0 > file
    local name=$1 program=$2 dir
    dir=$(mktemp -d "$work/native-missing.XXXXXX")
    local status=0
    (cd "$dir" && LC_ALL=C.UTF-8 "$native" "$name" </dev/null >/dev/null 2>"$dir/err") || status=$?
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
}

# An output that cannot be written.
windows_unwritable_output() {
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
}

# A directory given as the image.
windows_directory_as_image() {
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
  (cd "$work/as-image" && LC_ALL=C.UTF-8 "$native" 曲データ.d88 </dev/null >/dev/null 2>"$work/native.err") || native_status=$?
  { [ "$native_status" -eq 1 ] && [ "$(tail -n 1 "$work/native.err")" == "$native: 曲データ.d88: Is a directory" ]; } ||
    fail "native d88cut on a directory said '$(tail -n 1 "$work/native.err")' with status $native_status"
  echo "windows: a directory as the image gives the open-failure text, 'Is a directory' and exit status 1, as natively"
}
