#!/usr/bin/env bash
# Builds the program as scripts/run-game.sh does (optimised), with warnings
# as errors, and plays the same headless race in it and in the sanitizer
# build (build-asan, or the folder given): both must end cleanly and draw the
# same last frame, so a fault only the optimiser shows fails here.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
sanitized=${1:-build-asan}
optimised=build-optimised

# run-game.sh's build; without debug information, which changes no code.
cmake -S . -B "$optimised" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_TESTS=OFF \
      -DQUARNEL_BENCH=OFF -DQUARNEL_WERROR=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
cmake --build "$optimised" -j "$jobs" --target quarnel

# The data set comes from the sanitizer build's data tool: the optimised
# build makes only the program it checks.
work=$optimised/check
rm -rf "$work"
mkdir -p "$work"
"$sanitized/tools/quarnel-mkdata" "$work/data" >/dev/null
for build in "$optimised" "$sanitized"; do
  name=${build##*/}
  mkdir -p "$work/$name"
  if ! QUARNEL_VIDEO=headless QUARNEL_AUDIO=none QUARNEL_CLOCK=fixed QUARNEL_FRAMES=600 \
       QUARNEL_DATA="$work/data" QUARNEL_USER_DATA="$work/$name" QUARNEL_CONFIG="$work/$name/settings" \
       QUARNEL_SCREENSHOT="$work/$name.png" "$build/quarnel" -w640 -h480 >"$work/$name.log" 2>&1; then
    echo "check-optimised: the $name program failed (log: $work/$name.log)" >&2
    tail -n 20 "$work/$name.log" >&2
    exit 1
  fi
done
if ! cmp -s "$work/${optimised##*/}.png" "$work/${sanitized##*/}.png"; then
  echo "check-optimised: the optimised and the sanitizer builds drew different frames:" \
       "$work/${optimised##*/}.png and $work/${sanitized##*/}.png" >&2
  exit 1
fi
echo "check-optimised: both builds drew the same frame"
