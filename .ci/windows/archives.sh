# shellcheck shell=bash
# Sourced by .ci/windows.sh: Archives: a ZIP, an LZH and a 7z.

# A ZIP, an LZH and a 7z, and a ZIP member named in Shift_JIS.
windows_archives() {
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
}
