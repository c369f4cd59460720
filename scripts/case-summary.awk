# The test cases' results, summed from the case log that scripts/test-batch.sh
# adds to as ctest runs each test (a line "<result> <case>" each): ctest
# counts tests, each up to 40 cases, and cannot show one case skipped among
# others that passed. The count of each result, then, for each result but
# passed, the cases that had it.
{ n[$1]++; if ($1 != "passed") named[$1] = named[$1] (named[$1] == "" ? "" : " ") $2 }
END {
  printf "Test cases: %d passed, %d failed, %d skipped, %d crashed, %d not run\n",
    n["passed"], n["failed"], n["skipped"], n["crashed"], n["not-run"]
  split("skipped failed crashed not-run", results, " ")
  split("Skipped|Failed|Crashed|Not run", titles, "|")
  for (i = 1; i <= 4; i++)
    if (named[results[i]] != "") printf "%s: %s\n", titles[i], named[results[i]]
}
