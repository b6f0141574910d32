#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // No sound card in tests: OpenAL renders into nothing.
  setenv("ALSOFT_DRIVERS", "null", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
