#!/usr/bin/env bash
# Runs every fuzz target for a bounded number of runs; a finding fails the run.
#
# A second build with clang and libFuzzer (address and undefined-behaviour
# sanitizers on) runs each fuzz target of the readers of outside data,
# starting from a corpus the test-data builder writes and the inputs kept in
# tools/fuzz/regressions. Everything it writes stays in build-fuzz/: the
# corpus, the logs and any finding (build-fuzz/findings). The targets'
# scratch files (tools/fuzz/fuzz_files.h) go into a folder of each target's
# own under a folder of this run (TMPDIR), in memory where the system has
# it; a target that leaves anything there when it is done fails, as does a
# run after which a new quarnel-fuzz-* folder stands in /tmp or /dev/shm,
# and the run's folder goes at its end whatever happened.
#
# A fixed seed and run count make every run explore the same inputs, so a
# result here is the result CI gets. For a longer campaign by hand:
#   QUARNEL_FUZZ_RUNS=1000000 QUARNEL_FUZZ_SEED=7 scripts/fuzz.sh [target...]
# (QUARNEL_FUZZ_RUNS=-1 runs until QUARNEL_FUZZ_TIME seconds have passed.)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Leaks inside system libraries that the program cannot free are listed there.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp}"
runs=${QUARNEL_FUZZ_RUNS:-15000}
seed=${QUARNEL_FUZZ_SEED:-1}
time_limit=${QUARNEL_FUZZ_TIME:-60}

fuzz=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQUARNEL_FUZZ=ON -DQUARNEL_SANITIZE=ON \
      -DQUARNEL_TESTS=OFF -DQUARNEL_BENCH=OFF -DQUARNEL_WERROR=ON >/dev/null
# The corpus writer, which takes a core for about a minute, runs while the
# fuzz targets themselves are built.
cmake --build "$fuzz" -j "$jobs" --target quarnel-fuzz-seeds
rm -rf "$fuzz/corpus" "$fuzz/findings" "$fuzz/logs"
mkdir -p "$fuzz/findings" "$fuzz/logs"
"$fuzz/tools/quarnel-fuzz-seeds" "$fuzz/corpus" &
seeds=$!
if ! cmake --build "$fuzz" -j "$jobs" --target quarnel-fuzzers; then
  kill "$seeds" 2>/dev/null || true
  exit 1
fi
wait "$seeds"

# The targets named on the command line, else all: those that take longest
# first (they reach the time limit, or take tens of seconds for their runs),
# so that none is left running alone at the end.
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for name in data-lists track-objects music-track packed-directory rom-image track-geometry tga text-bank; do
    if [ -x "$fuzz/tools/quarnel-fuzz-$name" ]; then targets+=("$name"); fi
  done
  for bin in "$fuzz"/tools/quarnel-fuzz-*; do
    name=${bin##*/quarnel-fuzz-}
    [[ $name = seeds || " ${targets[*]} " = *" $name "* ]] || targets+=("$name")
  done
fi

# The folders of the targets' names in /tmp and /dev/shm, the runs' own
# aside: one this run adds was made by a target that took no heed of its
# TMPDIR, and fails the run. Then the run's folder for the TMPDIRs.
stray_folders() {
  find /tmp /dev/shm -maxdepth 1 -name 'quarnel-fuzz-*' ! -name 'quarnel-fuzz-run.*' 2>/dev/null | sort || true
}
stray_before=$(stray_folders)
scratch_parent=${TMPDIR:-/tmp}
[[ -n ${TMPDIR:-} || ! -d /dev/shm ]] || scratch_parent=/dev/shm
scratch=$(mktemp -d "$scratch_parent/quarnel-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

run_target() {
  local name=$1 bin="$fuzz/tools/quarnel-fuzz-$1" log="$fuzz/logs/$1.log" tmp="$scratch/$1"
  mkdir -p "$fuzz/corpus/$name" "$tmp"
  # Inputs that once found a fault run first, every time.
  local regressions=()
  [ -d "tools/fuzz/regressions/$name" ] && regressions=("tools/fuzz/regressions/$name")
  # Inputs may be as long as the longest seed (a save block is 9 KB).
  local longest
  longest=$(find "$fuzz/corpus/$name" "${regressions[@]}" -type f -printf '%s\n' | sort -n | tail -1)
  local max_len=$(( ${longest:-0} > 8192 ? longest : 8192 ))
  if TMPDIR=$tmp "$bin" -seed="$seed" -runs="$runs" -max_total_time="$time_limit" -timeout=10 -max_len="$max_len" \
       -rss_limit_mb=2048 -artifact_prefix="$fuzz/findings/$name-" \
       "$fuzz/corpus/$name" "${regressions[@]}" >"$log" 2>&1; then
    if [[ -z $(ls -A "$tmp") ]]; then
      echo ok >"$fuzz/logs/$name.result"
    else
      echo "fuzz: the target left these behind in its TMPDIR ($tmp): $(ls -A "$tmp" | tr '\n' ' ')" >>"$log"
      echo failed >"$fuzz/logs/$name.result"
    fi
  else
    echo failed >"$fuzz/logs/$name.result"
  fi
  echo "fuzz: $name done"
}

# The targets run side by side, one a core.
echo "fuzz: ${#targets[@]} targets to run"
for name in "${targets[@]}"; do
  [ -x "$fuzz/tools/quarnel-fuzz-$name" ] || { echo "fuzz: no target \"$name\"" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$name" &
done
wait

passed=0
failed=0
for name in "${targets[@]}"; do
  log="$fuzz/logs/$name.log"
  if [ "$(cat "$fuzz/logs/$name.result" 2>/dev/null)" = ok ]; then
    echo "fuzz $name: ok, $(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#') runs"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED (log: $log)"
    tail -n 40 "$log"
    failed=$((failed + 1))
  fi
done
# A target that put its files elsewhere than its TMPDIR and left them.
stray=$(comm -13 <(echo "$stray_before") <(stray_folders) | tr '\n' ' ')
echo "fuzz: $passed passed, $failed failed"
[[ -z $stray ]] || echo "fuzz: FAILED: these were left behind outside the targets' TMPDIR: $stray"
[[ $failed -eq 0 && -z $stray ]]
