#!/usr/bin/env bash
# test_batch_test.sh RUNNER FIXTURE: runs the fixture's cases through the
# runner (scripts/test-batch.sh) a filter at a time, and checks how the test
# ends, the lines it prints and the result each case is logged with.
set -uo pipefail
runner=$1 fixture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check FILTER STATUS CASES [LINE...]: the runner's status (134 for a death
# by SIGABRT, 77 for skipped), its case log (one "result case" after another,
# "|" between them) and lines its output must hold.
check() {
  local filter=$1 want_status=$2 want_cases=$3 status line
  shift 3
  : >"$work/cases"
  # (the braces keep the shell's own word of a death by a signal out; a
  # runner that waits on a hung case for ever is stopped, status 137)
  { QUARNEL_TEST_CASE_LOG=$work/cases timeout -s KILL 30 "$runner" "$fixture" "--gtest_filter=$filter" \
    >"$work/out" 2>&1; } 2>/dev/null
  status=$?
  local cases
  cases=$(paste -sd '|' "$work/cases")
  local wrong=()
  ((status == want_status)) || wrong+=("status $status, not $want_status")
  [[ $cases == "$want_cases" ]] || wrong+=("cases \"$cases\", not \"$want_cases\"")
  for line in "$@"; do
    grep -qxF -- "$line" "$work/out" || wrong+=("no line \"$line\"")
  done
  if ((${#wrong[@]})); then
    failures=$((failures + 1))
    echo "FAIL $filter:"
    printf '  %s\n' "${wrong[@]}"
    sed 's/^/  | /' "$work/out"
  else
    echo "ok   $filter"
  fi
}

check 'Crash.*:Later.*' 134 \
  'passed Crash.BeforeIt|crashed Crash.Aborts|passed Crash.AfterIt|passed Later.Passes|skipped Later.Skips' \
  '[ CRASHED  ] Crash.Aborts (killed by signal SIGABRT)' \
  '[ NOT RUN  ] Crash.AfterIt' '[ NOT RUN  ] Later.Passes' '[ NOT RUN  ] Later.Skips' \
  '[ CASES    ] 3 passed, 0 failed, 1 skipped, 1 crashed, 0 timed out, 0 not run'
# Coloured output is read as plain.
GTEST_COLOR=yes check 'Crash.Aborts:Later.Passes' 134 'crashed Crash.Aborts|passed Later.Passes' \
  '[ NOT RUN  ] Later.Passes'
check 'Ends.Exits:Later.Passes' 1 'crashed Ends.Exits|passed Later.Passes' \
  '[ CRASHED  ] Ends.Exits (exit status 0)' '[ NOT RUN  ] Later.Passes'
# An exit with ctest's skip status, in a case or after the last, fails.
check 'Ends.ExitsWithTheSkipStatus:Later.Passes' 1 'crashed Ends.ExitsWithTheSkipStatus|passed Later.Passes' \
  '[ CRASHED  ] Ends.ExitsWithTheSkipStatus (exit status 77)'
check 'Later.Passes:AtExit.ExitsWithTheSkipStatus' 1 'passed Later.Passes|passed AtExit.ExitsWithTheSkipStatus' \
  '[  FAILED  ] the process, after its last case (exit status 77)'
# A case still running at the runner's time limit is stopped and named, the
# cases after it are not run, and what passed before it is counted.
QUARNEL_TEST_TIMEOUT=2 check 'Later.Passes:Hangs.*:Skip.One' 1 \
  'passed Later.Passes|passed Hangs.BeforeIt|timed-out Hangs.Forever|not-run Hangs.AfterIt|not-run Skip.One' \
  '[ TIMEOUT  ] Hangs.Forever (still running at the time limit of 2 s)' \
  '[ NOT RUN  ] Hangs.AfterIt' '[ NOT RUN  ] Skip.One' \
  '[ CASES    ] 2 passed, 0 failed, 0 skipped, 0 crashed, 1 timed out, 2 not run'
# A run GoogleTest closed without starting its cases (a global set-up that
# skipped) does not pass.
BATCH_FIXTURE_SKIP_ALL=1 check 'Later.*' 1 'not-run Later.Passes|not-run Later.Skips' \
  '[ NOT RUN  ] Later.Passes' '[ NOT RUN  ] Later.Skips' \
  '[ CASES    ] 0 passed, 0 failed, 0 skipped, 0 crashed, 0 timed out, 2 not run'
check 'SetUpDies.*:Later.Passes' 134 'passed Later.Passes|not-run SetUpDies.First|not-run SetUpDies.Second' \
  '[ CRASHED  ] the process, after Later.Passes and before the next case (killed by signal SIGABRT)' \
  '[ CRASHED  ] the process, before its first case (killed by signal SIGABRT)' '[ NOT RUN  ] SetUpDies.Second'
check 'Later.Passes:AtExit.Aborts' 134 'passed Later.Passes|passed AtExit.Aborts' \
  '[  FAILED  ] the process, after its last case (killed by signal SIGABRT)'
check 'Fails.*:Later.Passes' 1 'passed Later.Passes|failed Fails.One'
check 'Skip.*' 77 'skipped Skip.One|skipped Skip.Two'
check 'Later.*' 0 'passed Later.Passes|skipped Later.Skips'
exit $((failures > 0))
