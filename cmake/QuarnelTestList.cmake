# Run after a test binary is built (cmake -P): lists its cases and writes
# the ctest file that runs them (quarnel_test in QuarnelSubsystem.cmake).
#
# A test process's own start and end (the sanitizers' set-up, the leak
# check at exit) and what it reads once (the data set) cost more than most
# cases themselves, so several suites' cases run in one process, up to
# BATCH of them; such a test is named by its filter ("SuiteA.*:SuiteB.Case",
# or "Suite.* 2/3" for a part of a suite split), so `ctest -R Suite` finds
# it, and its output names each case that failed. A case that ends the
# process loses no other: the runner every test starts through
# (scripts/test-batch.sh) names it and the cases it left, and runs those in
# a fresh process. With BATCH 1, or ALONE set (a binary of long runs), each
# case is a test of its own named for it.
#
# In: EXECUTABLE, EMULATOR (the command that starts it, a list),
# WORKING_DIR, OUT (the ctest file), BATCH, ALONE, COST.
execute_process(COMMAND ${EMULATOR} ${EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIR}
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# The listing: "Suite." on a line of its own, then "  Case" for each case;
# either may end in a comment of its type or value parameter.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite ${CMAKE_MATCH_1})
    list(APPEND suites ${suite})
    set(cases_${suite})
  elseif(line MATCHES "^  ([^ #]+)")
    list(APPEND cases_${suite} ${CMAKE_MATCH_1})
  endif()
endforeach()

# add_case_test(NAME FILTER COST): one ctest test running the cases FILTER
# selects.
set(text)
set(command)
foreach(word IN LISTS EMULATOR)
  string(APPEND command " [==[${word}]==]")
endforeach()
# ctest starts the tests of a higher COST first: those of a binary of long
# runs, then the larger batches.
# The test runner (scripts/test-batch.sh, the EMULATOR's first word) exits
# 77 when every case of its test skipped.
function(add_case_test name filter cost)
  set(properties "WORKING_DIRECTORY [==[${WORKING_DIR}]==] SKIP_RETURN_CODE 77")
  if(cost)
    string(APPEND properties " COST ${cost}")
  endif()
  string(APPEND text "add_test([==[${name}]==]${command} [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
  set(text "${text}" PARENT_SCOPE)
endfunction()

# Whole suites are gathered into a test while it holds BATCH cases or fewer
# (and names at most eight suites); a larger suite is split evenly.
set(batch)
set(batch_count 0)
set(batch_suites 0)
macro(close_batch)
  if(batch_suites EQUAL 1 AND batch_count EQUAL 1)
    add_case_test("${batch}" "${batch}" 1)
  elseif(batch_suites GREATER 0)
    string(JOIN ":" filter ${batch})
    add_case_test("${filter}" "${filter}" ${batch_count})
  endif()
  set(batch)
  set(batch_count 0)
  set(batch_suites 0)
endmacro()
foreach(suite IN LISTS suites)
  list(LENGTH cases_${suite} count)
  if(ALONE OR BATCH LESS_EQUAL 1)
    foreach(case IN LISTS cases_${suite})
      add_case_test("${suite}.${case}" "${suite}.${case}" "${COST}")
    endforeach()
  elseif(count GREATER BATCH)
    math(EXPR parts "(${count} + ${BATCH} - 1) / ${BATCH}")
    foreach(part RANGE 1 ${parts})
      math(EXPR first "(${part} - 1) * ${count} / ${parts}")
      math(EXPR last "${part} * ${count} / ${parts} - 1")
      set(filter)
      foreach(at RANGE ${first} ${last})
        list(GET cases_${suite} ${at} case)
        list(APPEND filter "${suite}.${case}")
      endforeach()
      string(JOIN ":" filter ${filter})
      math(EXPR size "${last} - ${first} + 1")
      add_case_test("${suite}.* ${part}/${parts}" "${filter}" ${size})
    endforeach()
  else()
    math(EXPR total "${batch_count} + ${count}")
    if(total GREATER BATCH OR batch_suites EQUAL 8)
      close_batch()
    endif()
    # A suite of one case is named by its case.
    if(count EQUAL 1)
      list(APPEND batch "${suite}.${cases_${suite}}")
    else()
      list(APPEND batch "${suite}.*")
    endif()
    math(EXPR batch_count "${batch_count} + ${count}")
    math(EXPR batch_suites "${batch_suites} + 1")
  endif()
endforeach()
close_batch()
file(WRITE ${OUT} "${text}")
