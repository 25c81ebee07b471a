// What app.so adds to the libraries it is linked from: the one symbol it
// exports.
#include "main/application_start.h"

#include <skyquill/engine.h>

#include <QtGlobal>

// The application's default entry routine, resolved by the engine.
extern "C" Q_DECL_EXPORT int skyquill_app_main(const SqAppLaunch* launch) { return skyquill::startApplication(launch); }
