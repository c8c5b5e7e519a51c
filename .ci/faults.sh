#!/usr/bin/env bash
# Fault injection: runs the built d88cut (with --fsync) under libfiu's
# fiu-run with random failures of pread (how the image is read), and of
# write, fsync and close of the output files, at a few probabilities, each
# run in a fresh directory that holds an earlier file of every output name.
# (The tool creates, links, renames and removes its files relative to the
# directory it holds, with calls libfiu does not wrap; the tests' own fault
# library fails those.) At every run:
#   - each output file is either the earlier file, untouched, or
#     byte-identical to the file of a clean run;
#   - no temporary file (or anything else) is left behind, unless the line
#     of a failed write names it as one that could not be removed;
#   - a run that exits 0 has exactly the clean run's output, files and (empty)
#     standard error: an injected fault may pass unnoticed only when it
#     changed nothing;
#   - a run whose outcome differs exits 1, and standard error names every file
#     left at its earlier bytes (or says why nothing could be cut).
#
#   bash .ci/faults.sh [BUILD_DIR]
#
# BUILD_DIR (default build/) must hold d88cut and tests/d88sample.
# D88CUT_FAULT_RUNS (default 12) sets the runs per fault point and
# probability.
set -euo pipefail
cd "$(dirname "$0")/.."
# The console texts are checked as their Shift_JIS bytes.
export LC_ALL=C
build=${1:-build}
runs_each=${D88CUT_FAULT_RUNS:-12}

# shellcheck source=.ci/lib.sh
. .ci/lib.sh faults

need_command fiu-run fiu-utils
install_needed
tool=$(realpath "$build/d88cut")
sample_writer=$build/tests/d88sample
if [ ! -x "$tool" ] || [ ! -x "$sample_writer" ]; then
  fail "no $build/d88cut or $build/tests/d88sample; build first"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/d88cut-faults.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$sample_writer" "$work/sample.d88"
