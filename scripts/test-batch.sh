#!/usr/bin/env bash
# Runs one ctest test: a test binary with the cases its --gtest_filter names
# (cmake/QuarnelTestList.cmake gathers up to 40 in one process), and answers
# for every one of them. ctest starts every test through this; a command
# without a filter (the build's --gtest_list_tests) runs as it is.
#
# A case that kills its process (a crash, a sanitizer's report, an exit of
# its own) would end its batch with it, the cases after it run nowhere. So:
#  - the case that started and did not finish is named "[ CRASHED  ]" with
#    how the process ended; dying between cases is said as such;
#  - each case of the filter that had not started is named "[ NOT RUN  ]"
#    and they are run in a fresh process, again until none is left, or
#    until a process dies before its first case, which names the rest as
#    never run;
#  - the test then ends as its first process did: killed by the same
#    signal, so that ctest reports the crash and not a failure, or with a
#    failing status (never 0, nor 77: an exit of the skip status is a
#    death like any other).
# A process that closed its run and failed all the same (the leak check at
# its exit) is named "[  FAILED  ] the process", no case of it having failed.
# A process that closed its run without starting every case it listed (a
# global set-up that skipped or failed: GoogleTest then says they passed)
# names each as "[ NOT RUN  ]" and fails the test: nothing tells a set-up
# that meant to skip from one that lost the cases, and a case that skips
# for a missing device does so in its own set-up.
# A test has QUARNEL_TEST_TIMEOUT seconds (280 unless set, below the 300 the
# test command gives ctest, which kills the runner at its own limit with no
# word said): a process still running then is stopped, the case it was in
# is named "[ TIMEOUT  ]", the cases after it "[ NOT RUN  ]", and the test
# fails.
# A batch whose every case skipped exits 77, which ctest reads as skipped
# (SKIP_RETURN_CODE); one with some skipped among passing cases passes, and
# its skipped cases are counted by the case log below.
#
# The last line is the cases' count. When QUARNEL_TEST_CASE_LOG names a file,
# a line "<result> <case>" for each case is added to it, result one of
# passed, failed, skipped, crashed, timed-out or not-run
# (scripts/run-tests.sh sums it).
set -uo pipefail

command=("$@")
at=-1
for i in "${!command[@]}"; do
  case ${command[i]} in
    --gtest_list_tests) exec "$@" ;;
    --gtest_filter=*) at=$i ;;
  esac
done
((at >= 0)) || exec "$@"

limit=${QUARNEL_TEST_TIMEOUT:-280}
if ! [[ $limit =~ ^[1-9][0-9]{0,5}$ ]]; then
  echo "test-batch.sh: QUARNEL_TEST_TIMEOUT is \"$limit\", not a whole number of seconds from 1 to 999999" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-batch.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
: >"$work/cases"

