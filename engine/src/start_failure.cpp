/*
 * Holds one process-wide text saying why a start failed, and words QML load errors for it.
 * describeQmlFailure only returns its sentence, with folders shortened by shownPath; storing a
 * reason takes a call to setStartFailure, where a later reason replaces an earlier one.
 */
#include "start_failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QQmlError>
#include <QRegularExpression>

namespace skyquill::engine {

std::string& startFailure() {
  static std::string failure;
  return failure;
}

void setStartFailure(const QString& why) { startFailure() = why.toStdString(); }

QString shownPath(const QString& path) {
  // applicationDirPath needs the application object; before it exists the path stays whole.
  const QString folder = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
  QString shown = path;
  // With the folder /opt/app, /opt/app/qml becomes qml; the added slash keeps /opt/app2/qml from
  // matching.
  if (!folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'))) shown = path.mid(folder.size() + 1);
  return QDir::toNativeSeparators(shown);
}

QString describeQmlFailure(const QList<QQmlError>& errors) {
  if (errors.isEmpty()) return QStringLiteral("the application's screens could not be made");
  const QString description = errors.first().description();
  const QString imports = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
  // Checked before the patterns, since without the whole imports folder naming a single module
  // would mislead.
  if (!QDir(imports).exists())
    return QStringLiteral("the folder %1 is missing (%2)").arg(shownPath(imports), description);
  static const QRegularExpression notInstalled(QStringLiteral("module \"([\\w.]+)\" is not installed"));
  static const QRegularExpression noPlugin(QStringLiteral("module \"([\\w.]+)\" plugin \"(\\w+)\" not found"));
  // Taken by value because replace changes the string in place: QtQuick.Controls gives
  // QtQuick/Controls below the imports folder.
  const auto folderOf = [&imports](QString module) {
    return imports + QLatin1Char('/') + module.replace(QLatin1Char('.'), QLatin1Char('/'));
  };
  if (const QRegularExpressionMatch match = noPlugin.match(description); match.hasMatch()) {
    return QStringLiteral("the Qt Quick module %1 is incomplete: its plugin %2 is missing from %3")
        .arg(match.captured(1), match.captured(2), shownPath(folderOf(match.captured(1))));
  }
  if (const QRegularExpressionMatch match = notInstalled.match(description); match.hasMatch()) {
    return QStringLiteral("the Qt Quick module %1 is missing (the folder %2)")
        .arg(match.captured(1), shownPath(folderOf(match.captured(1))));
  }
  // An unrecognised error keeps Qt's own description.
  return QStringLiteral("the application's screens could not be made (%1)").arg(description);
}

}  // namespace skyquill::engine
