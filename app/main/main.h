#pragma once

struct SqAppLaunch;

namespace skyquill {

// The entry routine of the application logic: starts the UI with the
// application root. Takes no arguments that the application uses.
void main();

// Remembers how to reach the engine that runs the application.
void setEngineLaunch(const SqAppLaunch* launch);

}  // namespace skyquill
