#!/usr/bin/env bash
# The cost of --fsync: the one-disk cut with and without it, interleaved,
# on a disk file system (on a tmpfs a sync does nothing).
#
#   bench/fsync.sh --tool D88CUT --sample D88SAMPLE --timer D88BENCH_TIMER [--work DIR] [--runs N]
#
# DIR (or BENCH_WORK; by default a temporary directory in /var/tmp, removed
# at the end) holds the image and the two scratch directories. N rounds
# (default 21, or BENCH_RUNS). Prints the medians and the ratio, and the
# fsync calls of each run counted under strace where strace is installed.
set -euo pipefail
export LC_ALL=C

tool='' sample='' timer='' work='' runs=${BENCH_RUNS:-21}
while [ $# -gt 0 ]; do
  case "$1" in
    --tool) tool=$2; shift 2 ;;
    --sample) sample=$2; shift 2 ;;
    --timer) timer=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "fsync.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$tool" ] || [ -z "$sample" ] || [ -z "$timer" ]; then
  echo "usage: fsync.sh --tool D88CUT --sample D88SAMPLE --timer D88BENCH_TIMER [--work DIR] [--runs N]" >&2
  exit 2
fi
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac; }
tool=$(absolute "$tool") sample=$(absolute "$sample") timer=$(absolute "$timer")

work=${BENCH_WORK:-$work}
made=''
if [ -z "$work" ]; then
  work=$(mktemp -d /var/tmp/d88cut-fsync.XXXXXX)
  made=$work
fi
trap '[ -z "$made" ] || rm -rf "$made"' EXIT
mkdir -p "$work/plain" "$work/synced"
echo "fsync: on $(df -T "$work" | awk 'NR == 2 { print $2 }') at $work"

"$sample" "$work/one.d88"
# Both write the same fifty files.
"$tool" -q -C "$work/plain" "$work/one.d88"
"$tool" -q --fsync -C "$work/synced" "$work/one.d88"
diff -r "$work/plain" "$work/synced" >/dev/null || { echo "fsync: the synced files differ" >&2; exit 1; }

if command -v strace >/dev/null 2>&1; then
  for option in "" --fsync; do
    calls=$(strace -f -e trace=fsync,fdatasync -o /dev/stdout "$tool" -q $option -C "$work/synced" "$work/one.d88" |
      grep -c 'fsync(' || true)
    echo "fsync: ${option:-(plain)}: $calls fsync calls"
  done
fi

"$timer" "$runs" \
  plain "$work/plain" "$tool" -q "$work/one.d88" -- \
  fsync "$work/synced" "$tool" -q --fsync "$work/one.d88"
