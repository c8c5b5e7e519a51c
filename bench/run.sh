#!/usr/bin/env bash
# Benchmark of d88cut against its floor, a plain C program doing the same job
# from an image read into memory once, and of crafted images against plain
# ones of the same size.
#
#   bench/run.sh --tool D88CUT --floor D88FLOOR --sample D88SAMPLE --timer D88BENCH_TIMER
#                [--work DIR] [--runs N]
#
# The images and the scratch directories go to DIR (or BENCH_WORK; by
# default a temporary directory on a tmpfs, see below).
# The `bench` target of the build runs it with the built programs. It
#   1. writes a one-disk sample image and an image of 64 such disks, the
#      crafted images (tracks sharing one run of 65,535 records, a chain of
#      disk headers, a sparse 2 GB disk, chains joined mid-track, a region
#      per track, chains out of phase) and plain images padded to their
#      sizes;
#   2. checks that the floor and the tool print the same bytes and write the
#      same fifty files, on the one-disk image and on the forced 64-disk run,
#      and that the tool cuts the fifty files from every crafted image;
#   3. counts the system calls of each command under strace -c -f;
#   4. times the commands interleaved: the floor, the one-disk run in the C
#      locale and in a UTF-8 one, and the forced 64-disk runs of the floor
#      and the tool, N rounds (default 101, or BENCH_RUNS); then each crafted
#      image beside its plain one, BENCH_CRAFTED_RUNS rounds (default 11);
#      each command in its own scratch directory that it reuses;
#   5. prints the medians, the ratios, the peak resident memory and whether
#      the targets are met.
# It fails only when the outputs differ or a command fails; a missed target
# is reported, and fails the run only with BENCH_STRICT=1.
set -euo pipefail
# Both programs print the Japanese text as its Shift_JIS bytes in the C
# locale; the tool's runs in a user's locale are timed and counted too.
export LC_ALL=C
user_locale=${BENCH_LOCALE:-C.UTF-8}
crafted_runs=${BENCH_CRAFTED_RUNS:-11}

tool='' floor='' sample='' timer='' work='' runs=${BENCH_RUNS:-101}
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
"$sample" --shared-region "$work/shared1.d88" 1
"$sample" --shared-region "$work/shared64.d88"
"$sample" --chain "$work/chain1m.d88"
"$sample" --chain "$work/chain80m.d88" 80000000
"$sample" --sparse "$work/sparse.d88"
"$sample" --joined "$work/joined-dense.d88" 22
"$sample" --joined "$work/joined-far.d88" 16383
"$sample" --regions "$work/regions.d88"
"$sample" --out-of-phase "$work/out-of-phase.d88"
shared_disk=$(stat -c %s "$work/shared1.d88")
"$sample" "$work/plain-shared1.d88" --pad "$shared_disk"
"$sample" "$work/plain-shared64.d88" --disks 64 --pad "$shared_disk"
"$sample" "$work/plain-chain80m.d88" --disks 64 --pad 1250000
"$sample" "$work/plain-joined-far.d88" --disks 64 --pad $(( $(stat -c %s "$work/joined-far.d88") / 64 ))
"$sample" "$work/plain-regions.d88" --disks 64 --pad $(( $(stat -c %s "$work/regions.d88") / 64 ))
"$sample" "$work/plain-out-of-phase.d88" --disks 64 --pad $(( $(stat -c %s "$work/out-of-phase.d88") / 64 ))
for image in one all64 shared1 plain-shared1 shared64 plain-shared64 chain1m chain80m plain-chain80m sparse \
  joined-dense joined-far plain-joined-far regions plain-regions out-of-phase plain-out-of-phase; do
  printf '%12s %s\n' "$(stat -c %s "$work/$image.d88")" "$image.d88"
done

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

# A crafted image still holds the known disk: the tool cuts the fifty files.
check_cuts() {
  local name=$1; shift
  fresh_run "$work/check-$name" "$tool" "$@" 2>/dev/null ||
    { echo "FAIL: the tool failed on $name" >&2; exit 1; }
  local files
  files=$(find "$work/check-$name" -type f | wc -l)
  [ "$files" -eq 50 ] || { echo "FAIL: $files files written ($name), not 50" >&2; exit 1; }
  echo "ok: $name: 50 files"
}

