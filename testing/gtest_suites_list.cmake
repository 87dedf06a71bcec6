# Run after each build of a test program: asks it for its tests and writes into OUTPUT, which
# CTest includes, one add_test per suite, or per test for the suites listed in PER_TEST
# (comma-separated). The suites listed in FIXTURE_SUITES (comma-separated) require the fixture
# FIXTURE and get FIXTURE_ENVIRONMENT too; those in LOCK_SUITES hold the RESOURCE_LOCK LOCK.
# Every test gets folders of its own under HOMES, in a folder named after the program.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/own_folders.cmake")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed: ${result}")
endif()
string(REPLACE "," ";" per_test_suites "${PER_TEST}")
string(REPLACE "," ";" fixture_suites "${FIXTURE_SUITES}")
string(REPLACE "," ";" lock_suites "${LOCK_SUITES}")
string(REPLACE "\n" ";" lines "${listing}")
get_filename_component(program_name "${PROGRAM}" NAME)

set(script "")
macro(add_one name filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TIMEOUT}")
  orvane_own_folders_environment(environment "${HOMES}/${program_name}" "${name}")
  list(APPEND environment ${ENVIRONMENT})
  if(suite IN_LIST fixture_suites)
    string(APPEND script " FIXTURES_REQUIRED [==[${FIXTURE}]==]")
    if(FIXTURE_ENVIRONMENT)
      list(APPEND environment "${FIXTURE_ENVIRONMENT}")
    endif()
  endif()
  if(suite IN_LIST lock_suites)
    string(APPEND script " RESOURCE_LOCK [==[${LOCK}]==]")
  endif()
  string(APPEND script " ENVIRONMENT [==[${environment}]==]")
  string(APPEND script ")\n")
endmacro()

set(suite "")
set(split OFF)
foreach(line IN LISTS lines)
  # A suite line starts at the margin and ends in a dot; its tests follow indented. Either may
  # end in a "# TypeParam" or "# GetParam()" comment.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite IN_LIST per_test_suites)
      set(split ON)
    else()
      set(split OFF)
      add_one("${suite}" "${suite}.*")
    endif()
  elseif(split AND line MATCHES "^  ([^ ]+)")
    add_one("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
