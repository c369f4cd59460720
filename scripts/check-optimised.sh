#!/usr/bin/env bash
# Builds the program as scripts/run-game.sh does (optimised), and unoptimised
# (a Debug build), with warnings as errors, and plays the same headless race
# in them, in the sanitizer build (build-asan, or the folder given) and in
# the clang build scripts/fuzz.sh makes (build-fuzz, or the second folder
# given), and the attract sequence in the first two: every build must end
# cleanly and draw the sanitizer build's last frames, so a fault that only
# the optimiser, only an unoptimised build or only the other compiler shows
# fails here.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
sanitized=${1:-build-asan}
clang=${2:-build-fuzz}
optimised=build-optimised
debug=build-debug

if [ ! -f "$clang/build.ninja" ]; then
  echo "check-optimised: no clang build in $clang (scripts/fuzz.sh makes it)" >&2
  exit 1
fi

# Each build makes only the program it checks, without debug information,
# which changes no code: run-game.sh's build, and a Debug build.
cmake -S . -B "$optimised" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_TESTS=OFF \
      -DQUARNEL_BENCH=OFF -DQUARNEL_WERROR=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
cmake -S . -B "$debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARNEL_TESTS=OFF \
      -DQUARNEL_BENCH=OFF -DQUARNEL_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG="-O0" >/dev/null
# The three builds run side by side, so that one's last steps (a long file,
# the link) leave no core idle. Each writes its own log; a failed build's
# is shown. The optimised build, the longest, shows its steps as it goes.
declare -A building
for build in "$optimised" "$debug" "$clang"; do
  if [ "$build" = "$optimised" ]; then
    cmake --build "$build" -j "$jobs" --target quarnel 2>&1 | tee "$build/check-build.log" &
  else
    cmake --build "$build" -j "$jobs" --target quarnel >"$build/check-build.log" 2>&1 &
  fi
  building[$build]=$!
done
failed=0
for build in "$optimised" "$debug" "$clang"; do
  if ! wait "${building[$build]}"; then
    echo "check-optimised: the ${build##*/} build failed ($build/check-build.log):" >&2
    tail -n 40 "$build/check-build.log" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1

# The data set comes from the sanitizer build's data tool.
work=$optimised/check
rm -rf "$work"
mkdir -p "$work"
"$sanitized/tools/quarnel-mkdata" "$work/data" >/dev/null
# Leaks inside system libraries that the program cannot free are listed there.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp}"
# play BUILD RUN: plays the run (attract: the opening and its demonstration,
# 600 frames at 640 x 480; race: to a race's first seconds, 540 frames at
# 320 x 240) in the build, leaving its last frame in $work/BUILD-RUN.png
# (BUILD-RUN.failed when it fails).
play() {
  local build=$1 run=$2 name=${1##*/}-$2 frames=600 size=(-w640 -h480) hook=()
  [ "$run" = race ] && frames=540 size=(-w320 -h240) hook=(QUARNEL_TEST_RACE=1)
  mkdir -p "$work/$name"
  if ! env QUARNEL_VIDEO=headless QUARNEL_AUDIO=none QUARNEL_CLOCK=fixed QUARNEL_FRAMES=$frames \
       QUARNEL_DATA="$work/data" QUARNEL_USER_DATA="$work/$name" QUARNEL_CONFIG="$work/$name/settings" \
       QUARNEL_SCREENSHOT="$work/$name.png" "${hook[@]}" "$build/quarnel" "${size[@]}" >"$work/$name.log" 2>&1; then
    echo "check-optimised: the $name program failed (log: $work/$name.log)" >&2
    tail -n 20 "$work/$name.log" >&2
    touch "$work/$name.failed"
  fi
}
# The unoptimised builds are slow to draw: they draw the small race, where
# every kind of span loop runs. The runs go side by side, as many as there
# are cores, the slowest first; each build's last frames are then compared
# with the sanitizer build's.
runs=("$sanitized attract" "$sanitized race" "$debug race" "$optimised attract" "$clang race" "$optimised race")
for r in "${runs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  # shellcheck disable=SC2086 # the build and the run
  play $r &
done
wait
for r in "${runs[@]}"; do
  read -r build run <<<"$r"
  name=${build##*/}-$run reference=$work/${sanitized##*/}-$run.png
  [ ! -e "$work/$name.failed" ] || exit 1
  if [ "$build" != "$sanitized" ] && ! cmp -s "$work/$name.png" "$reference"; then
    echo "check-optimised: the ${build##*/} and the ${sanitized##*/} builds drew different frames:" \
         "$work/$name.png and $reference" >&2
    exit 1
  fi
done
echo "check-optimised: the optimised, Debug and clang builds drew the sanitizer build's frames"
