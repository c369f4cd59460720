#!/usr/bin/env bash
# Fails when a C++ source of the project is not formatted by .clang-format.
# One clang-format version is used, since each formats a little differently;
# scripts/install-deps.sh installs it. The check fails loudly when it cannot
# run at all.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=clang-format-14

fail() {
  echo "check-format: $*" >&2
  exit 1
}
command -v "$clang_format" >/dev/null || fail "$clang_format is not installed (scripts/install-deps.sh installs it)"
command -v git >/dev/null || fail "git is not installed; it lists the files to check (scripts/install-deps.sh installs it)"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || fail "$(pwd) is not a git clone; the files to check cannot be listed"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || fail "git lists no C++ sources here"
"$clang_format" --dry-run -Werror "${files[@]}"
echo "check-format: ${#files[@]} files formatted as .clang-format says ($("$clang_format" --version | grep -o 'version [0-9.]*'))"
