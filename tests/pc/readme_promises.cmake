# Runs the built game and its data tool as the README tells a user to, and
# checks every behaviour the README states: the exit status and message of a
# bad data directory and of a missing, empty or oversized data file, the
# display size options and their refusals, the test hooks' refusals, the
# screenshot of a headless run,
# the first-run marker, the input script, the settings file, -d1 (with and
# without the OpenGL driver), the notice
# of an unasked headless run, the music folder (its absence and a damaged
# track), and the tool's usage.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Runs the game with the README's headless settings plus `env` (NAME=VALUE or
# --unset=NAME items) and `args`; sets status and errors in the caller.
function(run_game)
  cmake_parse_arguments(RUN "" "DATA;TIMEOUT" "ENV;ARGS" ${ARGN})
  if(NOT RUN_DATA)
    set(RUN_DATA ${WORK}/data)
  endif()
  if(NOT RUN_TIMEOUT)
    set(RUN_TIMEOUT 60)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QUARNEL_DEBUG
            --unset=QUARNEL_INPUT --unset=QUARNEL_SCREENSHOT QUARNEL_VIDEO=headless QUARNEL_AUDIO=none
            QUARNEL_CLOCK=fixed QUARNEL_FRAMES=10 QUARNEL_DATA=${RUN_DATA} QUARNEL_CONFIG=${WORK}/settings
            QUARNEL_USER_DATA=${WORK}/user ${RUN_ENV} ${QUARNEL} ${RUN_ARGS}
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result ERROR_VARIABLE stderr OUTPUT_QUIET TIMEOUT ${RUN_TIMEOUT})
  set(status "${result}" PARENT_SCOPE)
  set(errors "${stderr}" PARENT_SCOPE)
endfunction()

function(expect what wanted_status)
  if(NOT status STREQUAL "${wanted_status}")
    message(FATAL_ERROR "${what}: ended with ${status}, not ${wanted_status}:\n${errors}")
  endif()
  foreach(text ${ARGN})
    string(FIND "${errors}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: stderr does not say \"${text}\":\n${errors}")
    endif()
  endforeach()
endfunction()

# The text (a regular expression) is said exactly once on stderr.
function(expect_once what text)
  string(REGEX MATCHALL "${text}" found "${errors}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${what}: \"${text}\" should be said once, not ${count} times:\n${errors}")
  endif()
endfunction()

