// Why a start gave no engine or no view, as a pilot can act on it
// (SqLastStartFailure): the file or folder that is missing or damaged.
#pragma once

#include <QList>
#include <QString>

#include <string>

class QQmlError;

namespace skyquill::engine {

// The reason of the latest start, UTF-8; empty after one that succeeded.
std::string& startFailure();
void setStartFailure(const QString& why);

// A path as the pilot finds it: inside the program's folder relative to it
// ("data\app.so"), else in full; with the system's separators.
QString shownPath(const QString& path);

// What the first QML error says is missing, in the files' terms.
QString describeQmlFailure(const QList<QQmlError>& errors);

}  // namespace skyquill::engine
