# Read by ctest when it starts: one test per GoogleTest suite of a test program, each suite run in
# a process of its own. Under the sanitizers a process costs seconds just to start, so a process
# per suite instead of per test saves most of that, and a suite's tests still share nothing with
# other suites' tests.
# Inputs: SUITE_PROGRAM, SUITE_DIR (working folder), SUITE_PREFIX, SUITE_ENV (a list),
# SUITE_TIMEOUT, SUITE_FILE (where the list of suites is kept until the program changes).
if(NOT EXISTS "${SUITE_PROGRAM}")
  add_test(${SUITE_PREFIX}_NOT_BUILT ${SUITE_PREFIX}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS "${SUITE_FILE}" OR "${SUITE_PROGRAM}" IS_NEWER_THAN "${SUITE_FILE}" OR
   "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${SUITE_FILE}" OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${SUITE_FILE}")
  # Listing runs no test, and what the test framework keeps at exit is not a leak of ours.
  execute_process(COMMAND env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "${SUITE_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${SUITE_DIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    add_test(${SUITE_PREFIX}_NOT_LISTED "${SUITE_PROGRAM}" --gtest_list_tests)
    return()
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(environment "")
  foreach(variable IN LISTS SUITE_ENV)
    string(APPEND environment " [==[${variable}]==]")
  endforeach()
  set(content "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
      set(name "${SUITE_PREFIX}.${CMAKE_MATCH_1}")
      string(APPEND content "add_test([=[${name}]=] \"${SUITE_PROGRAM}\" [==[--gtest_filter=${CMAKE_MATCH_1}.*]==])\n"
                            "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY \"${SUITE_DIR}\" "
                            "TIMEOUT ${SUITE_TIMEOUT} "
                            "ENVIRONMENT${environment})\n")
    endif()
  endforeach()
  file(WRITE "${SUITE_FILE}" "${content}")
endif()
include("${SUITE_FILE}")
