// The benchmark's fair reference: Skyquill's expected-clearance screen as it
// looks, written the plain way: one QML file of the Material style's stock
// controls, loaded by QQmlApplicationEngine, with the same fonts and window
// size. No settings, no network, no kept first frame.
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Material"));
  // The font files that Skyquill ships, from the same build (on Windows a
  // copy beside the program: the folder's path is relative to it there).
  const QDir fonts(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(SKYQUILL_ASSETS_DIR "/fonts")));
  for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
    QFontDatabase::addApplicationFont(fonts.filePath(name));
  QFont font = QGuiApplication::font();
  font.setFamilies({QStringLiteral("Roboto")});
  QGuiApplication::setFont(font);
  QQmlApplicationEngine engine;
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/ExpectedClearanceReference/expected_clearance_reference/Main.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  return QGuiApplication::exec();
}
