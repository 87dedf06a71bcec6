# Every CTest test runs on folders of its own under the build tree's test-homes/NAME: HOME and
# the XDG data, cache, config and runtime folders, each a subfolder named after its variable,
# with ORVANE_TEST_HOME naming the set. The test programs' main makes them and refuses any
# variable outside the set (testing/own_folders.h), so no test reaches the person's own.
# Included at configure time, by the CTest helper's listing script after each build, and by ctest.

set(ORVANE_OWN_FOLDER_VARIABLES HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR)

# The ENVIRONMENT entries of the test named `name` under `homes`, into `out`.
function(orvane_own_folders_environment out homes name)
  # A test name may hold a slash (a parameterised suite): it only nests the folder.
  set(root "${homes}/${name}")
  set(environment "ORVANE_TEST_HOME=${root}")
  foreach(variable IN LISTS ORVANE_OWN_FOLDER_VARIABLES)
    list(APPEND environment "${variable}=${root}/${variable}")
  endforeach()
  set(${out} "${environment}" PARENT_SCOPE)
endfunction()

# At configure time only; the listing script and ctest need the environment alone.
if(PROJECT_BINARY_DIR)
  set(ORVANE_TEST_HOMES "${PROJECT_BINARY_DIR}/test-homes")

  # Gives the folders to every test added so far in the calling directory with add_test.
  function(orvane_own_folders_for_directory_tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
      orvane_own_folders_environment(environment "${ORVANE_TEST_HOMES}" "${test}")
      set_property(TEST "${test}" APPEND PROPERTY ENVIRONMENT "${environment}")
    endforeach()
  endfunction()

  # Gives the folders to the tests gtest_discover_tests(target) lists when ctest runs: a file
  # included after the discovered tests' own, which names them in TARGET_TESTS.
  function(orvane_own_folders_for_discovered_tests target)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_own_folders.cmake")
    file(WRITE "${include_file}"
      "include([==[${CMAKE_CURRENT_FUNCTION_LIST_FILE}]==])\n"
      "foreach(test IN LISTS ${target}_TESTS)\n"
      "  orvane_own_folders_environment(environment [==[${ORVANE_TEST_HOMES}/${target}]==] \"\${test}\")\n"
      "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"\${environment}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  endfunction()
endif()
