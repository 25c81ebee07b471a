#include "main/application_start.h"

#include "settings/settings_backends.h"
#include "widgets/text_field_accessible.h"

#include <skyquill/engine.h>

#include <QFont>
#include <QGuiApplication>
#include <QLocale>

namespace skyquill {
namespace {

constexpr const char* kRootUrl = "qrc:/qt/qml/Skyquill/IFRClearanceApp.qml";

// The engine that launched the application, while startApplication runs:
// the launch record lives no longer. What the application asks of its window
// later it states in its root's properties (IFRClearanceApp.qml).
const SqAppLaunch* runningLaunch = nullptr;
bool uiStarted = false;

}  // namespace

void main() {
  // The text font of the asset folder, so that the screens look the same on
  // every platform.
  QFont font = QGuiApplication::font();
  font.setFamilies({QStringLiteral("Roboto")});
  QGuiApplication::setFont(font);
  // The one supported locale; the toolkit's own texts are English.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Before the first field exists: no field keeps Qt's own interface.
  installTextFieldAccessibility();
  if (runningLaunch != nullptr && runningLaunch->runApp != nullptr)
    uiStarted = runningLaunch->runApp(runningLaunch->engineContext, kRootUrl);
}

int startApplication(const SqAppLaunch* launch) {
  registerPlatformBackends();
  runningLaunch = launch;
  uiStarted = false;
  main();
  runningLaunch = nullptr;
  return uiStarted ? 0 : 1;
}

}  // namespace skyquill
