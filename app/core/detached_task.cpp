#include "core/detached_task.h"

#include <exception>
#include <iostream>
#include <string>

namespace skyquill {

void startDetached(QCoro::Task<> task) {
  // The continuation task runs on by itself once dropped.
  task.then([] {}, [](const std::exception& error) { reportUnhandledError(error.what()); });
}

void reportUnhandledError(std::string_view description) {
  // Escaped so that one error is always one console line.
  std::string line = "Unhandled asynchronous error: ";
  for (char c : description) {
    if (c == '\n')
      line += "\\n";
    else if (c == '\r')
      line += "\\r";
    else
      line += c;
  }
  std::cout << line << std::endl;
}

}  // namespace skyquill
