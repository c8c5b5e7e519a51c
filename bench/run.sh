#!/usr/bin/env bash
# Benchmark of d88cut against its floor, a plain C program doing the same job
# from an image read into memory once.
#
#   bench/run.sh --tool D88CUT --floor D88FLOOR --sample D88SAMPLE --timer D88BENCH_TIMER
#                [--work DIR] [--runs N]
#
# The images and the scratch directories go to DIR (or BENCH_WORK; by
# default a temporary directory on a tmpfs, see below).
# The `bench` target of the build runs it with the built programs. It
#   1. writes a one-disk sample image and an image of 64 such disks;
#   2. checks that the floor and the tool print the same bytes and write the
#      same fifty files, on the one-disk image and on the forced 64-disk run;
#   3. counts the system calls of each command under strace -c -f;
#   4. times the floor, the one-disk run and the forced 64-disk run
#      interleaved, N rounds (default 101, or BENCH_RUNS), each command in its
#      own scratch directory that it reuses from round to round;
#   5. prints the medians, the ratios and whether the targets are met: a
#      one-disk run within 1.2x the floor's time and 1.5x its system calls, a
#      64-disk run within 64x the one-disk run's time.
# It fails only when the outputs differ or a command fails; a missed target
# is reported, and fails the run only with BENCH_STRICT=1.
set -euo pipefail
# Both programs print the Japanese text as its Shift_JIS bytes.
export LC_ALL=C

tool= floor= sample= timer= work= runs=${BENCH_RUNS:-101}
while [ $# -gt 0 ]; do
  case "$1" in
    --tool) tool=$2; shift 2 ;;
    --floor) floor=$2; shift 2 ;;
    --sample) sample=$2; shift 2 ;;
    --timer) timer=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$tool" ] || [ -z "$floor" ] || [ -z "$sample" ] || [ -z "$timer" ]; then
  echo "usage: run.sh --tool D88CUT --floor D88FLOOR --sample D88SAMPLE --timer D88BENCH_TIMER [--work DIR] [--runs N]" >&2
  exit 2
fi
# The commands run in other directories: make their paths absolute.
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac; }
tool=$(absolute "$tool") floor=$(absolute "$floor") sample=$(absolute "$sample") timer=$(absolute "$timer")

# BENCH_WORK overrides --work. Without either, a temporary directory on a
# tmpfs (/dev/shm) where there is one, removed at the end: on a disk file
# system the cost of the file system itself (ext4, for one, writes out a file
# renamed over another at once) swamps the tool's own costs.
work=${BENCH_WORK:-$work}
if [ -z "$work" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    work=$(mktemp -d /dev/shm/d88cut-bench.XXXXXX)
  else
    work=$(mktemp -d "${TMPDIR:-/tmp}/d88cut-bench.XXXXXX")
  fi
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)

echo "== machine"
echo "cpus: $(nproc)"
echo "cpu:  $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)"
echo "os:   $(uname -sr)"
echo "work: $work ($(stat -f -c %T "$work"))"

echo "== images"
"$sample" "$work/one.d88"
"$sample" "$work/all64.d88" --disks 64
ls -l "$work/one.d88" "$work/all64.d88" | awk '{print $5, $NF}'

# Runs a command in a fresh directory, standard output to DIR.out.
fresh_run() {
  local dir=$1; shift
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && "$@" > "$dir.out")
}

# The floor and the tool on the same image must agree byte for byte.
compare_outputs() {
  local name=$1; shift
  fresh_run "$work/check-$name-floor" "$floor" "$@"
  fresh_run "$work/check-$name-tool" "$tool" "$@"
  cmp "$work/check-$name-floor.out" "$work/check-$name-tool.out" ||
    { echo "FAIL: standard output differs ($name)" >&2; exit 1; }
  diff -r "$work/check-$name-floor" "$work/check-$name-tool" >/dev/null ||
    { echo "FAIL: the files written differ ($name)" >&2; diff -rq "$work/check-$name-floor" "$work/check-$name-tool" >&2; exit 1; }
  local files lines
  files=$(find "$work/check-$name-tool" -type f | wc -l)
  lines=$(wc -l < "$work/check-$name-tool.out")
  [ "$files" -eq 50 ] || { echo "FAIL: $files files written ($name), not 50" >&2; exit 1; }
  echo "ok: $name: identical standard output ($lines lines) and 50 identical files"
}

