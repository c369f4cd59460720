#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, checks the formatting, runs every fuzz target,
# builds the optimised and the Debug program and checks them and the clang
# build's against the sanitizer build, and runs every test. Every build
# treats warnings as errors.
#
# Each stage prints one line with its time and the processor time it took
# (user and system, all its processes); its whole output goes to a log under
# build-logs/, named at the end. A stage that fails shows the end of its log
# (for the tests: the failing tests' output) and stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"
started=$SECONDS

# progress LOG: one short line of how far a running stage has got, read from
# its log: ctest's finished tests, the fuzz targets done, or the build's step.
progress() {
  awk -f scripts/progress.awk "$1" 2>/dev/null
}

# timed LOG COMMAND...: runs the command with its output in LOG and leaves
# the processor seconds (user + system, all its processes) in $cpu. While it
# runs, a line every 30 seconds says how far it has got.
TIMEFORMAT='%U %S'
cpu_total=0
timed() {
  local log=$1 status=0 t pid t0=$SECONDS shown=$SECONDS
  shift
  { time "$@" >"$log" 2>&1; } 2>"$log.cpu" &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if ((SECONDS - shown >= 30)) && kill -0 "$pid" 2>/dev/null; then
      shown=$SECONDS
      printf '\n  ... %s (%d s)' "$(progress "$log")" "$((SECONDS - t0))"
    fi
  done
  wait "$pid" || status=$?
  ((shown == t0)) || printf '\n%-16s ' "$(basename "$log" .log)"
  t=$(tail -n 1 "$log.cpu")
  rm -f "$log.cpu"
  cpu=$(awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%d", a[1] + a[2] }')
  cpu_total=$((cpu_total + cpu))
  return "$status"
}

# stage NAME COMMAND...: runs the command with its output in $logs/NAME.log.
stage() {
  local name=$1 log="$logs/$1.log" t0=$SECONDS
  shift
  printf '%-16s ' "$name"
  if timed "$log" "$@"; then
    echo "ok ($((SECONDS - t0)) s, cpu $cpu s)"
  else
    echo "FAILED ($((SECONDS - t0)) s, cpu $cpu s; log: $log)"
    tail -n 60 "$log"
    exit 1
  fi
}

build=build-asan
# Line tables are all the sanitizers' reports need of the debug information.
configure() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_SANITIZE=ON -DQUARNEL_WERROR=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1"
}
stage install scripts/install-deps.sh
stage configure configure
stage build cmake --build "$build" -j "$jobs"
stage format scripts/check-format.sh

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QUARNEL_VIDEO=headless

# The fuzz targets (their own build with clang and libFuzzer, then the runs).
stage fuzz scripts/fuzz.sh
grep -E '^fuzz: [0-9]+ passed' "$logs/fuzz.log"
# The optimised, Debug and clang (the fuzz build's) programs against the
# sanitizer build.
stage optimised scripts/check-optimised.sh "$build" build-fuzz

# The tests: failures are shown with their output, then ctest's summary.
# Each test's processor time goes to a log; the longest is named. Each
# case's result goes to another (scripts/test-batch.sh), summed before
# ctest's summary: it names the cases skipped, failed, crashed and not run,
# which ctest, counting tests of many cases, cannot. The runner stops a test
# at its own limit (QUARNEL_TEST_TIMEOUT, 280 s), before ctest's 300 s, so
# that a hung case is named.
export QUARNEL_TEST_CPU_LOG="$PWD/$logs/test-cpu.log"
export QUARNEL_TEST_CASE_LOG="$PWD/$logs/test-cases.log"
: >"$QUARNEL_TEST_CPU_LOG"
: >"$QUARNEL_TEST_CASE_LOG"
printf '%-16s ' tests
t0=$SECONDS
if timed "$logs/tests.log" ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300; then
  echo "ok ($((SECONDS - t0)) s, cpu $cpu s)"
  status=0
else
  echo "FAILED ($((SECONDS - t0)) s, cpu $cpu s; log: $logs/tests.log)"
  # Each failing test's output stands between its start line and its result.
  # At most 400 lines, cut by awk itself: a reader that stops early would
  # end this script with the writer's broken pipe instead of the failure.
  awk '/^ *Start +[0-9]+:/ {next} /^ *[0-9]+\/[0-9]+ Test +#/ {show=0}
       /\*\*\*Failed|\*\*\*Exception|\*\*\*Timeout|Subprocess aborted/ {show=1}
       show && shown < 400 {print; shown++}' "$logs/tests.log"
  status=1
fi
echo
echo "Logs: $(ls "$logs"/*.log | tr '\n' ' ')"
echo "Whole run: $((SECONDS - started)) s, cpu $cpu_total s"
awk '{ cpu = $1 + $2; if (cpu > most) { most = cpu; name = $3 } }
     END { if (name != "") printf "Longest test: %s, cpu %.1f s\n", name, most }' "$QUARNEL_TEST_CPU_LOG"
awk -f scripts/case-summary.awk "$QUARNEL_TEST_CASE_LOG"
# ctest's own closing lines end the output.
sed -n '/tests passed/,$p' "$logs/tests.log"
exit "$status"
