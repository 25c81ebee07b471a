// What app.so adds to the libraries it is linked from: the entry routine
// that the engine resolves.
#include "main/application_start.h"

#include <skyquill/engine.h>

#include <QtGlobal>

#include <exception>
#include <iostream>

// The application's default entry routine. No exception crosses it into the
// engine, which is C: one line says what failed and the start fails.
extern "C" Q_DECL_EXPORT int skyquill_app_main(const SqAppLaunch* launch) {
  try {
    return skyquill::startApplication(launch);
  } catch (const std::exception& error) {
    std::cerr << "The application could not start: " << error.what() << std::endl;
  } catch (...) {
    std::cerr << "The application could not start." << std::endl;
  }
  return 1;
}