echo "== outputs"
compare_outputs one "$work/one.d88"
compare_outputs all64 "$work/all64.d88" 1

# Scratch directories of the measured commands, each reused by its command.
floor_dir=$work/run-floor one_dir=$work/run-one all64_dir=$work/run-all64
for dir in "$floor_dir" "$one_dir" "$all64_dir"; do
  rm -rf "$dir" && mkdir -p "$dir"
done

declare -A calls=()
if command -v strace >/dev/null; then
  echo "== system calls (strace -c -f, standard output to /dev/null)"
  for job in floor one all64; do
    case $job in
      floor) dir=$floor_dir cmd=("$floor" "$work/one.d88") ;;
      one) dir=$one_dir cmd=("$tool" "$work/one.d88") ;;
      all64) dir=$all64_dir cmd=("$tool" "$work/all64.d88" 1) ;;
    esac
    # One run first, so that the counted run replaces existing files as the
    # timed runs do.
    (cd "$dir" && "${cmd[@]}" > /dev/null)
    (cd "$dir" && strace -f -c -o "$work/strace-$job.txt" "${cmd[@]}" > /dev/null)
    calls[$job]=$(awk '$NF == "total" { print $4 }' "$work/strace-$job.txt")
  done
  # One row per system call, one column per command.
  awk '
    FNR == 1 { job++ }
    $1 ~ /^[0-9.]+$/ && $NF != "total" { n[$NF, job] = $4; seen[$NF] = 1 }
    $NF == "total" { n["total", job] = $4 }
    END {
      printf "%-18s %8s %8s %8s\n", "syscall", "floor", "one", "all64"
      for (s in seen) printf "%-18s %8d %8d %8d\n", s, n[s, 1], n[s, 2], n[s, 3] | "sort -k3,3nr"
      close("sort -k3,3nr")
      printf "%-18s %8d %8d %8d\n", "total", n["total", 1], n["total", 2], n["total", 3]
    }' "$work/strace-floor.txt" "$work/strace-one.txt" "$work/strace-all64.txt"
else
  echo "== system calls: strace not found, not counted"
fi

echo "== time ($runs interleaved rounds)"
"$timer" "$runs" \
  floor "$floor_dir" "$floor" "$work/one.d88" -- \
  one "$one_dir" "$tool" "$work/one.d88" -- \
  all64 "$all64_dir" "$tool" "$work/all64.d88" 1 | tee "$work/times.txt"

median() { awk -v job="$1" '$1 == "median" && $2 == job { print $3 }' "$work/times.txt"; }
t_floor=$(median floor) t_one=$(median one) t_all64=$(median all64)

echo "== targets"
missed=0
check() {  # LABEL VALUE LIMIT
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then
    printf '%-42s %8.2f <= %-6s met\n' "$1" "$2" "$3"
  else
    printf '%-42s %8.2f >  %-6s MISSED\n' "$1" "$2" "$3"
    missed=1
  fi
}
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-4}" 'BEGIN { printf "%." d "f", a / b }'; }  # A / B [DIGITS]
check "one-disk time / floor time" "$(ratio "$t_one" "$t_floor")" 1.2
if [ -n "${calls[one]:-}" ]; then
  check "one-disk syscalls / floor syscalls" "$(ratio "${calls[one]}" "${calls[floor]}")" 1.5
  echo "syscalls: floor ${calls[floor]}, one ${calls[one]} ($(ratio "${calls[one]}" "${calls[floor]}" 2)x)," \
    "all64 ${calls[all64]} ($(ratio "${calls[all64]}" "${calls[floor]}" 2)x)"
fi
check "64-disk time / one-disk time" "$(ratio "$t_all64" "$t_one")" 64
echo "medians (ms): floor $t_floor, one $t_one, all64 $t_all64"

if [ "$missed" -ne 0 ] && [ "${BENCH_STRICT:-0}" = 1 ]; then
  exit 1
fi
