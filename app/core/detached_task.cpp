#include "core/detached_task.h"

#include <coroutine>
#include <exception>
#include <iostream>
#include <string>

namespace skyquill {
namespace {

// A coroutine that starts at once and frees itself when it ends.
struct FireAndForget {
  struct promise_type {
    FireAndForget get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { reportUnhandledError("unknown error"); }
  };
};

FireAndForget awaitAndReport(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (const std::exception& error) {
    reportUnhandledError(error.what());
  } catch (...) {
    reportUnhandledError("unknown error");
  }
}

}  // namespace

void startDetached(QCoro::Task<> task) { awaitAndReport(std::move(task)); }

void reportUnhandledError(std::string_view description) {
  // Escaped so that one error is always one console line.
  std::string line = "Unhandled asynchronous error: ";
  for (char c : description) {
    if (c == '\n') line += "\\n";
    else if (c == '\r') line += "\\r";
    else line += c;
  }
  std::cout << line << std::endl;
}

}  // namespace skyquill
