#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Widget tests run on the offscreen platform so that they need no display.
int main(int argc, char** argv) {
  // The tests compare the programs' English texts: a machine's locale never
  // chooses another language for them, nor for the programs they start (the
  // C locale, with UTF-8 text so that the toolkit need not switch to it).
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("LANGUAGE");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
