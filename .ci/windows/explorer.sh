# shellcheck shell=bash
# Sourced by .ci/windows.sh: Started as Explorer starts it.

# d88cut.exe started as Explorer starts it, on a virtual display.
windows_explorer() {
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
}
