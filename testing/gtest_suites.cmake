# One CTest test per GoogleTest suite: a test program that starts Qt pays about a second of
# start-up per process under the sanitizers, more than most of its tests take, so its suites run
# whole. `ctest -R` then matches suite names; a single test runs with the program's --gtest_filter.
#
#   orvane_add_gtest_suites(TARGET TIMEOUT seconds [ENVIRONMENT var=value]
#                           [PER_TEST suite...]
#                           [FIXTURE name FIXTURE_ENVIRONMENT var=value FIXTURE_SUITES suite...]
#                           [LOCK resource LOCK_SUITES suite...])
# Suites named under PER_TEST hold slow tests (processes killed at every step): each of their
# tests is a CTest test of its own, so that they spread over the cores. Suites named under
# FIXTURE_SUITES need the CTest fixture FIXTURE (FIXTURES_REQUIRED: ctest runs its set-up
# before them and its clean-up after them), and get FIXTURE_ENVIRONMENT besides ENVIRONMENT.
# Suites named under LOCK_SUITES hold the RESOURCE_LOCK `resource` (a fixed port, say), so
# ctest never runs two of them at once. Each CTest test runs on folders of its own
# (testing/own_folders.cmake).

include("${CMAKE_CURRENT_LIST_DIR}/own_folders.cmake")
set(ORVANE_GTEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/gtest_suites_list.cmake")

function(orvane_add_gtest_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TIMEOUT;ENVIRONMENT;FIXTURE;FIXTURE_ENVIRONMENT;LOCK"
    "PER_TEST;FIXTURE_SUITES;LOCK_SUITES")
  set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_listed.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  string(REPLACE ";" "," per_test "${ARG_PER_TEST}")
  string(REPLACE ";" "," fixture_suites "${ARG_FIXTURE_SUITES}")
  string(REPLACE ";" "," lock_suites "${ARG_LOCK_SUITES}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=$<TARGET_FILE:${target}>" -D "OUTPUT=${listed}"
            -D "TIMEOUT=${ARG_TIMEOUT}" -D "ENVIRONMENT=${ARG_ENVIRONMENT}"
            -D "PER_TEST=${per_test}"
            -D "FIXTURE=${ARG_FIXTURE}" -D "FIXTURE_ENVIRONMENT=${ARG_FIXTURE_ENVIRONMENT}"
            -D "FIXTURE_SUITES=${fixture_suites}"
            -D "LOCK=${ARG_LOCK}" -D "LOCK_SUITES=${lock_suites}" -D "HOMES=${ORVANE_TEST_HOMES}"
            -P "${ORVANE_GTEST_SUITES_SCRIPT}"
    BYPRODUCTS "${listed}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${listed}\")\n"
    "  include(\"${listed}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