# What a process's output says of its cases: "<result> <case>" in the order
# they ran ("started" for one that never finished), then "ended <count>"
# when GoogleTest closed the run of that many cases. Only the lines before its closing count: its
# summary names the cases again. Colour (GTEST_COLOR=yes) is read through.
read_output() {
  awk '
    { gsub(/\033\[[0-9;]*m/, "") }
    /^\[==========\] [0-9]+ tests? from .* ran\./ { print "ended", $2; exit }
    /^\[ RUN      \] / { if (open != "") print "started", open; open = $4; next }
    /^\[       OK \] / { result = "passed" }
    /^\[  FAILED  \] / { result = "failed" }
    /^\[  SKIPPED \] / { result = "skipped" }
    result != "" {
      name = $4
      sub(/,$/, "", name)
      if (name == open) { print result, name; open = "" }
      result = ""
    }
    END { if (open != "") print "started", open }' "$1"
}

# The cases a filter selects, in the order they run.
list_cases() {
  QUARNEL_TEST_CPU_LOG='' "${command[@]}" --gtest_list_tests 2>/dev/null |
    awk '/^[^ #][^ ]*\./ { suite = $1; next } /^  [^ #]/ { print suite $1 }'
}

# How a process ended, from its status as the shell gives it.
ended_how() {
  if [[ -n $timed_out ]]; then
    echo "still running at the time limit of $limit s"
  elif (($1 > 128 && $1 < 128 + 65)); then
    echo "killed by signal SIG$(kill -l $(($1 - 128)))"
  else
    echo "exit status $1"
  fi
}

# The cases of this round's filter that had not answered when its process
# ended, into $work/left.
cases_left() {
  list_cases >"$work/listed"
  sed 's/^[^ ]* //' "$work/round" | grep -vxF -f - "$work/listed" >"$work/left"
}

# not_run WHY: names the cases left as not run, and why.
not_run() {
  sed 's/^/[ NOT RUN  ] /' "$work/left"
  echo "$1: these $(wc -l <"$work/left") are not run."
  sed 's/^/not-run /' "$work/left" >>"$work/cases"
}

filter=${command[at]#--gtest_filter=}
first_death=
died=
timed_out=
unanswered=
status=0
: >"$work/round"
while :; do
  command[at]=--gtest_filter=$filter
  started=$SECONDS
  if ((started >= limit)); then
    timed_out=yes
    : >"$work/round"
    cases_left
    not_run "No time is left for a fresh process"
    break
  fi
  # The process is stopped (TERM, then KILL five seconds on) with all it
  # started when the test's time runs out. (The braces keep the shell's own
  # word of a death by a signal out: the lines below say it.)
  { timeout --kill-after=5 "$((limit - started))" "${command[@]}" 2>&1 | tee "$work/output"; } 2>/dev/null
  status=${PIPESTATUS[0]}
  if ((SECONDS >= limit && (status == 124 || status == 128 + 9))); then
    timed_out=yes
  fi
  read_output "$work/output" >"$work/round"
  grep -v '^started \|^ended ' "$work/round" >>"$work/cases"
  if grep -q '^ended ' "$work/round"; then
    # (a case whose result line was not read, "started", did run)
    if (($(grep -c -v '^ended ' "$work/round") < $(sed -n 's/^ended //p' "$work/round"))); then
      unanswered=yes
      cases_left
      not_run "The process closed its run without starting them"
    fi
    break
  fi

  # The process died, or was stopped, before the end of its run.
  died=yes
  how=$(ended_how "$status")
  [[ -n $first_death || -n $timed_out ]] || first_death=$status
  crashed=$(sed -n 's/^started //p' "$work/round")
  last=$(tail -n 1 "$work/round" | cut -d ' ' -f 2)
  word="CRASHED "
  [[ -z $timed_out ]] || word="TIMEOUT "
  if [[ -n $crashed ]]; then
    echo "[ $word ] $crashed ($how)"
    if [[ -n $timed_out ]]; then
      echo "timed-out $crashed" >>"$work/cases"
    else
      echo "crashed $crashed" >>"$work/cases"
    fi
  elif [[ -n $last ]]; then
    echo "[ $word ] the process, after $last and before the next case ($how)"
  else
    echo "[ $word ] the process, before its first case ($how)"
  fi
  cases_left
  [[ -s $work/left ]] || break
  if [[ -n $timed_out ]]; then
    not_run "The test's time is up"
    break
  fi
  if ! grep -q . "$work/round"; then
    not_run "No case started in that process"
    break
  fi
  sed 's/^/[ NOT RUN  ] /' "$work/left"
  echo "Running these $(wc -l <"$work/left") cases in a fresh process."
  filter=$(paste -sd : "$work/left")
done

if [[ -z $died$unanswered ]] && ((status != 0)); then
  if [[ -n $timed_out ]]; then
    echo "[ TIMEOUT  ] the process, after its last case ($(ended_how "$status"))"
  elif ! grep -q '^failed ' "$work/cases"; then
    echo "[  FAILED  ] the process, after its last case ($(ended_how "$status"))"
  fi
fi
awk '{ n[$1]++ } END {
  printf "[ CASES    ] %d passed, %d failed, %d skipped, %d crashed, %d timed out, %d not run\n",
    n["passed"], n["failed"], n["skipped"], n["crashed"], n["timed-out"], n["not-run"] }' "$work/cases"
# One write of a few lines, which the tests running beside this one cannot
# split.
[[ -z ${QUARNEL_TEST_CASE_LOG:-} ]] || cat "$work/cases" >>"$QUARNEL_TEST_CASE_LOG"
final=${first_death:-$status}
# A test stopped at its time limit fails, whatever status the stop left.
[[ -n $first_death || -z $timed_out ]] || final=1
if ((final > 128 && final < 128 + 65)); then
  rm -rf "$work"
  trap - EXIT "$((final - 128))"
  ulimit -c 0
  kill -"$((final - 128))" $$
fi
# A failure is never 0, nor 77, which ctest reads as a skipped test.
if [[ -n $first_death$timed_out$unanswered ]] || ((status != 0)); then
  exit "$((final == 0 || final == 77 ? 1 : final))"
fi
if grep -q '^skipped ' "$work/cases" && ! grep -qv '^skipped ' "$work/cases"; then
  exit 77
fi
exit 0