echo "== outputs"
compare_outputs one "$work/one.d88"
compare_outputs all64 "$work/all64.d88" 1
check_cuts shared1 "$work/shared1.d88"
check_cuts shared64 "$work/shared64.d88" 1
check_cuts chain1m "$work/chain1m.d88" 1
check_cuts chain80m "$work/chain80m.d88" 1
check_cuts sparse "$work/sparse.d88"
check_cuts joined-dense "$work/joined-dense.d88" 1
check_cuts joined-far "$work/joined-far.d88" 1
check_cuts regions "$work/regions.d88" 1
check_cuts out-of-phase "$work/out-of-phase.d88" 1

# The measured commands: label, then the command line. Each has a scratch
# directory of its own, reused by every run of it.
# The timer starts programs by their path.
cat_program=$(command -v cat)
declare -A command=(
  [floor]="$floor $work/one.d88"
  [floor-utf8]="LC_ALL=$user_locale $floor $work/one.d88"
  [one]="$tool $work/one.d88"
  [one-utf8]="LC_ALL=$user_locale $tool $work/one.d88"
  [floor64]="$floor $work/all64.d88 1"
  [all64]="$tool $work/all64.d88 1"
  [shared1]="$tool $work/shared1.d88"
  [plain-shared1]="$tool $work/plain-shared1.d88"
  [shared64]="$tool $work/shared64.d88 1"
  [plain-shared64]="$tool $work/plain-shared64.d88 1"
  [chain1m]="$tool $work/chain1m.d88 1"
  [chain80m]="$tool $work/chain80m.d88 1"
  [plain-chain80m]="$tool $work/plain-chain80m.d88 1"
  [sparse]="$tool $work/sparse.d88"
  [ft-all64]="$tool -f -t $work/all64.d88"
  [ft-joined-dense]="$tool -f -t $work/joined-dense.d88"
  [cat-joined-dense]="$cat_program $work/joined-dense.d88"
  [ft-joined-far]="$tool -f -t $work/joined-far.d88"
  [ft-plain-joined-far]="$tool -f -t $work/plain-joined-far.d88"
  [cat-joined-far]="$cat_program $work/joined-far.d88"
  [ft-regions]="$tool -f -t $work/regions.d88"
  [ft-plain-regions]="$tool -f -t $work/plain-regions.d88"
  [cat-regions]="$cat_program $work/regions.d88"
  [ft-out-of-phase]="$tool -f -t $work/out-of-phase.d88"
  [ft-plain-out-of-phase]="$tool -f -t $work/plain-out-of-phase.d88"
  [cat-out-of-phase]="$cat_program $work/out-of-phase.d88"
  [ft-shared1]="$tool -f -t $work/shared1.d88"
  [ft-plain-shared1]="$tool -f -t $work/plain-shared1.d88"
  [cat-shared1]="$cat_program $work/shared1.d88"
  [ft-chain1m]="$tool -f -t $work/chain1m.d88"
  [cat-chain1m]="$cat_program $work/chain1m.d88"
  [ft-chain80m]="$tool -f -t $work/chain80m.d88"
  [ft-plain-chain80m]="$tool -f -t $work/plain-chain80m.d88"
  [cat-chain80m]="$cat_program $work/chain80m.d88"
  [ft-shared64]="$tool -f -t $work/shared64.d88"
  [ft-plain-shared64]="$tool -f -t $work/plain-shared64.d88"
  [cat-shared64]="$cat_program $work/shared64.d88"
  [ft-sparse]="$tool -f -t $work/sparse.d88"
  [ft-one]="$tool -f -t $work/one.d88"
  [cat-sparse]="$cat_program $work/sparse.d88"
)
plain_jobs=(floor floor-utf8 one one-utf8 floor64 all64)
crafted_jobs=(shared1 plain-shared1 shared64 plain-shared64 chain1m chain80m plain-chain80m sparse one)
# Forced and tested, each crafted image beside a plain image of the same size
# and disk count (64 sample disks where the crafted image is smaller than
# they are) and beside reading its bytes once (cat, warm).
tested_jobs=(ft-all64 ft-joined-dense cat-joined-dense ft-joined-far ft-plain-joined-far cat-joined-far
  ft-regions ft-plain-regions cat-regions ft-out-of-phase ft-plain-out-of-phase cat-out-of-phase
  ft-shared64 ft-plain-shared64 cat-shared64 ft-sparse ft-one cat-sparse ft-shared1 ft-plain-shared1 cat-shared1
  ft-chain1m cat-chain1m ft-chain80m ft-plain-chain80m cat-chain80m)
