# shellcheck shell=bash
# Sourced by .ci/windows.sh: The scratch area and wine prefix, and what every check runs and compares with.

# The scratch area, the wine prefix, the runners and comparers every check
# uses, the expected texts and the sample image; sets work, argv0 and
# outputs (the names the native tool lists).
windows_prefix() {
  # --- Scratch area and wine prefix -------------------------------------------
  work=$(mktemp -d "${TMPDIR:-/tmp}/d88cut-windows.XXXXXX")
  export WINEPREFIX=$work/prefix
  export WINELOADER=$wine_loader
  export WINEDEBUG=-all
  # A UTF-8 locale: wine turns the UTF-8 names of the shell into UTF-16 ones.
  # The native tool runs in the C.UTF-8 locale, where its Japanese texts are
  # the UTF-8 that d88cut.exe writes to a file or pipe.
  export LANG=C.UTF-8
  unset LC_ALL
  # No mono or gecko install prompts; a console program needs neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # A console program needs no display: keep wine away from any X or Wayland
  # session so that nothing opens a window or waits for one. Only the Explorer
  # runs at the end have a display, a virtual one of their own.
  unset DISPLAY WAYLAND_DISPLAY
  xvfb_pid=
  cleanup() {
    timeout -k 5 20 wineserver -k >/dev/null 2>&1 || true
    if [ -n "$xvfb_pid" ]; then
      kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
  }
  trap cleanup EXIT

  # Creating the prefix takes the longest and prints wine's own notes; doing it
  # first keeps them out of the checked runs.
  step "creating the wine prefix"
  timeout -k 5 120 "$wine_loader" wineboot --init </dev/null >"$work/wineboot.log" 2>&1 ||
    { cat "$work/wineboot.log" >&2; fail "wineboot --init failed or timed out"; }
  # Consoles of their own (the Explorer runs) 400 columns wide, so that no
  # line of the tool wraps on the screen that is read back.
  timeout -k 5 60 "$wine_loader" reg add 'HKCU\Console' /v ScreenBufferSize /t REG_DWORD /d 0x00c80190 /f \
    </dev/null >>"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "cannot set the console size"; }
  timeout -k 5 60 wineserver -w || fail "wineserver did not finish the prefix setup"

  # Runs the program $1 (d88cut.exe or a copy) in directory $2 with the
  # remaining arguments; stdout and stderr go to $work/out and $work/err, the
  # exit status to $status. run_exe DIR ARGS... runs d88cut.exe.
  run_program() {
    local program=$1 dir=$2
    shift 2
    status=0
    (cd "$dir" && timeout -k 5 60 "$wine_loader" "$program" "$@" </dev/null >"$work/out" 2>"$work/err") || status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      fail "d88cut.exe $* timed out"
    fi
    # Drop anything wine itself prints (its own messages start with "wine:" or
    # a thread id and a debug class); the tool's lines start otherwise.
    if grep -aqE '^(wine|wineserver): |^[0-9a-f]{4}:(fixme|err|warn|trace):' "$work/err"; then
      grep -aE '^(wine|wineserver): |^[0-9a-f]{4}:(fixme|err|warn|trace):' "$work/err" | sed 's/^/windows: wine said: /' >&2
      grep -avE '^(wine|wineserver): |^[0-9a-f]{4}:(fixme|err|warn|trace):' "$work/err" >"$work/err.tool" || true
      mv "$work/err.tool" "$work/err"
    fi
  }
  run_exe() {
    run_program "$exe" "$@"
  }
  # The DOS path of a Unix one, as wine hands it to a program as argv[0].
  dos_path() {
    local path
    path=$(timeout -k 5 30 "$wine_loader" winepath -w "$1" </dev/null 2>/dev/null | tr -d '\r\n')
    [ -n "$path" ] || fail "winepath gave no DOS path for $1"
    printf '%s' "$path"
  }
  # Windows console text has CRLF line ends; the bytes are otherwise the same.
  lf() {
    sed 's/\r$//' "$1"
  }
  same_bytes() {  # same_bytes WHAT ACTUAL EXPECTED
    if ! cmp -s "$2" "$3"; then
      # What differs, as text: lines only expected with '<', only got with
      # '>'; the pipeline's end may close early, which is no failure here.
      echo "windows: $1 differs from what was expected:" >&2
      { diff <(cat -v "$3") <(cat -v "$2") || true; } | head -40 >&2 || true
      fail "$1 differs"
    fi
  }

  "$sample_writer" "$work/sample.d88"
  # The names of the files cut, as the native tool lists them.
  mapfile -t outputs < <(cut_names "$native" "$work/sample.d88")
  [ ${#outputs[@]} -gt 0 ] || fail "$native --list names no files"

  # "DISK 1 を認識しました." and "ファイルをオープンできません.", the Shift_JIS
  # bytes of the tool's source, in UTF-8 as d88cut.exe writes them redirected.
  printf 'DISK 1 \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n' | iconv -f SHIFT_JIS -t UTF-8 >"$work/expected.out"
  for name in "${outputs[@]}"; do
    printf 'cutting ... %s\n' "$name" >>"$work/expected.out"
  done
  printf '\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n' |
    iconv -f SHIFT_JIS -t UTF-8 >"$work/expected.open-failure"

  # Wine hands the program its own DOS path as argv[0]; the lines begin with
  # its name alone.
  exe_dos=$(dos_path "$exe")
  argv0=d88cut
}
