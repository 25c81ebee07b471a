#pragma once

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace skyquill::testing {

// What this process holds now, as Linux lists it under /proc/self.
inline int openDescriptors() {
  return int(
      QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}
inline int runningThreads() {
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The most memory this process has held at once since the last
// resetPeakMemory() (or its start), in MiB: VmHWM of /proc/self/status.
inline double peakMemoryMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const auto found =
      QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
  return found.hasMatch() ? found.captured(1).toDouble() / 1024.0 : -1;
}
inline void resetPeakMemory() {
  QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
  if (clearRefs.open(QIODevice::WriteOnly)) clearRefs.write("5");
}

}  // namespace skyquill::testing