for job in "${!command[@]}"; do
  rm -rf "$work/run-$job" && mkdir -p "$work/run-$job"
done
# The words of a command line in cmd, NAME=VALUE settings first; the
# settings alone in settings, the program and its arguments in program.
words() {
  read -r -a cmd <<< "${command[$1]}"
  settings=() program=()
  local word
  for word in "${cmd[@]}"; do
    if [ ${#program[@]} -eq 0 ] && [[ $word == *=* ]]; then settings+=("$word"); else program+=("$word"); fi
  done
}

declare -A calls=()
if command -v strace >/dev/null; then
  echo "== system calls (strace -c -f, standard output to /dev/null)"
  for job in "${plain_jobs[@]}" shared1 plain-shared1 shared64 plain-shared64 chain1m chain80m plain-chain80m sparse; do
    words "$job"
    setting_options=()
    for setting in "${settings[@]}"; do setting_options+=(-E "$setting"); done
    # One run first, so that the counted run replaces existing files as the
    # timed runs do.
    (cd "$work/run-$job" && env "${cmd[@]}" > /dev/null 2>&1)
    (cd "$work/run-$job" && strace -f -c -o "$work/strace-$job.txt" "${setting_options[@]}" "${program[@]}" > /dev/null 2>&1)
    calls[$job]=$(awk '$NF == "total" { print $4 }' "$work/strace-$job.txt")
  done
  strace_files=()
  for job in "${plain_jobs[@]}"; do strace_files+=("$work/strace-$job.txt"); done
  # One row per system call, one column per command of the plain set.
  awk -v labels="${plain_jobs[*]}" '
    FNR == 1 { job++ }
    $1 ~ /^[0-9.]+$/ && $NF != "total" { n[$NF, job] = $4; seen[$NF] = 1 }
    $NF == "total" { n["total", job] = $4 }
    END {
      k = split(labels, label, " ")
      printf "%-18s", "syscall"; for (j = 1; j <= k; j++) printf " %9s", label[j]; printf "\n"
      for (s in seen) { line = sprintf("%-18s", s); for (j = 1; j <= k; j++) line = line sprintf(" %9d", n[s, j]); print line | "sort -k3,3nr" }
      close("sort -k3,3nr")
      printf "%-18s", "total"; for (j = 1; j <= k; j++) printf " %9d", n["total", j]; printf "\n"
    }' "${strace_files[@]}"
  printf 'crafted: '
  for job in shared1 plain-shared1 shared64 plain-shared64 chain1m chain80m plain-chain80m sparse; do
    printf '%s %s; ' "$job" "${calls[$job]}"
  done
  echo
else
  echo "== system calls: strace not found, not counted"
fi

# The timer's arguments for a list of jobs.
timer_args() {
  local job first=1
  for job in "$@"; do
    words "$job"
    [ $first -eq 1 ] || printf '%s\0' --
    first=0
    printf '%s\0' "$job" "$work/run-$job" "${cmd[@]}"
  done
}

echo "== time ($runs interleaved rounds)"
mapfile -d '' args < <(timer_args "${plain_jobs[@]}")
"$timer" "$runs" "${args[@]}" | tee "$work/times.txt"
echo "== time of the crafted images ($crafted_runs interleaved rounds)"
mapfile -d '' args < <(timer_args "${crafted_jobs[@]}")
"$timer" "$crafted_runs" "${args[@]}" | sed 's/^median one /median one-crafted-set /; s/^peak one /peak one-crafted-set /' |
  tee -a "$work/times.txt"

echo "== time of the crafted images, forced and tested, beside plain images and cat ($crafted_runs interleaved rounds)"
mapfile -d '' args < <(timer_args "${tested_jobs[@]}")
"$timer" "$crafted_runs" "${args[@]}" | tee -a "$work/times.txt"

median() { awk -v job="$1" '$1 == "median" && $2 == job { print $3 }' "$work/times.txt"; }
peak() { awk -v job="$1" '$1 == "peak" && $2 == job { print $3 }' "$work/times.txt"; }

echo "== targets"
missed=0
check() {  # LABEL VALUE LIMIT
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then
    printf '%-58s %10.2f <= %-6s met\n' "$1" "$2" "$3"
  else
    printf '%-58s %10.2f >  %-6s MISSED\n' "$1" "$2" "$3"
    missed=1
  fi
}
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-4}" 'BEGIN { printf "%." d "f", a / b }'; }  # A / B [DIGITS]
t() { median "$1"; }
check "shared run, 1 disk / plain disk of its size" "$(ratio "$(t shared1)" "$(t plain-shared1)")" 10
check "shared run, 64 disks forced / 64 plain disks of its size" "$(ratio "$(t shared64)" "$(t plain-shared64)")" 10
check "chain of 80 MB, forced / 64 plain disks of its size" "$(ratio "$(t chain80m)" "$(t plain-chain80m)")" 10
check "chain of 1 MB, forced / 64 plain disks, forced" "$(ratio "$(t chain1m)" "$(t all64)")" 10
check "sparse 2 GB disk / one-disk run" "$(ratio "$(t sparse)" "$(t one-crafted-set)")" 50
# A crafted image forced and tested: at most the larger of 10 times the plain
# image and twice reading its bytes once.
tested() {  # LABEL CRAFTED PLAIN CAT
  local by_plain by_cat bound
  by_plain=$(ratio "$(t "$2")" "$(t "$3")" 2)
  by_cat=$(ratio "$(t "$2")" "$(t "$4")" 2)
  bound=$(awk -v p="$(t "$3")" -v c="$(t "$4")" 'BEGIN { b = 10 * p; if (2 * c > b) b = 2 * c; printf "%.2f", b }')
  echo "$1: $(t "$2") ms; ${by_plain}x the plain image, ${by_cat}x cat; bound $bound ms"
  check "$1, forced and tested (ms) / its bound" "$(t "$2")" "$bound"
}
tested "joined chain, dense" ft-joined-dense ft-all64 cat-joined-dense
tested "joined chain, far apart" ft-joined-far ft-plain-joined-far cat-joined-far
tested "a region per track" ft-regions ft-plain-regions cat-regions
tested "chains out of phase" ft-out-of-phase ft-plain-out-of-phase cat-out-of-phase
tested "shared run, 64 disks" ft-shared64 ft-plain-shared64 cat-shared64
tested "sparse 2 GB disk" ft-sparse ft-one cat-sparse
tested "shared run, one disk" ft-shared1 ft-plain-shared1 cat-shared1
tested "chain of 1 MiB" ft-chain1m ft-all64 cat-chain1m
tested "chain of 80 MB" ft-chain80m ft-plain-chain80m cat-chain80m
for job in shared1 shared64 chain1m chain80m sparse ft-joined-dense ft-joined-far ft-regions ft-out-of-phase; do
  check "peak RSS of $job (MiB)" "$(ratio "$(peak "$job")" 1024 2)" 64
done
check "one-disk time / floor time" "$(ratio "$(t one)" "$(t floor)")" 1.05
check "one-disk time in $user_locale / floor time in $user_locale" "$(ratio "$(t one-utf8)" "$(t floor-utf8)")" 1.05
if [ -n "${calls[one]:-}" ]; then
  check "one-disk system calls / floor's" "$(ratio "${calls[one]}" "${calls[floor]}")" 1.15
  check "one-disk system calls in $user_locale / floor's in $user_locale" \
    "$(ratio "${calls[one-utf8]}" "${calls[floor-utf8]}")" 1.15
  echo "syscalls: floor ${calls[floor]}, floor in $user_locale ${calls[floor-utf8]}, one ${calls[one]}," \
    "one in $user_locale ${calls[one-utf8]}," \
    "floor64 ${calls[floor64]}, all64 ${calls[all64]}"
fi
check "64 forced disks / the floor's 64 forced disks" "$(ratio "$(t all64)" "$(t floor64)")" 1.05
echo "medians (ms): floor $(t floor), one $(t one), one in $user_locale $(t one-utf8), floor64 $(t floor64)," \
  "all64 $(t all64)"
echo "medians (ms): shared1 $(t shared1), plain-shared1 $(t plain-shared1), shared64 $(t shared64)," \
  "plain-shared64 $(t plain-shared64), chain1m $(t chain1m), chain80m $(t chain80m)," \
  "plain-chain80m $(t plain-chain80m), sparse $(t sparse), one $(t one-crafted-set)"

if [ "$missed" -ne 0 ] && [ "${BENCH_STRICT:-0}" = 1 ]; then
  exit 1
fi
