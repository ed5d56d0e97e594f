#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz/) and runs every target at the same time for a
# bounded time, starting from its seed corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 60 seconds, every target
#
# Targets: scan, condition, saved_state, session, book (see fuzz/drivers.h) and lsp
# (fuzz/lsp_driver.h). Each run starts from the seeds alone and a fixed random seed, so
# that a run can be repeated; the corpus a run grows is in build-fuzz/run/<target>/corpus
# (QM_FUZZ_KEEP_CORPUS=1 starts the next run from it), the log in
# build-fuzz/run/<target>/log, and an input that broke the reader in
# build-fuzz/run/<target>/ (crash-*, timeout-*, oom-*). QM_FUZZ_SEED sets the random seed.
# Exits with 1 when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
all_targets=(scan condition saved_state session book lsp)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=("${all_targets[@]}")
fi
for t in "${targets[@]}"; do
  if [[ ! " ${all_targets[*]} " =~ " $t " ]]; then
    echo "fuzz: no target \"$t\" (targets: ${all_targets[*]})" >&2
    exit 2
  fi
done

build=build-fuzz
seed=${QM_FUZZ_SEED:-1}

# What each target takes: its dictionary and its longest input.
dict_of() {
  case "$1" in
    scan | book) echo fuzz/markup.dict ;;
    condition) echo fuzz/condition.dict ;;
    lsp) echo fuzz/lsp.dict ;;
    *) echo "" ;;
  esac
}
max_len_of() {
  case "$1" in
    scan) echo 4096 ;;
    condition) echo 512 ;;
    saved_state) echo 200 ;;
    session) echo 1024 ;;
    book) echo 16384 ;;
    lsp) echo 16384 ;;
  esac
}

started=$(date +%s)
CXX=${QM_FUZZ_CXX:-clang++} cmake -S fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" -- --no-print-directory >/dev/null
built=$(date +%s)
echo "fuzz: built in $((built - started)) s; running ${targets[*]} for $seconds s each"

# A smaller quarantine than the default 256 MB keeps five targets side by side in memory.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=64:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

declare -A pids
for t in "${targets[@]}"; do
  work=$build/run/$t
  if [ "${QM_FUZZ_KEEP_CORPUS:-0}" != 1 ]; then
    rm -rf "$work"
  fi
  mkdir -p "$work/corpus"
  rm -f "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -seed="$seed"
        -max_len="$(max_len_of "$t")" -print_final_stats=1 -artifact_prefix="$work/")
  dict=$(dict_of "$t")
  if [ -n "$dict" ]; then
    args+=(-dict="$dict")
  fi
  "$build/${t}_fuzzer" "${args[@]}" "$work/corpus" "fuzz/corpus/$t" >"$work/log" 2>&1 &
  pids[$t]=$!
done

passed=0
failed=0
for t in "${targets[@]}"; do
  work=$build/run/$t
  if wait "${pids[$t]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
    echo "fuzz: $t passed (${runs:-?} inputs, ${cov:-?} coverage points)"
    passed=$((passed + 1))
  else
    echo "fuzz: $t FAILED; the report (all of it in $work/log):"
    grep -E -A40 '^(==[0-9]+==ERROR|fuzz: qm::|.*runtime error|ALARM|==[0-9]+== ERROR)' \
      "$work/log" | head -60 | sed 's/^/  /' || tail -40 "$work/log" | sed 's/^/  /'
    for input in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
      if [ -e "$input" ]; then
        echo "  the input: $input (run it again: $build/${t}_fuzzer $input)"
      fi
    done
    failed=$((failed + 1))
  fi
done

echo "fuzz: $(($(date +%s) - started)) s in all"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
