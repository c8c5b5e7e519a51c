#!/usr/bin/env bash
# Sanitizer CI: builds the tool and its tests with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole test
# suite (build-asan/), then builds the libFuzzer target and its seed corpus
# (build-fuzz/) and fuzzes from a copy of the seeds for a bounded time. Any
# sanitizer report, test failure or fuzzer finding fails the script.
#
#   bash .ci/sanitize.sh
#
# D88CUT_FUZZ_SECONDS (default 120) sets the fuzz time, D88CUT_FUZZ_JOBS
# (default: the number of cores, at most 4) the number of fuzzing processes.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${D88CUT_FUZZ_SECONDS:-120}
cores=$(nproc)
fuzz_jobs=${D88CUT_FUZZ_JOBS:-$((cores < 4 ? cores : 4))}

# shellcheck source=.ci/lib.sh
. .ci/lib.sh sanitize

need_package clang libclang-rt-14-dev cmake make libgtest-dev
install_needed

export CC=clang CXX=clang++

# LeakSanitizer cannot run under ptrace (a debugger or strace around CI);
# leak checks are kept wherever it works.
probe_dir=$(mktemp -d)
work=""
cleanup() {
  rm -rf "$probe_dir"
  if [ -n "$work" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT
printf 'int main() { return 0; }\n' >"$probe_dir/probe.cpp"
clang++ -fsanitize=address "$probe_dir/probe.cpp" -o "$probe_dir/probe"
detect_leaks=1
if ! ASAN_OPTIONS=detect_leaks=1 "$probe_dir/probe" >/dev/null 2>&1; then
  echo "sanitize: LeakSanitizer cannot run here; leak checks are off"
  detect_leaks=0
fi
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:detect_leaks=$detect_leaks:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"

echo "== sanitize: test suite under ASan + UBSan (build-asan)"
rm -rf build-asan
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DD88CUT_SANITIZE=ON
cmake --build build-asan -j "$cores"
ctest --test-dir build-asan --output-on-failure -j "$cores"

echo "== sanitize: fuzzing (build-fuzz), $fuzz_jobs job(s) for ${fuzz_seconds}s"
rm -rf build-fuzz
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DD88CUT_FUZZ=ON -DD88CUT_SANITIZE=ON -DD88CUT_TESTS=OFF
cmake --build build-fuzz -j "$cores" --target d88cut_fuzz d88cut_fuzz_seeds
fuzzer=$PWD/build-fuzz/fuzz/d88cut_fuzz

# The fuzzer adds to its corpus: it works on a copy, so that the seeds in
# the build tree stay as the seed writer made them.
work=$(mktemp -d)
cp -R build-fuzz/fuzz/seeds "$work/corpus"
mkdir "$work/artifacts" "$work/tmp"
status=0
(
  cd "$work"
  TMPDIR="$work/tmp" "$fuzzer" -max_len=400000 -max_total_time="$fuzz_seconds" -timeout=60 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    -jobs="$fuzz_jobs" -workers="$fuzz_jobs" corpus
) >"$work/fuzz.log" 2>&1 || status=$?

runs=0
for log in "$work"/fuzz-*.log; do
  [ -f "$log" ] || continue
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  runs=$((runs + ${units:-0}))
done
findings=$(find "$work/artifacts" -type f | wc -l)
echo "sanitize: $runs fuzz executions in ${fuzz_seconds}s, $findings finding(s), fuzzer status $status"
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  for log in "$work"/fuzz.log "$work"/fuzz-*.log; do
    [ -f "$log" ] || continue
    if grep -qE 'ERROR|==[0-9]+==|contract violated|deadly signal|Timeout|timeout|out-of-memory' "$log"; then
      echo "---- $log"
      tail -n 60 "$log"
    fi
  done
  rm -rf build-fuzz/artifacts
  cp -R "$work/artifacts" build-fuzz/artifacts
  fail "the fuzzer found a problem; the inputs are in build-fuzz/artifacts"
fi
if [ "$runs" -eq 0 ]; then
  fail "the fuzzer ran no input"
fi
echo "sanitize: passed"
