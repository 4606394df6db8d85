#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The tests compare the programs' English texts: a machine's locale never
  // chooses another language for them, nor for the programs they start (the
  // C locale, with UTF-8 text so that the toolkit need not switch to it).
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("LANGUAGE");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