image=$work/sample.d88
mapfile -t outputs < <(cut_names "$tool" "$image")
[ ${#outputs[@]} -gt 0 ] || fail "$tool --list names no files"

# Earlier files, one of each name, different from any cut.
mkdir "$work/earlier"
for name in "${outputs[@]}"; do
  printf 'earlier %s\n' "$name" >"$work/earlier/$name"
done

# The clean run, over the earlier files.
cp -a "$work/earlier" "$work/clean"
(cd "$work/clean" && "$tool" --fsync "$image" >"$work/clean.out" 2>"$work/clean.err") || fail "the clean run failed"
[ ! -s "$work/clean.err" ] || fail "the clean run wrote to standard error: $(cat "$work/clean.err")"
(cd "$work/clean" && md5sum "${outputs[@]}") >"$work/clean.md5"
(cd "$work/earlier" && md5sum "${outputs[@]}") >"$work/earlier.md5"
cmp -s "$work/clean.md5" "$work/earlier.md5" && fail "the clean run replaced nothing"

points=(posix/io/rw/pread posix/io/rw/write posix/io/sync/fsync posix/io/oc/close)
probabilities=(0.01 0.05 0.25)

runs=0
unchanged=0
changed=0
declare -A hit_by_point
lines_read=0
lines_write=0
lines_open=0

# One run with the fiu-run options in "$@"; checks it and counts it.
check_run() {
  local dir=$work/run
  rm -rf "$dir"
  cp -a "$work/earlier" "$dir"
  local status=0
  (cd "$dir" && fiu-run -x "$@" "$tool" --fsync "$image" </dev/null >"$work/run.out" 2>"$work/run.err") || status=$?
  runs=$((runs + 1))

  local name entry
  for entry in "$dir"/* "$dir"/.[!.]* "$dir"/..?*; do
    [ -e "$entry" ] || continue
    name=${entry##*/}
    [[ " ${outputs[*]} " == *" $name "* ]] && continue
    # A temporary file that could not be removed may stay only when its
    # line says so.
    grep -aqF "; its temporary file $name could not be removed: " "$work/run.err" ||
      fail "run $runs ($*): left behind: $name"
  done
  for name in "${outputs[@]}"; do
    [ -f "$dir/$name" ] || fail "run $runs ($*): $name is gone"
  done
  (cd "$dir" && md5sum "${outputs[@]}") >"$work/run.md5"

  # Every file is the earlier one or the clean one; collect the earlier ones.
  local kept=()
  local line clean_line earlier_line
  while IFS= read -r line && IFS= read -r clean_line <&3 && IFS= read -r earlier_line <&4; do
    name=${line#*  }
    if [ "$line" = "$earlier_line" ]; then
      kept+=("$name")
    elif [ "$line" != "$clean_line" ]; then
      fail "run $runs ($*): $name is neither the earlier file nor the clean run's"
    fi
  done <"$work/run.md5" 3<"$work/clean.md5" 4<"$work/earlier.md5"

  if [ "$status" -eq 0 ]; then
    [ ${#kept[@]} -eq 0 ] || fail "run $runs ($*): status 0 but ${kept[*]} not cut"
    cmp -s "$work/run.out" "$work/clean.out" || fail "run $runs ($*): status 0 but standard output differs"
    [ ! -s "$work/run.err" ] || fail "run $runs ($*): status 0 with standard error: $(cat "$work/run.err")"
    unchanged=$((unchanged + 1))
    return
  fi
  [ "$status" -eq 1 ] || fail "run $runs ($*): exit status $status"
  [ -s "$work/run.err" ] || fail "run $runs ($*): status 1 and nothing on standard error"
  changed=$((changed + 1))
  # Every diagnostic is the tool's own, one line each.
  if grep -avq -e "^$tool: " -e $'^\x83\x74\x83\x40\x83\x43\x83\x8b' "$work/run.err"; then
    fail "run $runs ($*): a line on standard error that is not the tool's: $(grep -av "^$tool: " "$work/run.err" | head -1)"
  fi
  local whole=0
  if grep -aq -e $'^\x83\x74\x83\x40\x83\x43\x83\x8b' -e "^$tool: $image: identification sector (.*): read error: " \
    -e "^$tool: $image: cannot read the disk header: " "$work/run.err"; then
    # The image could not be opened, or its disk header or identification
    # sector read: nothing was cut, and that line says why.
    whole=1
    lines_open=$((lines_open + 1))
  fi
  if [ "$whole" -eq 0 ]; then
    for name in "${kept[@]}"; do
      grep -aq -e "^$tool: $image: $name not cut: " -e "^$tool: cannot write $name: " "$work/run.err" ||
        fail "run $runs ($*): $name was not cut and standard error does not say so: $(cat "$work/run.err")"
    done
  fi
  lines_read=$((lines_read + $(grep -ac ': read error: ' "$work/run.err" || true)))
  lines_write=$((lines_write + $(grep -ac "^$tool: cannot write " "$work/run.err" || true)))
}

started=$SECONDS
for point in "${points[@]}"; do
  hit_by_point[$point]=0
  for probability in "${probabilities[@]}"; do
    for _ in $(seq "$runs_each"); do
      before=$changed
      check_run -c "enable_random name=$point,probability=$probability"
      hit_by_point[$point]=$((hit_by_point[$point] + changed - before))
    done
  done
done
# The image is read in a few positioned reads a run: more likely failures
# of them, so that reads fail at all.
for probability in 0.5 0.75 0.9; do
  for _ in $(seq "$runs_each"); do
    before=$changed
    check_run -c "enable_random name=posix/io/rw/pread,probability=$probability"
    hit_by_point[posix/io/rw/pread]=$((hit_by_point[posix/io/rw/pread] + changed - before))
  done
done
# All points at once.
for _ in $(seq $((runs_each * 2))); do
  options=()
  for point in "${points[@]}"; do
    options+=(-c "enable_random name=$point,probability=0.02")
  done
  check_run "${options[@]}"
done

echo "faults: $runs runs in $((SECONDS - started)) s: $changed changed by a fault (status 1, named on standard error), $unchanged unchanged (status 0, identical to the clean run)"
for point in "${points[@]}"; do
  tried=$((runs_each * ${#probabilities[@]}))
  [ "$point" != posix/io/rw/pread ] || tried=$((tried + runs_each * 3))
  echo "faults:   ${point##*/}: ${hit_by_point[$point]} of $tried runs changed"
done
echo "faults: lines: $lines_read read errors, $lines_write write errors, $lines_open runs where nothing could be cut (open or identification)"
echo "faults: passed"
