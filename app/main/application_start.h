#pragma once

struct SqAppLaunch;

namespace skyquill {

// What the application's entry routine runs: registers the platform backends
// and starts the UI through the engine that launched it. Returns 0 when the
// root is in the view, else 1.
int startApplication(const SqAppLaunch* launch);

// The entry routine of the application logic: starts the UI with the
// application root. Runs inside startApplication, which gives it the engine.
void main();

}  // namespace skyquill
