#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHostAddress>
#include <QTcpServer>

namespace {

// Points both services at a port on 127.0.0.1 where nothing listens, unless
// the run names its own: no test reaches or even looks up an address outside
// the machine, whatever it starts (screens, the program itself). Suites that
// talk to a stand-in set their own address.
void pinServicesToLoopback() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) qFatal("cannot find a free loopback port");
  const QByteArray refusing = "http://127.0.0.1:" + QByteArray::number(probe.serverPort());
  probe.close();
  for (const char* variable : {"SKYQUILL_SIMBRIEF_URL", "SKYQUILL_USAGE_URL"}) {
    if (qEnvironmentVariableIsEmpty(variable)) qputenv(variable, refusing);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Suites run without a display unless a test asks for one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  pinServicesToLoopback();
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
