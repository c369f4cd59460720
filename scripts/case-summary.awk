# The test cases' results, summed from the case log that scripts/test-batch.sh
# adds to as ctest runs each test (a line "<result> <case>" each): ctest
# counts tests, each up to 40 cases, and cannot show one case skipped among
# others that passed. The count of each result, then, for each result but
# passed, the cases that had it.
{ n[$1]++; if ($1 != "passed") named[$1] = named[$1] (named[$1] == "" ? "" : " ") $2 }
END {
  printf "Test cases: %d passed, %d failed, %d skipped, %d crashed, %d timed out, %d not run\n",
    n["passed"], n["failed"], n["skipped"], n["crashed"], n["timed-out"], n["not-run"]
  split("skipped failed crashed timed-out not-run", results, " ")
  split("Skipped|Failed|Crashed|Timed out|Not run", titles, "|")
  for (i = 1; i <= 5; i++)
    if (named[results[i]] != "") printf "%s: %s\n", titles[i], named[results[i]]
}
