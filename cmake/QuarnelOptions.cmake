# Compiler settings every target of the project takes through quarnel_options.
add_library(quarnel_options INTERFACE)
target_compile_options(quarnel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
# CI builds with warnings as errors, so a new warning fails the run.
option(QUARNEL_WERROR "Treat compiler warnings as errors" OFF)
if(QUARNEL_WERROR)
  target_compile_options(quarnel_options INTERFACE -Werror)
endif()
# game/ is an include root too: a game subsystem's headers are "race/x.h".
target_include_directories(quarnel_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/game)

if(QUARNEL_SANITIZE)
  set(QUARNEL_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # A target whose QUARNEL_NO_UB_CHECKS property is set (the test binaries)
  # compiles its own sources with the address checks only.
  set(ub_checks $<NOT:$<BOOL:$<TARGET_PROPERTY:QUARNEL_NO_UB_CHECKS>>>)
  target_compile_options(quarnel_options INTERFACE -fsanitize=address -fno-omit-frame-pointer
    $<${ub_checks}:-fsanitize=undefined> $<${ub_checks}:-fno-sanitize-recover=undefined>)
  target_link_options(quarnel_options INTERFACE ${QUARNEL_SAN_FLAGS})
  target_compile_definitions(quarnel_options INTERFACE QUARNEL_SANITIZED=1)
  # The tests start a sanitizer-built program for each test case. Linked
  # position-dependent, it starts without first relocating the hundreds of
  # thousands of pointers the sanitizers' tables hold, about a fifth less
  # processor time a start.
  target_link_options(quarnel_options INTERFACE -no-pie)
endif()

# lld links the program, the test binaries and the fuzz targets in a fraction
# of the processor time the default linker takes; without it the default one
# links.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QUARNEL_HAVE_LLD)
if(QUARNEL_HAVE_LLD)
  target_link_options(quarnel_options INTERFACE -fuse-ld=lld)
endif()
