#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it. Arguments go to the
# game's own command line (for example: -w800 -h600).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_TESTS=OFF >/dev/null
cmake --build build
data="${QUARNEL_DATA:-gamedata}"
if [ ! -d "$data" ]; then
  echo "No game data in $data: writing the synthetic data set there."
  build/tools/quarnel-mkdata "$data"
fi
export QUARNEL_DATA="$data"
exec build/quarnel "$@"
