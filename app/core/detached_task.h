#pragma once

#include <QCoro/QCoroTask>

#include <string_view>

namespace skyquill {

// Starts asynchronous work that nobody awaits. An error that escapes it goes
// to the handler for unhandled errors: one line on the console.
void startDetached(QCoro::Task<> task);

// The handler for unhandled asynchronous errors.
void reportUnhandledError(std::string_view description);

}  // namespace skyquill
