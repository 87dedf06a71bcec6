# Every CTest test runs on folders of its own: HOME and the XDG data, cache, config and runtime
# folders (home, data, cache, config and run inside the folder ORVANE_TEST_HOME names). The test
# programs' main makes them and refuses any of them outside that folder (testing/own_folders.h),
# so no test reaches the person's own. They lie in the temporary folder under a name of this
# build tree, each test's under a digest of its name: a socket in the runtime folder must fit a
# socket address's 108 bytes, which a test's long name under a deep checkout would not.
# Included at configure time, by the CTest helper's listing script after each build, and by ctest.

# The ENVIRONMENT entries of the test named `name` under `homes`, into `out`.
function(orvane_own_folders_environment out homes name)
  string(SHA1 digest "${name}")
  string(SUBSTRING "${digest}" 0 12 digest)
  set(root "${homes}/${digest}")
  set(environment "ORVANE_TEST_HOME=${root}")
  foreach(pair HOME=home XDG_DATA_HOME=data XDG_CACHE_HOME=cache XDG_CONFIG_HOME=config XDG_RUNTIME_DIR=run)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 variable)
    list(GET pair 1 folder)
    list(APPEND environment "${variable}=${root}/${folder}")
  endforeach()
  set(${out} "${environment}" PARENT_SCOPE)
endfunction()

# At configure time only; the listing script and ctest need the environment alone.
if(PROJECT_BINARY_DIR)
  # A folder of the temporary folder named after `what` and this build tree, into `out`.
  function(orvane_test_temp_dir out what)
    string(SHA1 tree_hash "${PROJECT_BINARY_DIR}")
    string(SUBSTRING "${tree_hash}" 0 12 tree_hash)
    if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
      set(temp_root "$ENV{TMPDIR}")
    else()
      set(temp_root "/tmp")
    endif()
    set(${out} "${temp_root}/orvane-${what}-${tree_hash}" PARENT_SCOPE)
  endfunction()
  orvane_test_temp_dir(ORVANE_TEST_HOMES homes)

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
