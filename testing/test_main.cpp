// The main of the test programs without one of their own: GoogleTest's, on folders of the
// program's own (own_folders.h).
#include <gtest/gtest.h>

#include "own_folders.h"

int main(int argc, char** argv) {
  tests_support::use_own_folders();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
