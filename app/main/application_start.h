#pragma once

struct SqAppLaunch;

namespace skyquill {

// What the application's entry routine runs: registers the platform backends,
// remembers the engine and starts the UI. Returns 0 when the root is in the
// view, else 1.
int startApplication(const SqAppLaunch* launch);

// The entry routine of the application logic: starts the UI with the
// application root.
void main();

// Remembers how to reach the engine that runs the application.
void setEngineLaunch(const SqAppLaunch* launch);

// Asks the engine to keep the application's window above all others, or no
// longer. Does nothing without an engine.
void keepWindowAbove(bool above);

}  // namespace skyquill
