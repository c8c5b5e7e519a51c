#!/usr/bin/env bash
# Benchmark of images inside archives (not a test; ctest never runs it):
#   1. the cut of a ZIP holding the demo image, against bsdtar -xOf
#      unpacking it plus the cut of the unpacked image (target: at most
#      1.2 times as long), medians of N interleaved rounds;
#   2. the peak resident memory of a run on a gzip bomb of 2.3 GB of zeros
#      (target: at most 64 MiB), and that it leaves nothing in TMPDIR.
#
#   bench/archive.sh --tool D88CUT --sample D88SAMPLE [--runs N]
#
# It fails only when a command fails or the cuts differ; a missed target is
# reported, and fails the run only with BENCH_STRICT=1.
set -euo pipefail
export LC_ALL=C
tool='' sample='' runs=${BENCH_RUNS:-51}
while [ $# -gt 0 ]; do
  case "$1" in
    --tool) tool=$2; shift 2 ;;
    --sample) sample=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "archive.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$tool" ] || [ -z "$sample" ]; then
  echo "usage: archive.sh --tool D88CUT --sample D88SAMPLE [--runs N]" >&2
  exit 2
fi
for command in zip bsdtar gzip /usr/bin/time; do
  command -v "$command" >/dev/null || { echo "archive.sh: $command is needed" >&2; exit 2; }
done
tool=$(realpath "$tool") sample=$(realpath "$sample")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$sample" Disk.d88 >/dev/null
zip -q game.zip Disk.d88
mkdir -p zip plain temporary

now() { date +%s%N; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# The two ways give the same files.
(cd zip && "$tool" -q ../game.zip)
(cd plain && bsdtar -xOf ../game.zip Disk.d88 > Disk.d88 && "$tool" -q Disk.d88 && rm Disk.d88)
diff -r zip plain

zip_times=() plain_times=()
for _ in $(seq "$runs"); do
  start=$(now); (cd zip && "$tool" -q ../game.zip); zip_times+=($(( $(now) - start )))
  start=$(now)
  (cd plain && bsdtar -xOf ../game.zip Disk.d88 > Disk.d88 && "$tool" -q Disk.d88 && rm Disk.d88)
  plain_times+=($(( $(now) - start )))
done
zip_median=$(printf '%s\n' "${zip_times[@]}" | median)
plain_median=$(printf '%s\n' "${plain_times[@]}" | median)
ratio=$(awk -v a="$zip_median" -v b="$plain_median" 'BEGIN { printf "%.2f", a / b }')
echo "zip cut: median $((zip_median / 1000)) us; bsdtar -xOf + cut: median $((plain_median / 1000)) us; ratio $ratio (target <= 1.2)"

# 23 gzip members of 100 MB of zeros: one stream of 2.3 GB.
head -c 100000000 /dev/zero | gzip -1 > part.gz
for _ in $(seq 23); do cat part.gz; done > bomb.d88.gz
rm part.gz
status=0
TMPDIR="$work/temporary" /usr/bin/time -f '%M %e' -o rss.txt "$tool" -t bomb.d88.gz >/dev/null 2>bomb.err || status=$?
read -r rss seconds < <(tail -n 1 rss.txt)
left=$(find temporary -mindepth 1 | wc -l)
echo "gzip bomb of 2.3 GB: status $status, peak RSS $((rss / 1024)) MiB (target <= 64), $seconds s, $left files left in TMPDIR"
echo "  $(cat bomb.err)"

met=1
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.2) }' || met=0
[ "$rss" -le $((64 * 1024)) ] || met=0
[ "$left" -eq 0 ] || met=0
if [ "$met" -eq 1 ]; then echo "targets met"; else echo "a target is missed"; fi
if [ "${BENCH_STRICT:-0}" = 1 ] && [ "$met" -eq 0 ]; then exit 1; fi
