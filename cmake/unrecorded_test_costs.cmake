# Run by CTest as it reads the tests (a TEST_INCLUDE_FILES script): gives
# each test of ROVAN_UNRECORDED_TESTS that has no time in the record
# ROVAN_RECORDED_COSTS (CTest's "name runs seconds" lines) the highest time
# on record as its COST, so that a long test new to the record starts among
# the first rather than last. A test on record keeps COST 0, which lets the
# runner order it by its recorded time.
cmake_policy(PUSH)
# CTest reads its test files under the oldest policies; IN_LIST needs this.
cmake_policy(SET CMP0057 NEW)
set(recorded_names "")
set(highest_cost 1)
if(EXISTS "${ROVAN_RECORDED_COSTS}")
  file(STRINGS "${ROVAN_RECORDED_COSTS}" recorded_lines)
  foreach(line IN LISTS recorded_lines)
    # The failed tests of the last run follow a "---" line.
    if(line STREQUAL "---")
      break()
    endif()
    if(line MATCHES "^(.+) [0-9]+ ([0-9.]+)$")
      list(APPEND recorded_names "${CMAKE_MATCH_1}")
      if(CMAKE_MATCH_2 GREATER highest_cost)
        set(highest_cost ${CMAKE_MATCH_2})
      endif()
    endif()
  endforeach()
endif()
foreach(test IN LISTS ROVAN_UNRECORDED_TESTS)
  if(NOT test IN_LIST recorded_names)
    set_tests_properties("${test}" PROPERTIES COST ${highest_cost})
  endif()
endforeach()
cmake_policy(POP)
