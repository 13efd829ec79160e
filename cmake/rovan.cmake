# Helpers that give every library the same shape:
#   <folder>/*.cpp              the library
#   <folder>/<room>/*.cpp       the library's rooms, if it has any (ROOMS below)
#   <folder>/tests/*_test.cpp   its GoogleTest tests, labelled with the library's name
#   <folder>/tests/<room>/*_test.cpp   the tests of a room's code
#   <folder>/fuzz/*_fuzz.cpp    its fuzz targets (LLVMFuzzerTestOneInput), seeds in
#                               <folder>/fuzz/corpus/<target name>/
# Headers are included from the repository root: #include "engine/task_manager.h".

set_property(GLOBAL PROPERTY ROVAN_ALL_LIBRARIES "")

# The environment of every test program: no display, no sound card, and leak
# reports only for our own code. Test programs are started through `env`
# (as their launcher) because a list-valued ENVIRONMENT does not survive
# test discovery. The software GL draws on the calling thread: the leak
# checker, scanning the thread-local storage of the rasteriser's worker
# threads at exit, crashed in some memory layouts ("Tracer caught signal 11").
# The shader cache's writer thread did the same, so the tests keep no shader
# cache (nothing of theirs should outlive them in the home folder anyway).
set(ROVAN_TEST_ENVIRONMENT
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ROVAN_HEADLESS=1 LP_NUM_THREADS=0
  MESA_SHADER_CACHE_DISABLE=true
  LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp)
# The environment of tests that run the `rovan` program itself. Drivers can
# be unloaded again before the leak check at its exit, and without frame
# pointers the quick unwinder stops inside them; the full unwinder records
# their callers too, so the driver suppressions can match a driver's leak by
# the SDL call that loaded it.
set(ROVAN_PROGRAM_TEST_ENVIRONMENT
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ROVAN_HEADLESS=1 MESA_SHADER_CACHE_DISABLE=true
  LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan-program.supp:fast_unwind_on_malloc=0)

# Every test program is started through this script, which runs it again
# only when the leak checker itself crashed at the program's exit
# (tools/run-test-program.sh says why).
set(ROVAN_TEST_LAUNCHER ${PROJECT_SOURCE_DIR}/tools/run-test-program.sh /usr/bin/env)

# Test programs start by the thousand, one per test case. A position-
# independent executable of this size carries millions of relocations that
# the loader applies at every start (half of a large test program's start-up
# under the sanitizers); the test build links its programs at a fixed address.
if(ROVAN_SANITIZE)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# The folder where a test run keeps the sample worlds its processes copy
# (testkit/world_cache.h). A test that is given the folder requires the
# fixture that empties it at the start of each run, so it never copies a
# world an older build wrote.
set(ROVAN_WORLD_CACHE_DIR ${CMAKE_BINARY_DIR}/test-world-cache)
set(ROVAN_WORLD_CACHE_VARIABLE ROVAN_TEST_WORLD_CACHE=${ROVAN_WORLD_CACHE_DIR})
set(ROVAN_WORLD_CACHE_FIXTURE rovan_world_cache)

# The test runner starts the tests it knows to be long first, from the times
# of earlier runs in the build folder. A fresh build folder (as on CI) has
# none, and a long test that started last would run on alone at the end: the
# build folder starts with the times of a full run on record.
if(ROVAN_BUILD_TESTS AND NOT EXISTS ${CMAKE_BINARY_DIR}/Testing/Temporary/CTestCostData.txt)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/Testing/Temporary)
  file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/test_costs.txt
       ${CMAKE_BINARY_DIR}/Testing/Temporary/CTestCostData.txt)
endif()

# A library's files are compiled in batches like the test programs' (each
# batch one translation unit): most of a library file's compile time goes
# to the headers it shares with the other files of its library. The names a
# file keeps to itself are therefore unique within its library. A static
# library's batch is one archive member, so a program that uses one file of
# a batch links all of it: a file whose code draws in a system library few
# programs need, or whose system headers define macros other files' names
# would meet, says so in its library's CMakeLists.txt and is compiled alone
# (SKIP_UNITY_BUILD_INCLUSION).
function(rovan_library_batches name sources)
  if(NOT ROVAN_UNITY_LIBRARIES)
    return()
  endif()
  set_target_properties(${name} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ROVAN_UNITY_LIBRARY_BATCH})
  # As in the test batches, GCC takes the files of a batch for headers and
  # warns of a type with a base or member that only its own file sees.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# rovan_library(<name> [DEPS <public deps>...] [PRIVATE_DEPS <deps>...]
