# shellcheck shell=bash
# Sourced by .ci/windows.sh: Names Windows changes, the image itself, standard input, one writer.

# Names Windows changes, the image itself, standard input, -k over a
# folder, a folder made for nothing, and one writer per folder.
windows_names() {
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
}
