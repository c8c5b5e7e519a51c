# shellcheck shell=bash
# Sourced by .ci/windows.sh: On a console.

# The Japanese texts, diagnostic lines and Ctrl-C on a console.
windows_console() {
  # --- On a console ------------------------------------------------------------
  # Run under script(1), wine gives a program a console. The console probe
  # (tests/windows/console_probe.cpp) writes long lines of one- to four-byte
  # characters through platform::writeErrorLine to a screen buffer and reads
  # them back (a chunk that split a character would show U+FFFD), and runs
  # d88cut.exe with its output on a screen buffer, in a Western code page, to
  # read its lines as the console shows them. d88cut.exe shares the console
  # with the probe there, as with a shell: no Explorer summary, no waiting.
  # For the Explorer runs the probe watches the console of d88cut.exe's own,
  # reads it once the prompt shows and presses Enter.
  step "the Japanese texts and diagnostic lines on a console under wine"
  # Runs the probe in $work with the given arguments under a pseudo-terminal;
  # its report goes to $work/console.report, its exit status to $status.
  run_on_console() {
    printf '%q ' "$wine_loader" "$probe" "$1" console.report "${@:2}" >"$work/console.sh"
    rm -f "$work/console.report"
    status=0
    (cd "$work" && timeout -k 5 60 script -qec "bash $(printf %q "$work/console.sh")" /dev/null \
      </dev/null >"$work/console.tty" 2>&1) || status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      fail "console probe $1 timed out"
    fi
    [ -f "$work/console.report" ] || fail "console probe $1 wrote no report; the terminal showed: $(cat -v "$work/console.tty")"
  }
  run_on_console chunks
  [ "$status" -eq 0 ] || { lf "$work/console.report" >&2; fail "lines of 3,000 bytes differ on the console"; }
  echo "windows: lines of 3,000 bytes of one- to four-byte characters show on a console as written"

  # Checks the code page line the probe's run writes first: anything but 932.
  check_code_page() {
    local line
    line=$(head -n 1 "$work/console.report" | tr -d '\r')
    [[ $line == "code page "* ]] || fail "the console probe reported '$line', expected its code page"
    [ "${line#code page }" != 932 ] || fail "the console has code page 932; the check needs another"
    console_code_page=${line#code page }
  }

  # The cut on a console: the recognition text shows as characters.
  mkdir "$work/console-cut"
  run_on_console run "$exe_dos" -C console-cut sample.d88
  [ "$status" -eq 0 ] || { lf "$work/console.report" >&2; fail "d88cut.exe on a console exited with $status, expected 0"; }
  check_code_page
  lf "$work/console.report" | tail -n +2 >"$work/console.lines"
  same_bytes "the lines of d88cut.exe on a console" "$work/console.lines" "$work/native.out.utf8"
  check_outputs "$work/console-cut"
  echo "windows: on a console in code page $console_code_page the recognition text shows as '$(head -n 1 "$work/console.lines")', the cutting lines follow and the fifty files are cut"

  name="Нет-曲データ🎵.d88"
  expected_missing "$name" "$argv0" >"$work/expected.err"
  run_on_console run "$exe_dos" "$name"
  [ "$status" -eq 1 ] || { lf "$work/console.report" >&2; fail "d88cut.exe on a missing $name on a console exited with $status, expected 1"; }
  check_code_page
  lf "$work/console.report" | tail -n +2 >"$work/console.lines"
  {
    cat "$work/open-failure.utf8"
    tail -n +2 "$work/expected.err"
  } >"$work/expected.lines"
  same_bytes "the lines of d88cut.exe on a missing image on a console" "$work/console.lines" "$work/expected.lines"
  echo "windows: on a console the open-failure text shows as '$(head -n 1 "$work/console.lines")' and the diagnostic line as '$(tail -n 1 "$work/console.lines")'"

  # Ctrl-C: the handler, on a thread of its own, waits while a file is being
  # created, then removes the temporary file even while it is open for
  # writing, writes its line and ends the process with STATUS_CONTROL_C_EXIT
  # (0xC000013A; the shell sees its low byte). Wine sends no Ctrl-Break
  # (GenerateConsoleCtrlEvent refuses it) and closes no console window, so
  # those two, which take the same path, are not run here.
  probe_argv0=$(dos_path "$probe")
  # check_interrupt WHAT WHEN: the probe's status, its report and its file.
  check_interrupt() {
    local what=$1 when=$2
    [ "$status" -eq $((0xC000013A & 0xff)) ] ||
      { cat "$work/interrupt.report" "$work/console.report" >&2; fail "$what: the probe exited with $status, expected STATUS_CONTROL_C_EXIT"; }
    # A file deleted while open goes when its last handle closes, which
    # wineserver may do a moment after the exit status reached the shell.
    local waited=0
    while [ -e "$work/interrupt.tmp" ] && [ "$waited" -lt 30 ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
    [ ! -e "$work/interrupt.tmp" ] || fail "$what: the temporary file is still there"
    if [ "$when" == held ]; then
      [ "$(tr -d '\r' <"$work/interrupt.report")" == "alive while held" ] ||
        fail "$what: the interrupt did not wait for the hold to end: '$(cat "$work/interrupt.report")'"
    else
      [ ! -s "$work/interrupt.report" ] || fail "$what: $(cat "$work/interrupt.report")"
    fi
  }
  interrupt_line="console_probe: interrupted; its temporary file is gone"
  for when in held writing; do
    rm -f "$work/interrupt.report" "$work/interrupt.tmp"
    run_on_console run "$probe_argv0" interrupt interrupt.report c "$when" interrupt.tmp
    check_interrupt "Ctrl-C while $when" "$when"
    lf "$work/console.report" | tail -n +2 >"$work/console.lines"
    [ "$(cat "$work/console.lines")" == "$interrupt_line" ] ||
      fail "Ctrl-C while $when: the console showed '$(cat "$work/console.lines")'"
  done
  # Alone on the console, with standard error to a file: the line as bytes.
  rm -f "$work/interrupt.report" "$work/interrupt.tmp"
  printf '%q ' "$wine_loader" "$probe" interrupt interrupt.report c writing interrupt.tmp >"$work/console.sh"
  printf '2>interrupt.err\n' >>"$work/console.sh"
  status=0
  (cd "$work" && timeout -k 5 60 script -qec "bash $(printf %q "$work/console.sh")" /dev/null </dev/null \
    >"$work/console.tty" 2>&1) || status=$?
  check_interrupt "Ctrl-C with standard error redirected" writing
  [ "$(cat "$work/interrupt.err")" == "$interrupt_line" ] ||
    fail "Ctrl-C with standard error redirected wrote '$(cat -v "$work/interrupt.err")'"
  echo "windows: Ctrl-C while a file is created and while it is written: the temporary file is removed, the interrupt line shows on the console or goes to a file, STATUS_CONTROL_C_EXIT"
}
