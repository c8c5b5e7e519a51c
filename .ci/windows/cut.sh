# shellcheck shell=bash
# Sourced by .ci/windows.sh: The native reference, and the cut under wine held against it.

# What the native build writes for the sample, in the C and a UTF-8
# locale, and check_outputs, which holds a folder against its files.
windows_native_reference() {
  # --- Native reference -------------------------------------------------------
  mkdir "$work/native"
  (cd "$work/native" && LC_ALL=C.UTF-8 "$native" ../sample.d88 </dev/null >"$work/native.out" 2>"$work/native.err") ||
    fail "native d88cut failed on the sample image"
  same_bytes "native stdout" "$work/native.out" "$work/expected.out"
  [ ! -s "$work/native.err" ] || fail "native d88cut wrote to stderr: $(cat "$work/native.err")"
  # What a console shows: the same lines with the Japanese texts as
  # characters, as the native build writes them in a UTF-8 locale.
  mkdir "$work/native-utf8"
  (cd "$work/native-utf8" && LC_ALL=C.UTF-8 "$native" ../sample.d88 </dev/null >"$work/native.out.utf8" 2>/dev/null) ||
    fail "native d88cut failed on the sample image in a UTF-8 locale"
  cp "$work/expected.open-failure" "$work/open-failure.utf8"
  same_bytes "native stdout in a UTF-8 locale" "$work/native.out.utf8" "$work/expected.out"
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
}

# The cut under wine matches the native build, over an earlier file and
# with names beyond ASCII.
# After a run of WHAT (d88cut.exe, one way or another) in DIR: status 0,
# the native build's standard output, nothing on standard error, and the
# fifty files.
expect_native_cut() {
  local what=$1 dir=$2
  [ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "$what exited with $status, expected 0"; }
  lf "$work/out" >"$work/out.lf"
  same_bytes "stdout of $what" "$work/out.lf" "$work/native.out"
  [ ! -s "$work/err" ] || fail "$what wrote to stderr: $(cat "$work/err")"
  check_outputs "$dir"
}

windows_cut() {
  # --- The cut under wine, over an earlier OPMDRV -----------------------------
  step "cutting the sample image under wine"
  mkdir "$work/cut"
  # Longer than the new OPMDRV, so a write that does not replace shows.
  head -c 9000 /dev/zero | tr '\0' 'x' >"$work/cut/OPMDRV"
  run_exe "$work/cut" ../sample.d88
  expect_native_cut d88cut.exe "$work/cut"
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
    expect_native_cut "d88cut.exe ../$image in $dir" "$work/$dir"
    echo "windows: ../$image cut in $dir: stdout, exit status 0 and the fifty files match the native build"
  done
}
