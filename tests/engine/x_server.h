// A private X server for a test; its display number is chosen by the server.
// It listens on the abstract socket only: abstract names belong to the
// network namespace, while /tmp/.X11-unix is shared by every namespace of
// the machine, so a server in another namespace that picks the same number
// cannot take over the socket file that this test's clients would reach.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace {

class XServer {
 public:
  XServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return;
    process_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-nolisten"), QStringLiteral("unix")});
    if (!process_.waitForStarted(5000)) return;
    for (int i = 0; i < 50 && !process_.canReadLine(); ++i) process_.waitForReadyRead(100);
    const QByteArray number = process_.readLine().trimmed();
    if (!number.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(number);
  }
  ~XServer() {
    process_.terminate();
    process_.waitForFinished(5000);
  }
  QString display() const { return display_; }

 private:
  QProcess process_;
  QString display_;
};

}  // namespace