# The size of a PNG file as "WIDTHxHEIGHT".
function(png_size path out)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "no screenshot ${path}:\n${errors}")
  endif()
  file(READ ${path} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${path} is not a PNG file")
  endif()
  string(SUBSTRING "${header}" 32 8 w)
  string(SUBSTRING "${header}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${out} "${w}x${h}" PARENT_SCOPE)
endfunction()

# The data tool: its usage on request, and no folder made of an option.
execute_process(COMMAND ${MKDATA} --help WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE usage)
string(FIND "${usage}" "usage: quarnel-mkdata DIR" at)
if(NOT status EQUAL 0 OR at EQUAL -1 OR EXISTS ${WORK}/--help)
  message(FATAL_ERROR "quarnel-mkdata --help: status ${status}, usage \"${usage}\"")
endif()
execute_process(COMMAND ${MKDATA} --fast WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 2 OR EXISTS ${WORK}/--fast)
  message(FATAL_ERROR "quarnel-mkdata --fast: status ${status}:\n${errors}")
endif()
execute_process(COMMAND ${MKDATA} ${WORK}/data RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quarnel-mkdata failed: ${status}")
endif()

# A complete data set, music folder and all: a normal run says nothing, and
# leaves its settings file and its screenshot at the size asked for.
run_game(ENV QUARNEL_SCREENSHOT=${WORK}/shot.png ARGS -w800 -h600)
expect("a normal run" 0)
string(FIND "${errors}" "quarnel: " at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a normal run should say nothing:\n${errors}")
endif()
png_size(${WORK}/shot.png size)
if(NOT size STREQUAL "800x600")
  message(FATAL_ERROR "-w800 -h600 gave a ${size} screenshot")
endif()
file(READ ${WORK}/settings settings)
string(FIND "${settings}" "value \"cont1digital\" binary " at)
if(NOT settings MATCHES "^quarnel-registry 1\n" OR at EQUAL -1)
  message(FATAL_ERROR "the settings file does not hold the mappings:\n${settings}")
endif()

# The size options: the limits are taken, sizes outside them are refused.
foreach(case "-w320;-h240;320x240;" "-w100;-h5000;640x480;the width must be 320 to 7680"
             "-w7681;-h600;640x600;the width must be 320 to 7680")
  list(GET case 0 w)
  list(GET case 1 h)
  list(GET case 2 want)
  list(GET case 3 refusal)
  file(REMOVE ${WORK}/shot.png)
  run_game(ENV QUARNEL_SCREENSHOT=${WORK}/shot.png ARGS ${w} ${h})
  expect("${w} ${h}" 0 ${refusal})
  png_size(${WORK}/shot.png size)
  if(NOT size STREQUAL want)
    message(FATAL_ERROR "${w} ${h} gave a ${size} screenshot, not ${want}:\n${errors}")
  endif()
endforeach()

# -d1 on a machine with one display driver: the OpenGL driver turned off.
run_game(ENV QUARNEL_OPENGL=off ARGS -d1)
expect("-d1" 1 "-d1 asks for the display driver after the primary one" "cannot start")

# -d1 where the OpenGL driver is listed: the run draws through OpenGL and
# leaves its picture, or says that no OpenGL context could be made.
file(REMOVE ${WORK}/opengl.png)
run_game(ENV QUARNEL_SCREENSHOT=${WORK}/opengl.png LIBGL_ALWAYS_SOFTWARE=1 ARGS -d1)
if(status EQUAL 0)
  png_size(${WORK}/opengl.png size)
  if(NOT size STREQUAL "640x480")
    message(FATAL_ERROR "-d1 through OpenGL gave a ${size} screenshot, not 640x480:\n${errors}")
  endif()
else()
  expect("-d1 without an OpenGL context" 1 "the OpenGL device cannot draw" "cannot start")
endif()

# The data directory must exist and be a directory.
run_game(DATA ${WORK}/nowhere)
expect("a missing data directory" 1 "nowhere" "does not exist")
file(WRITE ${WORK}/plain "not a folder")
run_game(DATA ${WORK}/plain)
expect("a data directory that is a file" 1 "plain" "is not a directory")

# A missing, an empty and an oversized data file are each named; the game
# then does not start.
file(COPY ${WORK}/data/ DESTINATION ${WORK}/bad)
file(REMOVE ${WORK}/bad/bikes/bike3.cmp)
file(WRITE ${WORK}/bad/bulk/data/font.bin "")
execute_process(COMMAND truncate -s 9000001 ${WORK}/bad/tracks/aqua1.pcb RESULT_VARIABLE truncated)
if(NOT truncated EQUAL 0)
  message(FATAL_ERROR "truncate failed")
endif()
run_game(DATA ${WORK}/bad)
expect("an incomplete data directory" 1 "\"bikes/bike3.cmp\" is missing" "\"bulk/data/font.bin\" is empty"
       "\"tracks/aqua1.pcb\" does not fit" "cannot start")

# The first-run marker is used up by the run that finds it.
file(WRITE ${WORK}/data/firstime "")
run_game()
expect("a first run" 0)
if(EXISTS ${WORK}/data/firstime)
  message(FATAL_ERROR "the first-run marker was left in place")
endif()

# The test hooks take a whole number in their range; anything else is named
# and the game does not start.
foreach(case "QUARNEL_TEST_RACE=8;a lap count from 1 to 7" "QUARNEL_TEST_CUP=2x;a lap count from 1 to 7"
             "QUARNEL_TEST_TRACK=0;a track from 1 to 13" "QUARNEL_TEST_TRACK=14;a track from 1 to 13"
             "QUARNEL_TEST_TRACK=nine;a track from 1 to 13" "QUARNEL_TEST_TRACK=+2;a track from 1 to 13"
             "QUARNEL_TEST_RACE= 1;a lap count from 1 to 7" "QUARNEL_TEST_HUMAN=1001,200,2000,8;R,H,D,B"
             "QUARNEL_TEST_HUMAN=200,200,400,8;R,H,D,B" "QUARNEL_TEST_HUMAN=200,200,2000;R,H,D,B"
             "QUARNEL_TEST_HUMAN=200,200,2000,46;R,H,D,B" "QUARNEL_TEST_HUMAN=quick;R,H,D,B")
  list(GET case 0 setting)
  list(GET case 1 said)
  run_game(ENV ${setting})
  string(REPLACE "=" ";" parts "${setting}")
  list(GET parts 0 name)
  list(GET parts 1 value)
  expect("${setting}" 1 "${name} \"${value}\" is not ${said}")
endforeach()
run_game(ENV QUARNEL_TEST_TRIAL=1 QUARNEL_TEST_TRACK=13 QUARNEL_FRAMES=200)
expect("a test time trial on the last track" 0)

# The track and the person riding work only with the race, time trial or
# challenge hook, the person also with the cup (neither alone, nor the track
# with the cup), and a run takes one race hook: anything else is named and
# the game does not start.
set(human QUARNEL_TEST_HUMAN=200,200,2000,8)
foreach(case "QUARNEL_TEST_TRACK=2;QUARNEL_TEST_TRACK works only with" "${human};QUARNEL_TEST_HUMAN works only with"
             "QUARNEL_TEST_CUP=1 QUARNEL_TEST_TRACK=2;QUARNEL_TEST_TRACK works only with"
             "QUARNEL_TEST_RACE=1 QUARNEL_TEST_TRIAL=1;QUARNEL_TEST_RACE and QUARNEL_TEST_TRIAL are both set"
             "QUARNEL_TEST_CHALLENGE=1 QUARNEL_TEST_CUP=1;QUARNEL_TEST_CHALLENGE and QUARNEL_TEST_CUP are both set")
  list(GET case 0 settings)
  list(GET case 1 said)
  separate_arguments(settings)
  run_game(ENV ${settings})
  expect("${settings}" 1 "${said}")
endforeach()

# A frame count or screenshot frame past a billion (here past the largest
# number the machine holds) or with a sign, a switch other than 1 or 0 and a
# clock other than the fixed one are named and ignored. The run whose frame
# count is ignored does not end by itself.
run_game(ENV QUARNEL_FRAMES=99999999999999999999 TIMEOUT 15)
expect("QUARNEL_FRAMES of 20 digits" "Process terminated due to timeout"
       "QUARNEL_FRAMES=99999999999999999999 is not a frame count from 1 to 1000000000; ignored")
foreach(case "QUARNEL_SCREENSHOT_FRAME=99999999999999999999;is not a frame from 1 to 1000000000"
             "QUARNEL_SCREENSHOT_FRAME=5,1000000001;is not a frame from 1 to 1000000000"
             "QUARNEL_SCREENSHOT_FRAME=+5;is not a frame from 1 to 1000000000"
             "QUARNEL_TEST_PIXELS_FROM=+5;is not a frame number from 1 to 1000000000"
             "QUARNEL_TEST_NO_PIXELS=2;is neither 1 nor 0" "QUARNEL_TEST_NO_PIXELS=abc;is neither 1 nor 0"
             "QUARNEL_FRAME_LOG=yes;is neither 1 nor 0" "QUARNEL_TEST_TEXT_BOXES=on;is neither 1 nor 0"
             "QUARNEL_WINDOW=2;is neither 1 nor 0" "QUARNEL_CLOCK=real;is not \"fixed\"")
  list(GET case 0 setting)
  list(GET case 1 said)
  run_game(ENV ${setting})
  expect("${setting}" 0 "${setting} ${said}; ignored")
endforeach()
# The debug outputs ask at every text: a bad value is said once all the same.
run_game(ENV QUARNEL_DEBUG=yes)
expect_once("QUARNEL_DEBUG=yes" "QUARNEL_DEBUG=yes is neither 1 nor 0")
run_game(ENV QUARNEL_THREADS=+2)
expect("QUARNEL_THREADS=+2" 0 "QUARNEL_THREADS=+2 is not a number from 1 to 64")

# An input script is read: a line it cannot read is named, the rest runs; one
# that cannot be opened is reported and the game runs without input.
file(WRITE ${WORK}/script "joystick 0 name pad buttons 10\nat 2 key return down\nat 3 key nosuchkey down\n")
run_game(ENV QUARNEL_INPUT=${WORK}/script)
expect("an input script" 0 "script:3:" "line skipped")
run_game(ENV QUARNEL_INPUT=${WORK}/no-script)
expect("a missing input script" 0 "cannot read the input script")

# An input script or a settings file that is not a regular file (here a FIFO
# that nothing writes, which would hold the start for ever) is refused with
# a message; the game runs without it.
execute_process(COMMAND mkfifo ${WORK}/fifo RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()
foreach(case "QUARNEL_INPUT;cannot read the input script" "QUARNEL_CONFIG;cannot read the settings file")
  list(GET case 0 setting)
  list(GET case 1 said)
  run_game(ENV ${setting}=${WORK}/fifo)
  expect("${setting} naming a FIFO" 0 "${said} ${WORK}/fifo: not a regular file")
endforeach()
file(REMOVE ${WORK}/fifo)

# A damaged settings file is reported and left untouched.
file(WRITE ${WORK}/settings "[Settings]\nvolume=3\n")
run_game()
expect("a damaged settings file" 0 "is ignored" "left as it is")
file(READ ${WORK}/settings settings)
if(NOT settings STREQUAL "[Settings]\nvolume=3\n")
  message(FATAL_ERROR "the damaged settings file was rewritten:\n${settings}")
endif()

# A save file that is not a save of this game is named and left as it is.
file(MAKE_DIRECTORY ${WORK}/user)
file(WRITE ${WORK}/user/newfile.dat "not a save")
run_game(ENV QUARNEL_FRAMES=60)
expect("a damaged save file" 0 "newfile.dat is damaged or not a save of this game" "default data")
file(READ ${WORK}/user/newfile.dat save)
if(NOT save STREQUAL "not a save")
  message(FATAL_ERROR "the damaged save file was changed:\n${save}")
endif()
file(REMOVE ${WORK}/user/newfile.dat)

# Without a display, and not asked to run headless, the game says so once
# and how to end it.
run_game(ENV --unset=QUARNEL_VIDEO)
expect("a run without a display" 0 "running headless" "Ctrl+C" "QUARNEL_SCREENSHOT")
run_game(ENV --unset=QUARNEL_VIDEO DISPLAY=:4093)
expect("a display that points nowhere" 0 ":4093" "running headless")


# Without the music folder the game says once that it has no CD; a damaged
# track file is named once and the game goes on.
file(RENAME ${WORK}/data/music ${WORK}/music-kept)
file(REMOVE ${WORK}/settings)
run_game()
expect("a data directory without music" 0 "unable to open CD")
expect_once("a data directory without music" "quarnel: ")
file(MAKE_DIRECTORY ${WORK}/data/music)
file(WRITE ${WORK}/data/music/track01.flac "not a sound file")
run_game(ENV QUARNEL_FRAMES=60)
expect("a damaged track" 0 "track01.flac\" cannot be played")
expect_once("a damaged track" "track01.flac")
