# One short line of how far a running stage of scripts/run-tests.sh has got,
# read from its log: ctest's finished tests (a failed one is marked "***",
# whatever the test's name says), the fuzz targets done, or the build's step.
match($0, /^ *[0-9]+\/[0-9]+ Test +#/) { split($1, n, "/"); tests = n[1] + 0; of = n[2]; if (/\*\*\*/) failed++ }
/^fuzz: [0-9]+ targets to run/ { targets = $2 }
/^fuzz: [^ ]+ done$/ { fuzzed++ }
match($0, /^\[[0-9]+\/[0-9]+\]/) { step = substr($0, 2, RLENGTH - 2) }
END {
  if (tests) printf "%d of %d tests done, %d failed", tests, of, failed
  else if (targets) printf "%d of %d fuzz targets done", fuzzed, targets
  else if (step != "") { split(step, s, "/"); printf "step %d of %d", s[1], s[2] }
  else printf "started"
}
