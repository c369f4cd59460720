#!/usr/bin/env bash
# Runs every fuzz target for a bounded time; a finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Fuzzing: a second build with clang and libFuzzer (address and undefined-
# behaviour sanitizers on) runs each fuzz target of the decoders of outside
# data for a few seconds, starting from a corpus the test-data builder
# writes. A finding fails the run; its input is kept in build-fuzz/findings.
fuzz=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUARNEL_FUZZ=ON -DQUARNEL_SANITIZE=ON -DQUARNEL_TESTS=OFF -DQUARNEL_BENCH=OFF >/dev/null
cmake --build "$fuzz" -j "$jobs" --target quarnel-fuzzers
rm -rf "$fuzz/corpus" "$fuzz/findings" "$fuzz/logs"
mkdir -p "$fuzz/findings" "$fuzz/logs"
"$fuzz/tools/quarnel-fuzz-seeds" "$fuzz/corpus"
passed=0
failed=0
for bin in "$fuzz"/tools/quarnel-fuzz-*; do
  name=${bin##*/quarnel-fuzz-}
  [ "$name" = seeds ] && continue
  mkdir -p "$fuzz/corpus/$name"
  log="$fuzz/logs/$name.log"
  # Inputs that once found a fault run first, every time.
  regressions=""
  [ -d "tools/fuzz/regressions/$name" ] && regressions="tools/fuzz/regressions/$name"
  # A fixed seed and run count make every run explore the same inputs, so a
  # result here is the result CI gets; QUARNEL_FUZZ_RUNS and
  # QUARNEL_FUZZ_SEED explore further by hand.
  if "$bin" -seed="${QUARNEL_FUZZ_SEED:-1}" -runs="${QUARNEL_FUZZ_RUNS:-15000}" -max_total_time=60 \
       -timeout=10 -max_len=8192 -rss_limit_mb=2048 \
       -artifact_prefix="$fuzz/findings/$name-" "$fuzz/corpus/$name" $regressions >"$log" 2>&1; then
    echo "fuzz $name: ok, $(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#') runs"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED (log: $log)"
    tail -n 40 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
