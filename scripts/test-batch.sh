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
#    failing status (never 0).
# A process that closed its run and failed all the same (the leak check at
# its exit) is named "[  FAILED  ] the process", no case of it having failed.
# A batch whose every case skipped exits 77, which ctest reads as skipped
# (SKIP_RETURN_CODE); one with some skipped among passing cases passes, and
# its skipped cases are counted by the case log below.
#
# The last line is the cases' count. When QUARNEL_TEST_CASE_LOG names a file,
# a line "<result> <case>" for each case is added to it, result one of
# passed, failed, skipped, crashed or not-run (scripts/run-tests.sh sums it).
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

work=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-batch.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
: >"$work/cases"

# What a process's output says of its cases: "<result> <case>" in the order
# they ran ("started" for one that never finished), then "ended" when
# GoogleTest closed the run. Only the lines before its closing count: its
# summary names the cases again. Colour (GTEST_COLOR=yes) is read through.
read_output() {
  awk '
    { gsub(/\033\[[0-9;]*m/, "") }
    /^\[==========\] [0-9]+ tests? from .* ran\./ { print "ended"; exit }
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
  if (($1 > 128 && $1 < 128 + 65)); then
    echo "killed by signal SIG$(kill -l $(($1 - 128)))"
  else
    echo "exit status $1"
  fi
}

filter=${command[at]#--gtest_filter=}
first_death=
status=0
while :; do
  command[at]=--gtest_filter=$filter
  # (the braces keep the shell's own word of a death by a signal out: the
  # lines below say it)
  { "${command[@]}" 2>&1 | tee "$work/output"; } 2>/dev/null
  status=${PIPESTATUS[0]}
  read_output "$work/output" >"$work/round"
  grep -v '^started \|^ended$' "$work/round" >>"$work/cases"
  grep -qx ended "$work/round" && break

  # The process died before the end of its run.
  how=$(ended_how "$status")
  [[ -n $first_death ]] || first_death=$status
  crashed=$(sed -n 's/^started //p' "$work/round")
  last=$(tail -n 1 "$work/round" | cut -d ' ' -f 2)
  if [[ -n $crashed ]]; then
    echo "[ CRASHED  ] $crashed ($how)"
    echo "crashed $crashed" >>"$work/cases"
  elif [[ -n $last ]]; then
    echo "[ CRASHED  ] the process, after $last and before the next case ($how)"
  else
    echo "[ CRASHED  ] the process, before its first case ($how)"
  fi
  list_cases >"$work/listed"
  cut -d ' ' -f 2 "$work/round" | grep -vxF -f - "$work/listed" >"$work/left"
  [[ -s $work/left ]] || break
  sed 's/^/[ NOT RUN  ] /' "$work/left"
  if ! grep -q . "$work/round"; then
    echo "No case started in that process: these $(wc -l <"$work/left") are not run."
    sed 's/^/not-run /' "$work/left" >>"$work/cases"
    break
  fi
  echo "Running these $(wc -l <"$work/left") cases in a fresh process."
  filter=$(paste -sd : "$work/left")
done

if [[ -z $first_death ]] && ((status != 0)) && ! grep -q '^failed ' "$work/cases"; then
  echo "[  FAILED  ] the process, after its last case ($(ended_how "$status"))"
fi
awk '{ n[$1]++ } END {
  printf "[ CASES    ] %d passed, %d failed, %d skipped, %d crashed, %d not run\n",
    n["passed"], n["failed"], n["skipped"], n["crashed"], n["not-run"] }' "$work/cases"
# One write of a few lines, which the tests running beside this one cannot
# split.
[[ -z ${QUARNEL_TEST_CASE_LOG:-} ]] || cat "$work/cases" >>"$QUARNEL_TEST_CASE_LOG"
final=${first_death:-$status}
if ((final > 128 && final < 128 + 65)); then
  rm -rf "$work"
  trap - EXIT "$((final - 128))"
  ulimit -c 0
  kill -"$((final - 128))" $$
fi
[[ -z $first_death ]] || exit "$((final ? final : 1))"
if ((status == 0)) && grep -q '^skipped ' "$work/cases" && ! grep -qv '^skipped ' "$work/cases"; then
  exit 77
fi
exit "$status"
