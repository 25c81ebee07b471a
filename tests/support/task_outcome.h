// What a coroutine ended with, as a value. QCoro::waitFor never returns from
// a task that throws, so tests wait for its outcome instead.
#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace skyquill::testing {

template <typename T>
struct TaskOutcome {
  std::optional<T> value;
  std::optional<std::string> error;  // what() of the exception it threw
};

template <typename T>
QCoro::Task<TaskOutcome<T>> settle(QCoro::Task<T> task) {
  TaskOutcome<T> outcome;
  try {
    outcome.value = co_await std::move(task);
  } catch (const std::exception& error) {
    outcome.error = error.what();
  }
  co_return outcome;
}

// Runs the task to its end in a local event loop.
template <typename T>
TaskOutcome<T> outcomeOf(QCoro::Task<T> task) {
  return QCoro::waitFor(settle(std::move(task)));
}

}  // namespace skyquill::testing
