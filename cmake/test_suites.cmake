# Run by CTest before the tests (see rovan_discover_test_suites in
# rovan.cmake): asks a test program for its tests and writes one CTest test
# per test suite, which runs the suite's tests in one process.
#
# rovan_write_test_suites(PROGRAM <file> LAUNCHER <command...> OUTPUT <file>
#                         LABELS <labels...> TIMEOUT_PER_TEST <seconds>
#                         TIMEOUT_LIMIT <seconds> FIXTURES <fixtures...>)
function(rovan_write_test_suites)
  cmake_parse_arguments(ARG "" "PROGRAM;OUTPUT;TIMEOUT_PER_TEST;TIMEOUT_LIMIT"
                        "LAUNCHER;LABELS;FIXTURES" ${ARGN})
  execute_process(
    COMMAND ${ARG_LAUNCHER} ${ARG_PROGRAM} --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE result
    TIMEOUT 60)
  if(NOT result EQUAL 0)
    # The file is left unwritten, so the next run asks again.
    file(REMOVE ${ARG_OUTPUT})
    message(FATAL_ERROR "${ARG_PROGRAM} could not list its tests (${result}):\n"
                        "${listing}${listing_errors}")
  endif()

  # The listing names a suite on a line of its own ("Suite." or
  # "Prefix/Suite/0.  # TypeParam = ...") and its tests below it, indented.
  # The comments after a name ("# GetParam() = ...") may hold any text.
  string(REGEX REPLACE " +#[^\n]*" "" listing "${listing}")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite ${CMAKE_MATCH_1})
      list(APPEND suites ${suite})
      set(tests_of_${suite} 0)
      set(enabled_of_${suite} 0)
    elseif(line MATCHES "^  ([^ ]+)" AND DEFINED suite)
      math(EXPR tests_of_${suite} "${tests_of_${suite}} + 1")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
        math(EXPR enabled_of_${suite} "${enabled_of_${suite}} + 1")
      endif()
    endif()
  endforeach()

  set(launcher "")
  foreach(word IN LISTS ARG_LAUNCHER)
    string(APPEND launcher " [==[${word}]==]")
  endforeach()
  list(JOIN ARG_LABELS "\\;" labels)
  list(JOIN ARG_FIXTURES "\\;" fixtures)
  set(script "")
  foreach(suite IN LISTS suites)
    # A hung test is stopped after about the time one test may take; a
    # suite of many tests gets their sum up to a limit.
    math(EXPR timeout "${ARG_TIMEOUT_PER_TEST} * ${tests_of_${suite}}")
    if(timeout GREATER ARG_TIMEOUT_LIMIT)
      set(timeout ${ARG_TIMEOUT_LIMIT})
    endif()
    string(APPEND script
      "add_test([==[${suite}]==]${launcher} [==[${ARG_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${labels}]==] "
      "TIMEOUT ${timeout} FIXTURES_REQUIRED [==[${fixtures}]==])\n")
    if(enabled_of_${suite} EQUAL 0)
      string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
  endforeach()
  file(WRITE ${ARG_OUTPUT} "${script}")
endfunction()
