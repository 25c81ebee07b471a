#pragma once

#include <QDir>

namespace skyquill::testing {

// What this process holds now, as Linux lists it under /proc/self.
inline int openDescriptors() {
  return int(
      QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}
inline int runningThreads() {
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace skyquill::testing
