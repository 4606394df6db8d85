#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Widget tests run on the offscreen platform so that they need no display.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
