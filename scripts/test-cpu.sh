#!/usr/bin/env bash
# Runs one test binary (ctest starts every test through this); when
# QUARNEL_TEST_CPU_LOG names a file, adds a line to it: the processor seconds
# the test and every program it started took, user and system, then the
# test's cases (its --gtest_filter). scripts/run-tests.sh names the longest from it.
if [[ -z ${QUARNEL_TEST_CPU_LOG:-} ]]; then
  exec "$@"
fi
name=unknown
for argument in "$@"; do
  [[ $argument == --gtest_filter=* ]] && name=${argument#--gtest_filter=}
done
TIMEFORMAT="%U %S $name"
# The report of `time` goes to the log, the test's own error output where it
# went.
{ time "$@" 2>&3 3>&-; } 3>&2 2>>"$QUARNEL_TEST_CPU_LOG"