#               [TEST_DEPS <extra deps of the tests>...] [MORE_FOLDERS <folder>...]
#               [ROOMS <sub-folder>...])
# MORE_FOLDERS makes one library of folders that call each other both ways
# (ai/world and ai/rules): their sources join this folder's, and each folder
# keeps a test program of its own, named and labelled after the folder
# ("ai/rules" gives ai_rules_tests, label ai_rules). The other folders then
# define no library themselves.
# ROOMS names the sub-folders of a large library that hold its sources by
# concern (game/hud, vehicles/helicopters, ...), lowest first: a room
# includes its own headers and those of the rooms before it. Their sources
# join the library; its tests mirror them in tests/<room>/, and its fuzz
# targets stay in fuzz/.
function(rovan_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;MORE_FOLDERS;ROOMS" ${ARGN})
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(folder IN LISTS ARG_MORE_FOLDERS)
    list(APPEND folders ${PROJECT_SOURCE_DIR}/${folder})
  endforeach()
  set(sources "")
  foreach(folder IN LISTS folders)
    file(GLOB folder_sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  foreach(room IN LISTS ARG_ROOMS)
    file(GLOB room_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp)
    list(APPEND sources ${room_sources})
  endforeach()
  if(NOT sources)
    # A folder whose library has no code yet.
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  rovan_library_batches(${name} "${sources}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY ROVAN_ALL_LIBRARIES ${name})
  foreach(folder IN LISTS folders)
    if(ARG_MORE_FOLDERS)
      file(RELATIVE_PATH label ${PROJECT_SOURCE_DIR} ${folder})
      string(REPLACE "/" "_" label ${label})
    else()
      set(label ${name})
    endif()
    if(ROVAN_BUILD_TESTS)
      rovan_tests(${name} ${label} ${folder} "${ARG_ROOMS}" ${ARG_TEST_DEPS})
    endif()
    if(ROVAN_BUILD_TESTS OR ROVAN_LIBFUZZER)
      rovan_fuzzers(${name} ${label} ${folder})
    endif()
  endforeach()
endfunction()

# The sanitizer build optimises the code under test (CMakeLists.txt), but
# a test file's own code runs once per case while its batch of test
# functions takes almost twice as long to compile at -O1: the test
# programs' own files stay unoptimised.
function(rovan_unoptimised_test_code target)
  if(ROVAN_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
endfunction()

# Every tests/*_test.cpp of the folder, and every tests/<room>/*_test.cpp
# of its rooms, goes into one test program, <label>_tests, each test suite a
# CTest test labelled <label>.
function(rovan_tests name label folder rooms)
  set(patterns ${folder}/tests/*_test.cpp)
  foreach(room IN LISTS rooms)
    list(APPEND patterns ${folder}/tests/${room}/*_test.cpp)
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${patterns})
  if(NOT tests)
    return()
  endif()
  add_executable(${label}_tests ${tests})
  rovan_unoptimised_test_code(${label}_tests)
  # Every test file includes GoogleTest, whose header is half of a test
  # file's compile time: it is compiled once per program.
  target_precompile_headers(${label}_tests PRIVATE <gtest/gtest.h>)
  # Clang's precompiled header records the path and time of the header it
  # was made from, which lies in the build folder, and refuses to load when
  # that file has another time or is gone. ccache hands one build folder's
  # precompiled header to the others (CMakeLists.txt), among them folders
  # of other checkouts that may since be deleted: the header carries the
  # files it was made from within itself, and no time.
  target_compile_options(${label}_tests PRIVATE
    "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp -Xclang -fmodules-embed-all-files>")
  # The rest of a test file's time goes to the project's and the standard
  # library's headers, which every file of a program shares: the files are
  # compiled in batches, each batch one translation unit (a fifth of the
  # compile time of one unit per file). Names a test file keeps to itself
  # are therefore unique within its program.
  set_target_properties(${label}_tests PROPERTIES
    UNITY_BUILD ${ROVAN_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE ${ROVAN_UNITY_BATCH})
  if(ROVAN_UNITY_TESTS)
    # GCC takes the files of a batch for headers and warns that a test
    # derived from a file-local fixture has a base only that file sees,
    # which is what the test files mean. Clang has no such warning.
    target_compile_options(${label}_tests PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_link_libraries(${label}_tests PRIVATE ${name} ${ARGN} testkit GTest::gtest_main GTest::gmock)
  set_target_properties(${label}_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${ROVAN_TEST_LAUNCHER};${ROVAN_TEST_ENVIRONMENT};${ROVAN_WORLD_CACHE_VARIABLE}")
  rovan_discover_test_suites(${label}_tests LABELS ${label})
endfunction()

# Registers each test suite of a GoogleTest program as one CTest test, found
# when CTest starts (as gtest_discover_tests's PRE_TEST mode does), labelled
# with LABELS and requiring the world cache's fixture. A suite's tests run in
# one process: under the sanitizers a test program's start costs a fifth of a
# second of CPU time, more than most tests take. A failing test is named in
# its suite's output ("[  FAILED  ] Suite.Test"); `ctest -R Suite` runs a
# suite, and `<program> --gtest_filter=Suite.Test` one test.
set(ROVAN_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/test_suites.cmake)
function(rovan_discover_test_suites target)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  get_target_property(launcher ${target} CROSSCOMPILING_EMULATOR)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(program $<TARGET_FILE:${target}>)
  string(CONCAT content
    "if(EXISTS [==[${program}]==])\n"
    "  if(NOT EXISTS [==[${suites_file}]==] OR\n"
    "     NOT [==[${suites_file}]==] IS_NEWER_THAN [==[${program}]==] OR\n"
    "     NOT [==[${suites_file}]==] IS_NEWER_THAN \${CMAKE_CURRENT_LIST_FILE})\n"
    "    include([==[${ROVAN_TEST_SUITES_SCRIPT}]==])\n"
    "    rovan_write_test_suites(\n"
    "      PROGRAM [==[${program}]==]\n"
    "      LAUNCHER [==[${launcher}]==]\n"
    "      OUTPUT [==[${suites_file}]==]\n"
    "      LABELS [==[${ARG_LABELS}]==]\n"
    "      TIMEOUT_PER_TEST 300\n"
    "      TIMEOUT_LIMIT 1500\n"
    "      FIXTURES ${ROVAN_WORLD_CACHE_FIXTURE})\n"
    "  endif()\n"
    "  include([==[${suites_file}]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${include_file} CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Each fuzz/*_fuzz.cpp becomes one program. Under the normal build it is linked
# with testkit's corpus driver and run as a test over its seeds and a bounded
# number of random inputs; with ROVAN_LIBFUZZER it is a libFuzzer binary.
function(rovan_fuzzers name label folder)
  file(GLOB fuzzers CONFIGURE_DEPENDS ${folder}/fuzz/*_fuzz.cpp)
  foreach(source IN LISTS fuzzers)
    get_filename_component(target ${source} NAME_WE)
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${name} testkit)
    set(corpus ${folder}/fuzz/corpus/${target})
    if(ROVAN_LIBFUZZER)
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
      target_link_libraries(${target} PRIVATE rovan_fuzz_driver)
      # A target whose every input costs a whole game start sets
      # ROVAN_FUZZ_RUNS_<target> to a smaller number.
      set(runs ${ROVAN_FUZZ_RUNS})
      if(DEFINED ROVAN_FUZZ_RUNS_${target})
        set(runs ${ROVAN_FUZZ_RUNS_${target}})
      endif()
      add_test(NAME fuzz.${target}
               COMMAND ${target} --runs=${runs} ${corpus})
      set_tests_properties(fuzz.${target} PROPERTIES LABELS "${label};fuzz" TIMEOUT 300
        ENVIRONMENT "${ROVAN_TEST_ENVIRONMENT}")
    endif()
    set_property(GLOBAL APPEND PROPERTY ROVAN_FUZZ_TARGETS "${target}|${corpus}")
  endforeach()
endfunction()
