#include "main/application_start.h"

#include "settings/settings_backends.h"

#include <skyquill/engine.h>

#include <QFont>
#include <QGuiApplication>
#include <QLocale>

namespace skyquill {
namespace {

const SqAppLaunch* engineLaunch = nullptr;
bool uiStarted = false;
// The launch record lives only while the entry routine runs; what is needed
// later is kept here.
void* engineContext = nullptr;
void (*engineKeepAbove)(void*, bool) = nullptr;

constexpr const char* kRootUrl = "qrc:/qt/qml/Skyquill/IFRClearanceApp.qml";

}  // namespace

void setEngineLaunch(const SqAppLaunch* launch) {
  engineLaunch = launch;
  engineContext = launch != nullptr ? launch->engineContext : nullptr;
  engineKeepAbove = launch != nullptr ? launch->setKeepAbove : nullptr;
}

void keepWindowAbove(bool above) {
  if (engineKeepAbove != nullptr) engineKeepAbove(engineContext, above);
}

void main() {
  // The text font of the asset folder, so that the screens look the same on
  // every platform.
  QFont font = QGuiApplication::font();
  font.setFamilies({QStringLiteral("Roboto")});
  QGuiApplication::setFont(font);
  // The one supported locale; the toolkit's own texts are English.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  if (engineLaunch != nullptr && engineLaunch->runApp != nullptr)
    uiStarted = engineLaunch->runApp(engineLaunch->engineContext, kRootUrl);
}

}  // namespace skyquill

int skyquill::startApplication(const SqAppLaunch* launch) {
  skyquill::registerPlatformBackends();
  skyquill::setEngineLaunch(launch);
  skyquill::main();
  return skyquill::uiStarted ? 0 : 1;
}
