#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
  // Suites run without a display unless a test asks for one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
