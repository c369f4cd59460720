#!/usr/bin/env bash
# Installs what building and testing need, when it is missing (Debian). Only
# the missing packages are installed, quietly, and nothing else is upgraded.
set -euo pipefail
cd "$(dirname "$0")/.."

# The format check runs this one clang-format (scripts/check-format.sh).
format_package=$(sed -n 's/^clang_format=clang-format-\([0-9]*\)$/clang-format-\1/p' scripts/check-format.sh)

# lld links faster than the default linker. xvfb and x11-apps (xwd) give the
# full-screen test its X server and screenshot.
packages=(git cmake ninja-build g++ clang lld pkg-config ccache "$format_package"
          libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev libclang-rt-dev libpng-dev libsndfile1-dev
          libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
          xvfb x11-apps)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
  echo "install-deps: apt-get is not here; install these by hand: ${missing[*]}" >&2
  exit 1
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: not root and no sudo; install these as root: ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# sudo drops the environment, so the setting goes through env on its command line.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y)
if ! "${apt[@]}" update >"$log" 2>&1 ||
   ! "${apt[@]}" install --no-install-recommends --no-upgrade "${missing[@]}" >>"$log" 2>&1; then
  cat "$log" >&2
  echo "install-deps: installing failed (the output of apt-get is above)" >&2
  exit 1
fi
