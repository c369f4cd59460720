# quarnel_subsystem(<name> [DEPS <targets>...])
# Makes the static library quarnel_<name> from every .cpp below the calling
# folder. Sources are globbed so that adding a file needs no list edit.
function(quarnel_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(quarnel_${name} STATIC ${srcs})
  target_link_libraries(quarnel_${name} PUBLIC quarnel_options ${ARG_DEPS})
  # A fuzz target is guided by the coverage of every library its input
  # reaches, so in a fuzz build all of them are instrumented.
  if(QUARNEL_FUZZ)
    target_compile_options(quarnel_${name} PRIVATE -fsanitize=fuzzer-no-link)
    quarnel_std_precompiled_headers(quarnel_${name})
  endif()
endfunction()

# quarnel_std_precompiled_headers(<target>)
# Most of what a library source parses is the standard library's headers.
# In the fuzz build (clang, whose precompiled headers load lazily) they are
# parsed once per library, which takes about a fifth off its build.
function(quarnel_std_precompiled_headers target)
  target_precompile_headers(${target} PRIVATE <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <memory> <string> <utility> <vector>)
endfunction()

# quarnel_test(<folder> [COST <n>] [DEPS <targets>...])
# One gtest executable per tested folder. Under ctest a suite's cases run in
# one process, QUARNEL_TEST_BATCH at most (cmake/QuarnelTestList.cmake); the
# test main gives each case the start a process of its own would. A folder
# given a COST holds long runs: each of its cases is a test of its own, and
# ctest starts them first, so that none leaves one core working alone at
# the end.
function(quarnel_test folder)
  cmake_parse_arguments(ARG "" "COST" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe quarnel_tests_${folder})
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE quarnel_pc quarnel_testdata quarnel_options
    GTest::gtest quarnel_test_main GTest::gmock ${ARG_DEPS})
  # The writable data of the game's code and of the test files lies in two
  # sections of its own, which the tests' main puts back before each case.
  target_link_options(${exe} PRIVATE -Wl,-T,${PROJECT_SOURCE_DIR}/cmake/process_state.ld)
  set_property(TARGET ${exe} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/process_state.ld)
  # Under the sanitizers the tests' own code is built without optimisation:
  # the code under test keeps its flags, and the test sources, mostly gtest's
  # macros, then compile in less than half the time.
  # The undefined-behaviour checks stay on the code under test; in the test
  # sources they would check gtest's macros, take two fifths of their
  # compile and give each test binary megabytes of check records that the
  # leak check scans at every test's exit. Memory errors in a test are still
  # caught there.
  if(QUARNEL_SANITIZE)
    target_compile_options(${exe} PRIVATE -O0)
    set_target_properties(${exe} PROPERTIES QUARNEL_NO_UB_CHECKS ON)
  endif()
  # GoogleTest's headers are most of what a test source parses: they are
  # parsed once for all the test binaries, which share their flags.
  get_property(pch_owner GLOBAL PROPERTY QUARNEL_TEST_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${exe} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    set_property(GLOBAL PROPERTY QUARNEL_TEST_PCH_OWNER ${exe})
  endif()
  # The game's own headers are most of the rest: the test sources are
  # compiled in batches of eight, one compiler run each, so a batch parses
  # them once. File-local names in a test source must therefore be specific
  # to it (a clash fails the build); a source that cannot share a batch would
  # be marked SKIP_UNITY_BUILD_INCLUSION in tests/CMakeLists.txt, with why.
  if(QUARNEL_UNITY_TESTS)
    set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  # The tests' environment is given through env(1) run before each test
  # binary (a list in a test's ENVIRONMENT property, as gtest_discover_tests
  # writes it, keeps only its first item); it starts far faster than
  # `cmake -E env`, and ctest starts it once per test.
  # scripts/run-tests.sh runs a test on every core, so each test, and each
  # game a test starts, draws on one thread (QUARNEL_THREADS=1; any count draws the same
  # pixels): more would only spin and wait for the processors the other
  # tests hold, which adds a sixth to a headless run's processor time. A test
  # that draws on several threads says so itself.
  # scripts/test-batch.sh runs the test's cases, naming one that crashes
  # its process and running the cases after it in a fresh one; each process
  # is started by scripts/test-cpu.sh, noting its processor time when
  # QUARNEL_TEST_CPU_LOG asks (the test command names the longest).
  find_program(QUARNEL_ENV_PROGRAM env REQUIRED)
  set_property(TARGET ${exe} PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/test-batch.sh
    ${PROJECT_SOURCE_DIR}/scripts/test-cpu.sh ${QUARNEL_ENV_PROGRAM}
    QUARNEL_VIDEO=headless QUARNEL_AUDIO=none QUARNEL_THREADS=1
    QUARNEL_CONFIG=${CMAKE_BINARY_DIR}/test-settings/settings
    QUARNEL_USER_DATA=${CMAKE_BINARY_DIR}/test-user-data QUARNEL_TEST_DATA_SET=${QUARNEL_TEST_DATA_SET}
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp)
  add_dependencies(${exe} quarnel_test_data_set)
  # The cases are listed once the binary is built, as gtest_discover_tests
  # does, and ctest reads the tests from the file written.
  get_property(emulator TARGET ${exe} PROPERTY CROSSCOMPILING_EMULATOR)
  set(alone OFF)
  if(ARG_COST)
    set(alone ON)
  endif()
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_tests.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  add_custom_command(TARGET ${exe} POST_BUILD
    BYPRODUCTS ${tests_file}
    COMMAND ${CMAKE_COMMAND} "-DEXECUTABLE=$<TARGET_FILE:${exe}>" "-DEMULATOR=${emulator}"
      -DWORKING_DIR=${CMAKE_CURRENT_BINARY_DIR} -DOUT=${tests_file} -DBATCH=${QUARNEL_TEST_BATCH}
      -DALONE=${alone} -DCOST=${ARG_COST} -P ${PROJECT_SOURCE_DIR}/cmake/QuarnelTestList.cmake
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
    "endif()\n")
  set_property(TARGET ${exe} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/QuarnelTestList.cmake)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
